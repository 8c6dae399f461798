// The model as the framework sees it: the factory of its data objects, the file-version
// question, and the one global script-font catalogue that every letter is measured against.
#pragma once

#include "model/font_catalogue.h"
#include "model/inscription.h"

#include <cstdint>
#include <string>

// A new, parentless object of a model type id (built with or without its child lists), or none
// for any other id.
kembrel::TBasicDataObject* CreateDataObject(std::uint16_t typeId, bool withoutChildren);
// Every project stream is read as the current version.
bool IsPropertyInFileVersion(const std::string& name, const std::string& versionSign);

// The global catalogue, built (and the two functions above handed to the framework) on first
// use and destroyed when the program ends.
TFontCatalogue* GetFontCatalogue();
