#include "model/markup/quorin_script.h"

#include "Kembrel/Commons/number_text.h"
#include "model/data.h"
#include "model/letter_places.h"
#include "model/markup/markup_text.h"
#include "model/markup/printer_metrics.h"
#include "platform/codepage.h"
#include "platform/printing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

constexpr double kMillimetresPerInch = 25.4;
// The top row of sheets leaves this much room for the header and the scale.
constexpr double kHeaderAllowance = 25.0;
// Between the face's name and the date in the sheet header.
constexpr const char16_t* kHeaderFieldGap = u"    ";
// A drilling mark is drawn in a box this far from its point on each side.
constexpr double kMarkHalf = 2.25;
constexpr int kAlignRight = 1;
constexpr int kAlignCentre = 2;

// A length in the markup: the general number format with "." and the unit.
std::string mm(double value) {
    return kembrel::FloatToDotStr(value, -1) + "mm";
}

// Appends ` name="value"` to a markup line being built. A letter writes several lines of many
// attributes each, so its lines are built in place instead of from pieces added together.
void putAttribute(std::string& line, std::string_view name, std::string_view value) {
    line += ' ';
    line += name;
    line += "=\"";
    line += value;
    line += '"';
}

std::string attribute(std::string_view name, std::string_view value) {
    std::string text;
    putAttribute(text, name, value);
    return text;
}

// The renderer lays out no more pages than this for one document: a template needing more
// sheets cannot be printed, and writing them would only run away with time and memory.
constexpr double kMaxSheets = 10000;
// Pens and marks reach this far past the boxes they are written with.
constexpr double kReach = 2.0;
// A scale label starts 1 mm right of its tick and holds up to seven digits: the ticks this far
// left of a sheet may still put a label on it.
constexpr double kLabelReach = 20.0;

// A side of a sheet's frame in mm: the printable area's `pixels` and one pixel more at the
// printer's resolution, since the renderer clips a frame's contents to its box less the box's
// last column and row. A frame is never larger than the paper: one taller than the page would not
// be drawn at all.
double frameLength(int pixels, int pixelsPerInch, std::uint32_t paperMm) {
    return std::min((pixels + 1) * kMillimetresPerInch / pixelsPerInch,
                    static_cast<double>(paperMm));
}

// The device pixels of a sheet's side that its frame shows: the frame's own less its last one.
// On paper printable to its edges that is less than the printable area, since the frame is no
// larger than the page; the sheets then step by what they show, so that no strip of the
// inscription falls between two of them.
int shownPixels(int pixels, int pixelsPerInch, std::uint32_t paperMm) {
    // The renderer rounds a length to whole device pixels.
    const int paper =
        static_cast<int>(static_cast<double>(paperMm) * pixelsPerInch / kMillimetresPerInch + 0.5);
    return std::min(pixels, paper - 1);
}

// How many tiles of `tile` cover `extent`: the whole ones and one for any rest.
double tilesFor(double extent, double tile) {
    if (!(extent > 0.0) || !std::isfinite(extent)) return 0;
    const double whole = std::trunc(extent / tile);
    return whole + (whole * tile < extent ? 1 : 0);
}

TFontFace* faceOf(TScriptProject* project) {
    if (!project) return nullptr;
    return GetFontCatalogue()->Faces->FindByIdT(
        static_cast<std::int32_t>(project->FontFaceId.GetValue()));
}

// The inscription's height as the model measures it leaves out the space above the first line,
// yet the letters are drawn below that space: the sheets have to reach down to them.
double inscriptionExtent(TScriptProject* project) {
    if (!project || !project->Lines) return 0.0;
    TTextLine* first = project->Lines->ItemT(0);
    const double firstSpacing = first ? first->LineSpacing.GetValue() : 0.0;
    return project->Lines->GetHeight() + firstSpacing;
}

