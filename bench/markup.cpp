// Print markup of a full inscription: eight lines of 60 letters at size 30, each letter with two
// drilling marks, tiled over the printable area of A4 at 600 dpi. The printer and the texts are
// fixed, so the figure does not depend on the machine's printer or language library.
#include "model/data.h"
#include "model/markup/markup_text.h"
#include "model/markup/printer_metrics.h"
#include "model/markup/quorin_script.h"
#include "textconv/entities.h"
#include "textconv/utf8.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kLines = 8;
constexpr int kLettersPerLine = 60;
constexpr int kSize = 30;

// A face with the capitals A to Z at size 30, of varied widths, each with two mounting points.
TFontFace* benchFace() {
    TFontFace* face = GetFontCatalogue()->Faces->NewItemT();
    face->Id.SetValue(424242);
    face->Name.SetAsUTF8("Bench Serif");
    face->Alias.SetAsUTF8("Bench Serif");
    TFontSize* size = face->Sizes->NewItemT();
    size->Value.SetValue(kSize);
    for (char c = 'A'; c <= 'Z'; ++c) {
        TGlyph* glyph = size->Glyphs->NewItemT();
        glyph->Char.SetValue(static_cast<std::uint8_t>(c));
        const double width = 15 + (c - 'A') % 7;
        glyph->Width.SetValue(width);
        glyph->Height.SetValue(kSize);
        glyph->Spacing.SetValue(2);
        for (double x : {0.25, 0.75}) {
            TMountingPoint* point = glyph->MountingPoints->NewItemT();
            point->X.SetValue(kSize * 0.5);
            point->Y.SetValue(width * x);
        }
    }
    return face;
}

void fixedServices() {
    SetPrinterMetricsSource([] { return TPrinterMetrics{4961, 7016, 4724, 6778, 600, 600}; });
    TMarkupTextServices services;
    services.FilterEntities = [](const std::u16string& text) {
        return textconv::filterEntitiesIn(text, textconv::kEntitiesXml);
    };
    services.ToUTF8 = [](const std::u16string& text) { return textconv::utf16ToUtf8(text); };
    services.LocalizedText = [](const std::string&, const std::string&,
                                const std::u16string& argument) { return u"Text: " + argument; };
    services.DateTimeText = [] { return std::u16string(u"12.12.2026 15:40:00"); };
    SetMarkupTextServices(services);
}

void BM_TiledPrintMarkup(benchmark::State& state) {
    fixedServices();
    TScriptProject project;
    project.FontFaceId.SetValue(benchFace()->Id.GetValue());
    for (int l = 0; l < kLines; ++l) {
        TTextLine* line = project.Lines->NewItemT();
        line->LineSpacing.SetValue(l == 0 ? 0 : 5);
        for (int i = 0; i < kLettersPerLine; ++i) {
            TCharacter* character = line->Characters->NewItemT();
            character->Code.SetValue(static_cast<std::uint16_t>('A' + (i + l) % 26));
            character->Size.SetValue(kSize);
        }
    }
    TQuorinScript script;
    script.Project = &project;
    script.Tile = true;
    script.PrintSymmetryAxis = true;
    vcl::TStringList output;
    std::size_t bytes = 0;
    for (auto _ : state) {
        script.Make(output);
        bytes = output.GetText().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["lines"] = output.Count();
    state.counters["bytes"] = static_cast<double>(bytes);
    int sheets = 0;
    for (int i = 0; i < output.Count(); ++i)
        sheets += output.Get(i).starts_with("<div ") ? 1 : 0;
    state.counters["sheets"] = sheets;
}
BENCHMARK(BM_TiledPrintMarkup)->Unit(benchmark::kMillisecond);

} // namespace
