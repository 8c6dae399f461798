// What the tests of the view, the print engine and the preview share: one offscreen application,
// the renderer, image and geometry libraries bound from the program directory, a script face
// with drilling points whose outlines come from an installed TrueType family, and the PDF
// printer writing into a file the test names.
#pragma once

#include "appcommons/folvaneer.h"
#include "appcommons/vavazedadalib.h"
#include "appcommons/wexmoor.h"
#include "appcommons/zolvex.h"
#include "editor/project_file.h"
#include "model/data.h"
#include "model/markup/markup_text.h"
#include "platform/codepage.h"
#include "platform/gdi.h"
#include "platform/printing.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace render_test {

inline QApplication& App() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    // The device-context table must outlive the process-wide printer, which is destroyed at
    // exit: made first, it goes last.
    win::DeleteDC(win::CreateCompatibleDC(0));
    static int argc = 1;
    static char name[] = "editor_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own statics may go first at exit.
    return *new QApplication(argc, argv);
}

inline void BindLibraries() {
    const std::string dir = LETTORA_APP_DIR;
    if (!WexmoorModule) InitWexmoor(dir + WexmoorFileName);
    if (!FolvaneModule) InitFolvaneer(dir + FolvaneFileName);
    if (!ZolvexModule) InitZolvex(dir + ZolvexFileName);
    if (!VavazedadaModule) InitVavazedadaLib(dir + VavazedadaFileName);
}

// The header texts of printed sheets without the language library: "key: argument".
inline void UseFixedHeaderTexts() {
    TMarkupTextServices services;
    services.LocalizedText = [](const std::string&, const std::string& key,
                                const std::u16string& argument) {
        return std::u16string(key.begin(), key.end()) + u": " + argument;
    };
    SetMarkupTextServices(services);
}

constexpr unsigned FaceId = 51;

// Size 60: "A" and "B", 120 x 60 mm, spacing 5, a drilling point each. Size 30: "a" and "b",
// 20 x 30 mm, spacing 2, no points.
struct Letter {
    char code;
    double width, height, spacing;
    double pointX, pointY; // 0, 0: no point
};

inline void AddSize(TFontFace* face, int value, std::initializer_list<Letter> letters) {
    TFontSize* size = face->Sizes->NewItemT();
    size->Value.SetValue(value);
    for (const Letter& letter : letters) {
        TGlyph* glyph = size->Glyphs->NewItemT();
        glyph->Char.SetValue(static_cast<unsigned char>(letter.code));
        glyph->Width.SetValue(letter.width);
        glyph->Height.SetValue(letter.height);
        glyph->Spacing.SetValue(letter.spacing);
        if (letter.pointX != 0.0 || letter.pointY != 0.0) {
            TMountingPoint* point = glyph->MountingPoints->NewItemT();
            point->X.SetValue(letter.pointX);
            point->Y.SetValue(letter.pointY);
        }
    }
}

inline void InstallFace() {
    TFontFacesList* faces = GetFontCatalogue()->Faces;
    faces->Clear();
    TFontFace* face = faces->NewItemT();
    face->Id.SetValue(FaceId);
    face->Alias.SetAsUTF8("Test Sans");
    face->Name.SetAsUTF8("DejaVu Sans");
    face->Default.SetValue(true);
    AddSize(face, 60, {{'A', 120, 60, 5, 10, 20}, {'B', 120, 60, 5, 30, 100}});
    AddSize(face, 30, {{'a', 20, 30, 2, 0, 0}, {'b', 20, 30, 2, 0, 0}});
}

// A project of the test face; each text is one line, each letter in the size that has it
// ("AB" size 60, "ab" size 30). A character the face lacks gets size 30 and stays without glyph.
inline std::unique_ptr<TScriptProject> MakeProject(std::initializer_list<const char*> lines) {
    auto project = NewScriptProject();
    project->FontFaceId.SetValue(FaceId);
    int index = 0;
    for (const char* text : lines) {
        TTextLine* line = project->Lines->ItemT(index++);
        for (const char* c = text; *c; ++c) {
            TCharacter* character = line->Characters->NewItemT();
            character->Code.SetValue(static_cast<unsigned char>(*c));
            character->Size.SetValue(*c >= 'A' && *c <= 'Z' ? 60u : 30u);
        }
    }
    return project;
}

// Makes the PDF printer current, writing to `path`.
inline void UsePdfPrinter(const std::string& path) {
    platform::TPrinter& printer = platform::Printer();
    const auto& names = printer.Printers();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == platform::pdfPrinterName) printer.SetPrinterIndex(static_cast<int>(i));
    printer.FileName = path;
}

// The standard output of a command.
inline std::string Run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

} // namespace render_test