// The letter as the markup names it: its code page byte, made safe and UTF-8. A zero byte would
// end the markup for every reader of C strings, so it is written as no character.
std::string charValue(std::uint16_t code) {
    const auto byte = static_cast<char>(code & 0xFF);
    if (byte == '\0') return {};
    return StrForRenderW(platform::fromSystemCodePage(std::string(1, byte)));
}

// The names of the letters of one run of the generator, each made once: an inscription repeats
// few letters many times.
class LetterNames {
public:
    const std::string& Of(std::uint16_t code) {
        std::optional<std::string>& name = names_[code & 0xFF];
        if (!name) name = charValue(code);
        return *name;
    }

private:
    std::array<std::optional<std::string>, 256> names_;
};

} // namespace

TQuorinScript::TQuorinScript() {
    FPageAutoDimensions = false;
    FPageAdjustPadding = false;
}

namespace {

// The text of each length written, by the bits of its value, kept from one markup to the next:
// a template repeats the same few tops, sizes and mark offsets for every letter, and a change to
// the inscription moves few letters. The texts hold for the number format they were made with.
// Markup is made on the program's one user-interface thread.
struct TLengthTexts {
    kembrel::NumberFormat format;
    std::unordered_map<std::uint64_t, std::string> texts;
};

TLengthTexts& lengthTexts() {
    static TLengthTexts texts;
    return texts;
}

// More lengths than any inscription's templates have; past it the texts are made afresh.
constexpr std::size_t kMostLengthTexts = std::size_t{1} << 16;

} // namespace

const std::string& TQuorinScript::MmText(double value) {
    auto [text, added] = lengthTexts().texts.try_emplace(std::bit_cast<std::uint64_t>(value));
    if (added) text->second = mm(value);
    return text->second;
}

void TQuorinScript::Make(vcl::TStringList& output) {
    output.Clear();
    // The number format is the user's as it is now.
    TLengthTexts& lengths = lengthTexts();
    kembrel::NumberFormat format = kembrel::UserNumberFormat();
    if (format.decimalSeparator != lengths.format.decimalSeparator ||
        format.thousandSeparator != lengths.format.thousandSeparator ||
        lengths.texts.size() > kMostLengthTexts) {
        lengths.texts.clear();
        lengths.format = std::move(format);
    }
    FOutput = &output;
    FBaseFontSize = 8;
    SetMetrics();
    FMarginLeft = 0;
    FMarginTop = 0;
    FMarginBottom = 0;
    FMarginRight = 0;
    TFontFace* face = faceOf(Project);
    FFontName = face ? face->Name.GetAnsiText() : "Arial";
    FTitle.clear();
    MeasureLines();
    GenerateHeader();
    GenerateBody();
    GenerateFooter();
}

void TQuorinScript::MeasureLines() {
    FLineRooms.clear();
    FInscriptionWidth = 0.0;
    if (!Project || !Project->Lines) return;
    const bool fixedSpacingOn = Project->FixedSpacingOn.GetValue();
    const double fixedSpacing = Project->FixedSpacing.GetValue();
    for (int l = 0; l < Project->Lines->GetCount(); ++l) {
        TTextLine* line = Project->Lines->ItemT(l);
        FLineRooms.push_back(line ? letter_places::MeasureLine(*line, fixedSpacingOn, fixedSpacing)
                                  : letter_places::TLineRoom{});
        FInscriptionWidth = std::max(FInscriptionWidth, FLineRooms.back().Width());
    }
}

