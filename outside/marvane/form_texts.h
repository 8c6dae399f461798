// Applying a language to a form of the program: the section named after the form gives its
// caption (the key equal to the form's name) and the texts of its components, found by name.
#pragma once

#include "outside/marvane/language_text.h"

class QObject;
class QWidget;

// Calls the form's OnBeforeShellLoad, applies the texts (when the language has the form's
// section) and calls OnShellLoaded. A value that begins with "@" becomes the component's tool
// tip; other values its caption (label, button, group box, menu, action, window title).
void applyLanguageToForm(QObject* form, const LanguageText* language);

// Every top-level form of the application that derives from TBaseForm.
void applyLanguageToAllForms(const LanguageText* language);
