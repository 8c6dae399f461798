// A renderer document that shows one picture file on a page.
#pragma once

#include "model/markup/script_base.h"

#include <cstdint>
#include <string>

class TPrintImageScript : public TFolvaneerScriptBase {
public:
    // Margins of 10 mm, Arial, the picture centred at the top.
    TPrintImageScript();

    void Make(vcl::TStringList& output) override;
    virtual void GenerateBody();

    // A UTF-8 path, as every path of the system.
    const std::string& Path() const { return FPath; }
    void SetPath(const std::string& value) { FPath = value; }
    // 0 top, 4 middle, 8 bottom.
    std::uint32_t VertAlign() const { return FVertAlign; }
    void SetVertAlign(std::uint32_t value) { FVertAlign = value; }
    // 0 left, 1 centre, 2 right.
    std::uint32_t HorzAlign() const { return FHorzAlign; }
    void SetHorzAlign(std::uint32_t value) { FHorzAlign = value; }

protected:
    std::string FPath;
    std::uint32_t FVertAlign = 0;
    std::uint32_t FHorzAlign = 1;
};