void TQuorinScript::GenerateBody() {
    if (!Tile) {
        GenerateSheet(0.0, 0.0);
        return;
    }
    const TPrinterMetrics metrics = CurrentPrinterMetrics();
    const int shownWidth = shownPixels(metrics.HorzRes, metrics.LogPixelsX, FPageWidth);
    const int shownHeight = shownPixels(metrics.VertRes, metrics.LogPixelsY, FPageHeight);
    if (shownWidth <= 0 || shownHeight <= 0)
        throw vcl::EPrinter("The printer reports no printable area");
    TileWidth = shownWidth * kMillimetresPerInch / metrics.LogPixelsX;
    TileHeight = shownHeight * kMillimetresPerInch / metrics.LogPixelsY;
    FFrameWidth = frameLength(metrics.HorzRes, metrics.LogPixelsX, FPageWidth);
    FFrameHeight = frameLength(metrics.VertRes, metrics.LogPixelsY, FPageHeight);
    const double firstRowHeight = TileHeight - kHeaderAllowance;
    const double columnCount = tilesFor(FInscriptionWidth, TileWidth);
    const double rowCount = 1 + tilesFor(inscriptionExtent(Project) - firstRowHeight, TileHeight);
    if (!(columnCount * rowCount <= kMaxSheets))
        throw vcl::EPrinter("The template needs more than " +
                            std::to_string(static_cast<int>(kMaxSheets)) +
                            " sheets of this printer's paper");
    const auto columns = static_cast<long long>(columnCount);
    const auto rows = static_cast<long long>(rowCount);

    double y = 0.0;
    for (long long row = 0; row < rows; ++row) {
        double x = 0.0;
        for (long long column = 0; column < columns; ++column) {
            GenerateSheet(x, y);
            if (column < columns - 1) {
                x += TileWidth;
                AddLine("<pagebreak/>");
            }
        }
        if (row < rows - 1) {
            y += row == 0 ? firstRowHeight : TileHeight;
            AddLine("<pagebreak/>");
        }
    }
}

void TQuorinScript::GenerateSheet(double offsetX, double offsetY) {
    const double width = FInscriptionWidth;
    double y = static_cast<double>(FMarginTop) - offsetY;
    if (Tile) {
        if (offsetY == 0.0) y += kHeaderAllowance;
        // The renderer clips what the frame holds to the frame's box, and the frame is the
        // sheet: every device pixel of the printable area. As wide as the inscription alone, a
        // narrow one would lose the header from 25 mm on and the marks past its last
        // letter; any larger, the letters crossing the sheet's edges would reach into the
        // printer's unprintable margin (and onto the paper's edge in a PDF), where the next sheet
        // prints them anyway.
        AddLine("<div" + attribute("width", mm(FFrameWidth)) +
                attribute("height", mm(FFrameHeight)) + attribute("breakable", "off") + " >");
    }
    WriteLetters(y, offsetX, width);
    const double axisLeft = width * 0.5 + FMarginLeft - offsetX;
    if (PrintSymmetryAxis && width > 0.0 && PrintMode &&
        OnSheet(axisLeft, 0.0, 0.0, static_cast<double>(FPageHeight))) {
        const std::string pageHeight = std::to_string(FPageHeight);
        // The mason centres the inscription on the stone by this line: it must show where it
        // falls and nowhere else, so a position left of the sheet stays left of it instead of
        // being counted from the frame's right edge.
        AddLine("<line" + attribute("pencolor", "red") + attribute("pensize", "0.1") +
                attribute("position", "absolute") +
                attribute("negativecoordinatesmode", "crossing") + attribute("left", mm(axisLeft)) +
                attribute("top", "0mm") + attribute("width", "1mm") +
                attribute("height", pageHeight) + attribute("x1", "0mm") + attribute("y1", "0mm") +
                attribute("x2", "0mm") + attribute("y2", pageHeight + "mm") + " />");
    }
    if (PrintMode && offsetY == 0.0) WriteSheetHeader(offsetX, width);
    if (Tile) AddLine("</div>");
}

