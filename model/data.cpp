#include "model/data.h"

#include "Kembrel/Commons/data_object_hooks.h"

kembrel::TBasicDataObject* CreateDataObject(std::uint16_t typeId, bool withoutChildren) {
    switch (typeId) {
    case TypeIdCharacter:
        return new TCharacter;
    case TypeIdTextLine:
        return new TTextLine(nullptr, withoutChildren);
    case TypeIdScriptProject:
        return new TScriptProject(withoutChildren);
    case TypeIdMountingPoint:
        return new TMountingPoint;
    case TypeIdGlyph:
        return new TGlyph(nullptr, withoutChildren);
    case TypeIdFontSize:
        return new TFontSize(nullptr, withoutChildren);
    case TypeIdFontFace:
        return new TFontFace(nullptr, withoutChildren);
    case TypeIdFontCatalogue:
        return new TFontCatalogue(withoutChildren);
    }
    return nullptr;
}

bool IsPropertyInFileVersion(const std::string&, const std::string&) {
    return true;
}

namespace {

// The model's lifetime: the framework learns how to build its objects before the catalogue
// exists, and the catalogue lives until the program ends.
struct DataUnit {
    DataUnit() {
        kembrel::SetDataObjectFactory(CreateDataObject);
        kembrel::SetFileVersionHook(IsPropertyInFileVersion);
    }
    TFontCatalogue catalogue;
};

DataUnit& dataUnit() {
    static DataUnit unit;
    return unit;
}

// Projects may be built and read before anyone asks for the catalogue.
[[maybe_unused]] const bool initialised = (dataUnit(), true);

} // namespace

TFontCatalogue* GetFontCatalogue() {
    return &dataUnit().catalogue;
}
