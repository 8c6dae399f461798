// The header of a template's top sheets names the face and the time of printing on one line.
// Whatever the language and the face, in the preview at the screen's resolution as in the print at
// the printer's, the date must stand clear of the face's name: the renderer rounds the header's
// font to whole device pixels, so a text a little wider at one resolution than at another must
// not run into the next. The header is drawn by the renderer library as the program draws it.
#include "appcommons/folvaneer.h"
#include "model/markup/quorin_script.h"
#include "model/markup/tests/markup_fixture.h"
#include "outside/marvane/language_text.h"
#include "renderer/tests/dib_canvas.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Paper of 210 x 20 mm: room for the header and nothing else.
constexpr TPrinterMetrics PaperAt(int dpi) {
    const int width = 210 * dpi * 10 / 254, height = 20 * dpi * 10 / 254;
    return {width, height, width, height, dpi, dpi};
}

// The face text begins here, as the header always had it.
constexpr double kFaceLeftMm = 25.0;
// The blank the date keeps to the face's name, ink to ink, at least.
constexpr double kClearGapMm = 1.5;

double ToMm(int pixels, int dpi) {
    return pixels * 25.4 / dpi;
}

// The longest name of the faces the program ships, in UTF-8.
std::string LongestShippedAlias() {
    std::ifstream list(FACES_LIST);
    EXPECT_TRUE(list) << FACES_LIST;
    std::string longest;
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream columns(line);
        std::string alias;
        for (int column = 0; column < 4; ++column)
            std::getline(columns, alias, '\t');
        if (alias.size() > longest.size()) longest = alias;
    }
    return longest;
}

// The header's two texts of a language file the program ships.
struct HeaderTexts {
    std::string language;
    QString faceText; // with "%s" for the face's name
    QString dateText; // with "%s" for the date and time
};

std::vector<HeaderTexts> ShippedHeaderTexts() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(LANGUAGE_DIR))
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<HeaderTexts> languages;
    for (const std::filesystem::path& path : files) {
        QFile file(QString::fromStdString(path.string()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        const LanguageText text = LanguageText::parse(file.readAll());
        languages.push_back({path.stem().string(),
                             text.value("MAINWND", "FontFace").value_or(QString()),
                             text.value("MAINWND", "PrintedOn").value_or(QString())});
    }
    EXPECT_GE(languages.size(), 5u);
    return languages;
}

// A drawn header: which device columns of the sheet hold ink, and the pixels of each column.
class DrawnHeader {
public:
    DrawnHeader(const DibCanvas& canvas, int width, int height) : width_(width), height_(height) {
        pixels_.resize(std::size_t(width) * height);
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                pixels_[std::size_t(x) * height + y] = canvas.Pixel(x, y);
    }

    bool Inked(int x) const {
        const auto column = pixels_.begin() + std::ptrdiff_t(x) * height_;
        return std::any_of(column, column + height_, [](uint32_t p) { return p != 0xFFFFFF; });
    }
    // The first inked column at or right of `from`, if any.
    std::optional<int> FirstInkFrom(int from) const {
        for (int x = std::max(from, 0); x < width_; ++x)
            if (Inked(x)) return x;
        return std::nullopt;
    }
    std::optional<int> LastInk() const {
        for (int x = width_ - 1; x >= 0; --x)
            if (Inked(x)) return x;
        return std::nullopt;
    }
    // Whether both headers are the same pixel for pixel in columns 0 to `last`.
    bool SameUpTo(const DrawnHeader& other, int last) const {
        const std::size_t end = std::size_t(last + 1) * height_;
        return std::equal(pixels_.begin(), pixels_.begin() + std::ptrdiff_t(end),
                          other.pixels_.begin());
    }

private:
    int width_, height_;
    std::vector<uint32_t> pixels_;
};

class SheetHeaderTest : public MarkupTest {
protected:
    static void SetUpTestSuite() {
        if (!FolvaneModule) InitFolvaneer(std::string(LETTORA_APP_DIR) + FolvaneFileName);
    }

    void SetUp() override {
        MarkupTest::SetUp();
        const TFontFace* face =
            AddFace("DejaVu Sans", LongestShippedAlias(), 30, {{'W', 20, 30, 0}});
        project_.FontFaceId.SetValue(face->Id.GetValue());
        script_.Project = &project_;
    }

    // The header of the top sheet in `texts`' language as the renderer draws it at `dpi`;
    // without the date text when `dated` is false.
    DrawnHeader Draw(const HeaderTexts& texts, int dpi, bool dated) {
        TMarkupTextServices services = FixedTextServices();
        services.LocalizedText = [texts, dated](const std::string&, const std::string& key,
                                                const std::u16string& argument) {
            const QString& text = key == "FontFace" ? texts.faceText : texts.dateText;
            if (key == "PrintedOn" && !dated) return std::u16string();
            return substituteArguments(text, {QString::fromStdU16String(argument)})
                .toStdU16String();
        };
        SetMarkupTextServices(services);
        printer_ = PaperAt(dpi);
        vcl::TStringList output;
        script_.Make(output);
        std::string markup = Stored(output);

        DibCanvas canvas(printer_.PhysicalWidth, printer_.PhysicalHeight);
        std::memset(canvas.Bits(), 0xFF,
                    std::size_t(printer_.PhysicalWidth) * printer_.PhysicalHeight * 4);
        FOLVANE params{};
        params.lpXMLBuffer = markup.data();
        params.nXMLBufferSize = static_cast<uint32_t>(markup.size());
        params.hCanvas = canvas.dc();
        params.uResolution = static_cast<uint32_t>(dpi);
        const uint32_t renderer = Folvane_CreateObject();
        EXPECT_TRUE(Folvane_LoadXML(renderer, &params) && Folvane_BuildTree(renderer, &params) &&
                    Folvane_Paginate(renderer, &params) && Folvane_Render(renderer, &params));
        Folvane_FreeObject(renderer);
        return DrawnHeader(canvas, printer_.PhysicalWidth, printer_.PhysicalHeight);
    }

    TScriptProject project_;
    TQuorinScript script_;
};

TEST_F(SheetHeaderTest, TheDateStandsClearOfTheLongestFaceNameInEveryLanguage) {
    // The preview at the screen's resolution, the print and the precise preview at the printer's.
    for (const int dpi : {96, 600})
        for (const HeaderTexts& texts : ShippedHeaderTexts()) {
            SCOPED_TRACE(texts.language + " at " + std::to_string(dpi) + " dpi");
            const DrawnHeader faceOnly = Draw(texts, dpi, false);
            const DrawnHeader header = Draw(texts, dpi, true);
            const std::optional<int> faceStart = faceOnly.FirstInkFrom(0);
            const std::optional<int> faceEnd = faceOnly.LastInk();
            ASSERT_TRUE(faceStart && faceEnd) << "no face text drawn";
            EXPECT_NEAR(ToMm(*faceStart, dpi), kFaceLeftMm, 0.5);

            const std::optional<int> dateStart = header.FirstInkFrom(*faceEnd + 1);
            ASSERT_TRUE(dateStart) << "no date right of the face text";
            const double gapMm = ToMm(*dateStart - *faceEnd - 1, dpi);
            EXPECT_GE(gapMm, kClearGapMm)
                << "face text ends at " << ToMm(*faceEnd + 1, dpi) << " mm, the date starts at "
                << ToMm(*dateStart, dpi) << " mm";
            // Nothing of the date lies over or left of the face's name.
            EXPECT_TRUE(header.SameUpTo(faceOnly, *dateStart - 1));
        }
}

} // namespace