void TQuorinScript::WriteLetters(double& y, double offsetX, double inscriptionWidth) {
    if (!Project || !Project->Lines) return;
    const bool fixedSpacingOn = Project->FixedSpacingOn.GetValue();
    const double fixedSpacing = Project->FixedSpacing.GetValue();
    const int alignment = Project->Alignment.GetValue();
    const bool outline = Project->Outline.GetValue();
    const std::string outlineAttributes =
        outline ? attribute("outline", "on") + attribute("pensize", "0.1mm")
                : attribute("outline", "off");
    LetterNames letters;

    const int lineCount = std::min(Project->Lines->GetCount(), static_cast<int>(FLineRooms.size()));
    for (int l = 0; l < lineCount; ++l) {
        TTextLine* line = Project->Lines->ItemT(l);
        if (!line) continue;
        const letter_places::TLineRoom& room = FLineRooms[static_cast<std::size_t>(l)];
        double x0 = static_cast<double>(FMarginLeft) - offsetX;
        if (alignment == kAlignCentre)
            x0 += (inscriptionWidth - room.Width()) * 0.5;
        else if (alignment == kAlignRight)
            x0 += inscriptionWidth - room.Width();
        y += line->LineSpacing.GetValue();
        const double lineHeight = line->GetSizeMaxHeight();
        letter_places::ForEachPlacedLetter(
            *line, fixedSpacingOn, fixedSpacing, room,
            [&](int, TCharacter& character, TGlyph& glyph, double v) {
                const double height = glyph.Height.GetValue();
                const double baseline = glyph.Baseline.GetValue();
                const double top = baseline != 0.0 ? lineHeight - glyph.Dislb.GetValue() - baseline
                                                   : lineHeight - height - glyph.Dislb.GetValue();
                if ((PrintCharacters || !PrintMode) &&
                    OnSheet(x0 + v, y + top, glyph.Width.GetValue(), height)) {
                    FLine.assign("<glyph");
                    putAttribute(FLine, "negativecoordinatesmode", "crossing");
                    putAttribute(FLine, "char", letters.Of(character.Code.GetValue()));
                    FLine += outlineAttributes;
                    putAttribute(FLine, "position", "absolute");
                    putAttribute(FLine, "width", MmText(glyph.Width.GetValue()));
                    putAttribute(FLine, "height", MmText(height));
                    putAttribute(FLine, "left", MmText(x0 + v));
                    putAttribute(FLine, "top", MmText(y + top));
                    FLine += " />";
                    AddLine(FLine);
                }
                TMountingPointsList* points = glyph.MountingPoints;
                for (int p = 0; points && p < points->GetCount(); ++p) {
                    TMountingPoint* point = points->ItemT(p);
                    if (!point) continue;
                    const double up = point->X.GetValue();
                    const double right = point->Y.GetValue();
                    if (up == 0.0 && right == 0.0) continue;
                    const double left = right - kMarkHalf + v + x0;
                    const double markTop = y + top + height - up - kMarkHalf;
                    if (OnSheet(left, markTop, 2 * kMarkHalf, 2 * kMarkHalf))
                        WriteMarks(left, markTop);
                }
            });
        y += lineHeight + line->GetSizeMaxDepth();
    }
}

bool TQuorinScript::OnSheet(double left, double top, double width, double height) const {
    if (!Tile) return true;
    return left + width > -kReach && left < TileWidth + kReach && top + height > -kReach &&
           top < TileHeight + kReach;
}

