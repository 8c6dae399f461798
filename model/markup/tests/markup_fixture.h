// What every markup test stands on: a printer of its own, fixed texts in place of the language
// library, code page 1250, and small faces in the global catalogue.
#pragma once

#include "model/data.h"
#include "model/markup/markup_text.h"
#include "model/markup/printer_metrics.h"
#include "model/tests/glyph_fixture.h"
#include "platform/vcl_string_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A4 paper at 600 dpi with a printable area of about 200 x 287 mm.
constexpr TPrinterMetrics kA4At600{4961, 7016, 4724, 6778, 600, 600};

// "Font: " and "Printed on: " before the argument, and a fixed date.
TMarkupTextServices FixedTextServices();
constexpr const char16_t* kFixedDateTime = u"12.12.2026 15:40:00";

class MarkupTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::vector<std::string> Lines(const vcl::TStringList& list);
    // The whole markup as the list stores it for the renderer.
    static std::string Stored(const vcl::TStringList& list);

    TPrinterMetrics printer_ = kA4At600;
};

// A new face with a fresh id, one size and the given letters; the catalogue keeps it.
TFontFace* AddFace(const std::string& name, const std::string& alias, int size,
                   const std::vector<LetterSpec>& letters);
// Appends letters of `size` to the line.
void Type(TTextLine* line, const std::string& text, int size);