void TQuorinScript::WriteMarks(double left, double top) {
    // Only where a mark lies changes from mark to mark.
    static const std::string placed =
        attribute("negativecoordinatesmode", "crossing") + attribute("position", "absolute");
    static const std::string circle = attribute("width", "5mm") + attribute("height", "5mm") +
                                      attribute("pensize", "0.1mm") + attribute("pencolor", "red") +
                                      attribute("filled", "on") + attribute("fillcolor", "white") +
                                      attribute("x1", "0mm") + attribute("x2", "4.5mm") +
                                      attribute("y1", "0mm") + attribute("y2", "4.5mm") + " />";
    static const std::string across = attribute("width", "5mm") + attribute("height", "1mm") +
                                      attribute("pensize", "0.1mm") + attribute("pencolor", "red") +
                                      attribute("x1", "0mm") + attribute("x2", "4.5mm") +
                                      attribute("y1", "0mm") + attribute("y2", "0mm") + " />";
    static const std::string down = attribute("width", "1mm") + attribute("height", "5mm") +
                                    attribute("pensize", "0.1mm") + attribute("pencolor", "red") +
                                    attribute("x1", "0mm") + attribute("x2", "0mm") +
                                    attribute("y1", "0mm") + attribute("y2", "4.5mm") + " />";
    const auto write = [this](const char* tag, double markLeft, double markTop,
                              const std::string& rest) {
        FLine.assign(tag);
        FLine += placed;
        putAttribute(FLine, "left", MmText(markLeft));
        putAttribute(FLine, "top", MmText(markTop));
        FLine += rest;
        AddLine(FLine);
    };
    write("<ellipse", left, top, circle);
    write("<line", left, top + kMarkHalf, across);
    write("<line", left + kMarkHalf, top, down);
}

void TQuorinScript::WriteSheetHeader(double offsetX, double inscriptionWidth) {
    const TMarkupTextServices& texts = MarkupTextServices();
    const auto headerText = [this](const std::string& left, const std::u16string& text) {
        AddLine("<text" + attribute("fontface", "Arial") + attribute("position", "absolute") +
                attribute("left", left) + attribute("top", "8mm") + " >" + StrForRenderW(text) +
                "</text>");
    };
    const std::u16string printedOn =
        texts.LocalizedText("MAINWND", "PrintedOn", texts.DateTimeText());
    // The date follows the face's name in the same text, so that the renderer puts it after the
    // name at whatever width the name takes: the font is rounded to whole device pixels, which
    // makes a text wider at some resolutions than at others, and a long name in some languages
    // is wider than any fixed place for the date would allow. The blanks are kept as written.
    if (TFontFace* face = faceOf(Project))
        headerText("25mm", texts.LocalizedText("MAINWND", "FontFace", face->Alias.GetAsText()) +
                               kHeaderFieldGap + printedOn);
    else
        headerText("75mm", printedOn);

    if (!(inscriptionWidth > 0.0) || !std::isfinite(inscriptionWidth)) return;
    const std::string placed =
        attribute("position", "absolute") + attribute("negativecoordinatesmode", "crossing");
    // Only the millimetres on this sheet, and those left of it whose labels may reach onto it.
    long long m = 0;
    double end = inscriptionWidth;
    if (Tile) {
        m = static_cast<long long>(std::max(0.0, std::ceil(offsetX - FMarginLeft - kLabelReach)));
        end = std::min(end, offsetX - FMarginLeft + TileWidth + kReach);
    }
    for (; m < end; ++m) {
        const double left = static_cast<double>(FMarginLeft) + m - offsetX;
        if (m % 10 == 0) {
            // The long tick's double blank before "left" is part of the line as callers know it.
            AddLine("<line" + placed + " " + attribute("left", mm(left)) +
                    attribute("top", "14mm") + attribute("width", "1mm") +
                    attribute("height", "5mm") + attribute("x1", "0mm") + attribute("y1", "0mm") +
                    attribute("x2", "0mm") + attribute("y2", "5mm") + " />");
            AddLine("<text" + attribute("fontface", "Arial") + placed +
                    attribute("left", mm(left + 1)) + attribute("top", "16mm") + ">" +
                    StrForRenderW(platform::fromSystemCodePage(std::to_string(m))) + "</text>");
        } else {
            AddLine("<line" + placed + attribute("left", mm(left)) + attribute("top", "14mm") +
                    attribute("width", "1mm") + attribute("height", "1.5mm") +
                    attribute("x1", "0mm") + attribute("y1", "0mm") + attribute("x2", "0mm") +
                    attribute("y2", "1.5mm") + " />");
        }
    }
}
