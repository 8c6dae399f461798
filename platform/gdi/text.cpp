// Fonts on device contexts and text output. Glyphs are filled from their outlines, so text looks
// the same on bitmaps and on printer pages and follows the DC's transform like any shape.
#include "platform/codepage.h"
#include "platform/fonts.h"
#include "platform/gdi.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/geometry.h"
#include "platform/gdi/painter.h"
#include "platform/gdi/text_objects.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace platform::gdi {

namespace {

// Pairs a high surrogate followed by a low one into one code point before encoding. For example,
// D83D DE00 gives 0x1F600, which takes four bytes. Unpaired surrogates are encoded as they stand,
// in three bytes.
std::string toUtf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

std::shared_ptr<FontObject> makeDefaultFont() {
    auto f = std::make_shared<FontObject>();
    f->height = 16;
    f->weight = win::FW_BOLD;
    f->face = u"Sans";
    return f;
}

const fonts::Font& resolvedFont(FontObject& font) {
    // The resolved font is computed once and kept in the FontObject; later calls return
    // font.resolved without resolving again.
    if (!font.resolved) {
        fonts::FontSpec spec;
        // The face is stored as UTF-16, but FontSpec takes UTF-8.
        spec.family = toUtf8(font.face);
        spec.height = font.height;
        spec.width = font.width;
        spec.escapement = font.escapement;
        spec.orientation = font.orientation;
        spec.weight = font.weight;
        spec.italic = font.italic;
        spec.underline = font.underline;
        spec.strikeOut = font.strikeOut;
        font.resolved = fonts::resolve(spec);
    }
    return *font.resolved;
}

// Follows the GetObject pattern: a null buffer asks for the structure size, a buffer smaller than
// the structure gives 0, and otherwise the structure is copied and its size returned.
int fontInfo(const FontObject& font, int size, void* buffer, bool wide) {
    auto fill = [&font](auto& lf) {
        lf.lfHeight = font.height;
        lf.lfWidth = font.width;
        lf.lfEscapement = font.escapement;
        lf.lfOrientation = font.orientation;
        lf.lfWeight = font.weight;
        lf.lfItalic = font.italic;
        lf.lfUnderline = font.underline;
        lf.lfStrikeOut = font.strikeOut;
        lf.lfCharSet = font.charSet;
        lf.lfOutPrecision = font.outPrecision;
        lf.lfClipPrecision = font.clipPrecision;
        lf.lfQuality = font.quality;
        lf.lfPitchAndFamily = font.pitchAndFamily;
    };
    if (wide) {
        win::LOGFONTW lf{};
        fill(lf);
        // The name is cut to LF_FACESIZE - 1 units, and the zero-initialised structure supplies
        // the terminator.
        const size_t n = std::min<size_t>(font.face.size(), win::LF_FACESIZE - 1);
        std::copy(font.face.begin(), font.face.begin() + n, lf.lfFaceName);
        if (buffer == nullptr) return sizeof(lf);
        if (size < static_cast<int>(sizeof(lf))) return 0;
        std::memcpy(buffer, &lf, sizeof(lf));
        return sizeof(lf);
    }
    win::LOGFONTA lf{};
    fill(lf);
    // The name is converted with the ANSI code page into at most LF_FACESIZE - 1 bytes, so the
    // last byte of the zeroed buffer stays zero.
    win::WideCharToMultiByte(
        win::CP_ACP, 0, font.face.c_str(),
        static_cast<int>(std::min<size_t>(font.face.size(), win::LF_FACESIZE - 1)), lf.lfFaceName,
        win::LF_FACESIZE - 1, nullptr, nullptr);
    if (buffer == nullptr) return sizeof(lf);
    if (size < static_cast<int>(sizeof(lf))) return 0;
    std::memcpy(buffer, &lf, sizeof(lf));
    return sizeof(lf);
}

} // namespace platform::gdi

using namespace platform::gdi;
namespace fonts = platform::fonts;

namespace {

// A-function texts are in the system code page.
std::u16string widen(const char* text, int length) {
    // A null text or a non-positive length gives an empty string.
    if (text == nullptr || length <= 0) return {};
    return platform::fromSystemCodePage(std::string_view(text, static_cast<size_t>(length)));
}

// Uses the same surrogate pairing as toUtf8. The result can be shorter than length, which
// ExtTextOutW checks before passing dx on.
std::u32string codePoints(const char16_t* text, size_t length) {
    std::u32string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        out += c;
    }
    return out;
}

std::shared_ptr<FontObject> selectedFont(const Dc& dc) {
    return dc.state.font.object;
}

// Adds the advances without kerning, in 64 bits so that long texts do not overflow.
int64_t textWidth(const fonts::Font& font, const std::u32string& text) {
    int64_t w = 0;
    for (char32_t c : text)
        w += fonts::advance(font, c);
    return w;
}

// Holds the arguments for one drawRun call: the reference point, the alignment flags, the
// ExtTextOut options with their optional rectangle and per-character advances, and whether to
// start from and move the DC's current position.
struct TextRun {
    int x = 0, y = 0;
    win::UINT align = 0;
    win::UINT options = 0;
    const win::RECT* rect = nullptr;
    const win::INT* dx = nullptr;
    bool updatePosition = false;
};

// Draws a line of text: the background (opaque mode or ETO_OPAQUE), the glyph outlines and the
// underline and strike-out lines, all in logical units through the DC's transform.
bool drawRun(Dc& dc, const std::u32string& text, const TextRun& run) {
    auto fontObject = selectedFont(dc);
    if (!fontObject) return false;
    const fonts::Font& font = resolvedFont(*fontObject);
    const win::TEXTMETRICW tm = fonts::textMetrics(font);

    // pens[i] is the offset of character i along the baseline, built from the caller's dx entries
    // when given and otherwise from the font's advances. Advances 7, 5 and 9 give pens 0, 7 and
    // 12, and a width of 21.
    std::vector<double> pens;
    pens.reserve(text.size() + 1);
    double pen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        pens.push_back(pen);
        pen += run.dx ? run.dx[i] : fonts::advance(font, text[i]);
    }
    const double width = pen;

    win::POINT origin = {run.x, run.y};
    if (run.updatePosition) origin = dc.state.position;
    double left = 0;
    // TA_CENTER includes the TA_RIGHT bit, so it is tested as a whole first. Centred text starts
    // half its width to the left of the reference point, and right-aligned text a full width to
    // the left.
    if ((run.align & win::TA_CENTER) == win::TA_CENTER)
        left = -width / 2;
    else if (run.align & win::TA_RIGHT)
        left = -width;
    // By default the reference point is the top of the cell, so the baseline lies tmAscent below
    // it. TA_BASELINE puts the baseline on the point, and TA_BOTTOM puts it tmDescent above.
    double baseline = tm.tmAscent;
    if ((run.align & win::TA_BASELINE) == win::TA_BASELINE)
        baseline = 0;
    else if (run.align & win::TA_BOTTOM)
        baseline = -tm.tmDescent;

    // Text space: x along the baseline from the reference point, y down; escapement turns it.
    QTransform textToLogical;
    textToLogical.translate(origin.x, origin.y);
    // Escapement is given in tenths of a degree; in y-down space the negated angle turns the
    // baseline upwards.
    if (fontObject->escapement != 0) textToLogical.rotate(-fontObject->escapement / 10.0);
    // Text space goes through the run's translation and rotation first, then through the DC's
    // logical-to-device transform.
    const QTransform toDevice = textToLogical * dc.toDevice();

    QPainterPath glyphs;
    // Winding fill keeps the overlapping contours of neighbouring glyphs from cutting holes in
    // each other.
    glyphs.setFillRule(Qt::WindingFill);
    std::vector<fonts::PathCommand> commands;
    for (size_t i = 0; i < text.size(); ++i) {
        commands.clear();
        // A character without an outline leaves a gap but still advances the line, because the pen
        // positions were computed beforehand.
        if (!fonts::glyphPath(font, text[i], commands)) continue;
        const double ox = left + pens[i], oy = baseline;
        for (const auto& c : commands) {
            switch (c.kind) {
            case fonts::PathCommand::MoveTo:
                glyphs.moveTo(ox + c.x1, oy + c.y1);
                break;
            case fonts::PathCommand::LineTo:
                glyphs.lineTo(ox + c.x1, oy + c.y1);
                break;
            case fonts::PathCommand::QuadTo:
                glyphs.quadTo(ox + c.x1, oy + c.y1, ox + c.x2, oy + c.y2);
                break;
            case fonts::PathCommand::Close:
                glyphs.closeSubpath();
                break;
            }
        }
    }
    // Decoration lines span the whole run width at the offset the font gives from the baseline,
    // and are at least 1 unit thick.
    auto addLine = [&](const fonts::LineDecoration& line) {
        glyphs.addRect(QRectF(left, baseline + line.offset, width, std::max(1, line.thickness)));
    };
    if (fontObject->underline) addLine(fonts::underlineLine(font));
    if (fontObject->strikeOut) addLine(fonts::strikeOutLine(font));

    QPainterPath background;
    const QTransform logicalToDevice = dc.toDevice();
    // An ETO_OPAQUE rectangle takes precedence over the opaque background mode. It is given in
    // logical units and mapped without the text rotation, whereas the mode's cell box below turns
    // with the text.
    if ((run.options & win::ETO_OPAQUE) && run.rect != nullptr) {
        background.addRect(QRectF(QPointF(run.rect->left, run.rect->top),
                                  QPointF(run.rect->right, run.rect->bottom))
                               .normalized());
        background = logicalToDevice.map(background);
    } else if (dc.state.bkMode == win::OPAQUE && !text.empty()) {
        // The cell box runs from the top of the cell for tmHeight, across the run's width.
        background.addRect(QRectF(left, baseline - tm.tmAscent, width, tm.tmHeight));
        background = toDevice.map(background);
    }

    QPainterPath clip;
    // The clip rectangle is kept apart from the glyphs and applied only while they are filled, so
    // it never trims the background.
    if ((run.options & win::ETO_CLIPPED) && run.rect != nullptr) {
        clip.addRect(QRectF(QPointF(run.rect->left, run.rect->top),
                            QPointF(run.rect->right, run.rect->bottom))
                         .normalized());
        clip = logicalToDevice.map(clip);
    }
    QPainterPath deviceGlyphs = toDevice.map(glyphs);
    deviceGlyphs.setFillRule(Qt::WindingFill);
    // paintDevice receives the union of the glyph and background bounds in device units.
    const QRectF area = deviceGlyphs.controlPointRect().united(background.controlPointRect());
    const QColor bk = toQColor(dc.state.bkColor), fg = toQColor(dc.state.textColor);
    const bool drawn = paintDevice(dc, area, [&](QPainter& p) {
        if (!background.isEmpty()) p.fillPath(background, bk);
        if (clip.isEmpty()) {
            p.fillPath(deviceGlyphs, fg);
            return;
        }
        // The run's own clip must not outlive the run: a page's painter keeps its state.
        p.save();
        p.setClipPath(clip, Qt::IntersectClip);
        p.fillPath(deviceGlyphs, fg);
        p.restore();
    });
    // Only a run that was drawn moves the current position. It moves by the run width, rounded and
    // clamped into the int range, and y is left unchanged.
    if (drawn && run.updatePosition)
        dc.state.position.x = static_cast<int>(std::clamp<double>(
            std::round(double(dc.state.position.x) + width), INT32_MIN, INT32_MAX));
    return drawn;
}

// Text can be painted on memory DCs and on pages that have a painter; other DCs fail before any
// font work is done.
bool drawableDc(const std::shared_ptr<Dc>& d) {
    return d && (d->device == Device::Memory ||
                 (d->device == Device::Page && d->page && d->page->painter != nullptr));
}

win::BOOL textOut(win::HDC dc, int x, int y, win::UINT options, const win::RECT* rect,
                  const std::u32string& text, const win::INT* dx) {
    auto d = findDc(dc);
    if (!drawableDc(d)) return win::FALSE;
    TextRun run;
    run.x = x;
    run.y = y;
    run.align = d->state.textAlign;
    run.options = options;
    run.rect = rect;
    run.dx = dx;
    // With TA_UPDATECP in the DC's alignment, drawRun starts at the current position and ignores x
    // and y.
    run.updatePosition = (d->state.textAlign & win::TA_UPDATECP) != 0;
    return drawRun(*d, text, run) ? win::TRUE : win::FALSE;
}

win::BOOL textExtent(win::HDC dc, const std::u32string& text, win::SIZE* size) {
    auto d = findDc(dc);
    if (!d || size == nullptr) return win::FALSE;
    auto f = selectedFont(*d);
    if (!f) return win::FALSE;
    const fonts::Font& font = resolvedFont(*f);
    // The width is the plain sum of advances, clamped to INT32_MAX, and the height is tmHeight;
    // the DC's transform is not applied.
    size->cx = static_cast<win::LONG>(std::min<int64_t>(textWidth(font, text), INT32_MAX));
    size->cy = fonts::textMetrics(font).tmHeight;
    return win::TRUE;
}

// DrawText's own line breaking: at CR LF, a lone CR or a lone LF, and with DT_WORDBREAK also
// before a word that would cross the right edge.
std::vector<std::u32string> splitLines(const fonts::Font& font, const std::u32string& text,
                                       win::UINT format, int64_t width) {
    std::vector<std::u32string> lines;
    // DT_SINGLELINE drops CR and LF instead of breaking at them.
    if (format & win::DT_SINGLELINE) {
        std::u32string line;
        for (char32_t c : text)
            if (c != U'\r' && c != U'\n') line += c;
        lines.push_back(line);
        return lines;
    }
    // hard starts with one empty line, so empty text still yields one line. Each break starts a
    // new line, so a, CR, LF, LF, b gives "a", "" and "b".
    std::vector<std::u32string> hard(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\r' || text[i] == U'\n') {
            if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
            hard.emplace_back();
        } else {
            hard.back() += text[i];
        }
    }
    if (!(format & win::DT_WORDBREAK)) return hard;
    // Widths add up glyph by glyph (no kerning), so a line's width grows with each word instead
    // of being measured again: long lines break in linear time.
    const int64_t space = fonts::advance(font, U' ');
    for (const std::u32string& line : hard) {
        std::u32string current;
        int64_t currentWidth = 0;
        size_t i = 0;
        // Words are the runs between single spaces, so each extra space yields an empty word,
        // which is kept as an extra space in the line. A line that is still empty always takes the
        // next word, so a word wider than the box gets its own line and is not split.
        while (i < line.size()) {
            size_t end = i;
            while (end < line.size() && line[end] != U' ')
                ++end;
            const std::u32string word = line.substr(i, end - i);
            const int64_t wordWidth = textWidth(font, word);
            // With a width of 50, a space of 5 and three words of width 20: the second word joins
            // at 45, while the third would make 70 and so starts a new line.
            const int64_t joined = current.empty() ? wordWidth : currentWidth + space + wordWidth;
            if (!current.empty() && joined > width) {
                lines.push_back(current);
                current = word;
                currentWidth = wordWidth;
            } else {
                if (!current.empty()) current += U' ';
                current += word;
                currentWidth = joined;
            }
            // This skips the space that ended the word; at the end of the line there is none to
            // skip.
            i = end < line.size() ? end + 1 : end;
        }
        lines.push_back(current);
    }
    return lines;
}

// "&x" shows x, "&&" shows "&".
std::u32string withoutPrefixes(const std::u32string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An & followed by another character is skipped and that character kept, so "&&" keeps the
        // second &. A trailing & has nothing to show and is dropped.
        if (text[i] == U'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == U'&')
            continue;
        out += text[i];
    }
    return out;
}

int drawText(win::HDC dc, std::u32string text, win::RECT* rect, win::UINT format) {
    auto d = findDc(dc);
    if (!d || rect == nullptr) return 0;
    auto f = selectedFont(*d);
    if (!f) return 0;
    const fonts::Font& font = resolvedFont(*f);
    const win::TEXTMETRICW tm = fonts::textMetrics(font);
    if (!(format & win::DT_NOPREFIX)) text = withoutPrefixes(text);
    const int64_t boxWidth = int64_t(rect->right) - rect->left;
    const std::vector<std::u32string> lines = splitLines(font, text, format, boxWidth);
    const int lineHeight = tm.tmHeight;
    const int64_t total = int64_t(lineHeight) * static_cast<int64_t>(lines.size());
    // DT_CALCRECT grows the rectangle to the widest line and the total height and draws nothing,
    // so it works on any DC that has a font, even one that cannot be drawn on.
    if (format & win::DT_CALCRECT) {
        int64_t widest = 0;
        for (const auto& line : lines)
            widest = std::max(widest, textWidth(font, line));
        rect->right = static_cast<win::LONG>(std::min<int64_t>(rect->left + widest, INT32_MAX));
        rect->bottom = static_cast<win::LONG>(std::min<int64_t>(rect->top + total, INT32_MAX));
        return static_cast<int>(std::min<int64_t>(total, INT32_MAX));
    }
    if (!drawableDc(d)) return 0;
    int64_t top = rect->top;
    // Vertical alignment applies only to single-line text; multi-line text always starts at the
    // top of the rectangle.
    if (format & win::DT_SINGLELINE) {
        if (format & win::DT_VCENTER)
            top = rect->top + (int64_t(rect->bottom) - rect->top - lineHeight) / 2;
        else if (format & win::DT_BOTTOM)
            top = int64_t(rect->bottom) - lineHeight;
    }
    const bool clipped = !(format & win::DT_NOCLIP);
    // The state is copied before IntersectClipRect so that the clip can be put back afterwards;
    // only the clipped flag and the clip are restored.
    const DcState before = d->state;
    if (clipped) win::IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    int64_t y = top;
    for (const auto& line : lines) {
        const int64_t w = textWidth(font, line);
        int64_t x = rect->left;
        // Each line is aligned on its own within the box width; centring rounds towards zero.
        if (format & win::DT_CENTER)
            x = rect->left + (boxWidth - w) / 2;
        else if (format & win::DT_RIGHT)
            x = int64_t(rect->right) - w;
        TextRun run;
        // Positions are computed in 64 bits and passed through clampCoordinate before they go into
        // TextRun's int fields.
        run.x = clampCoordinate(double(x));
        run.y = clampCoordinate(double(y));
        // Each run has alignment 0 (TA_TOP and TA_LEFT) and no options, so x, y is the line's
        // top-left corner whatever the DC's own text alignment is.
        drawRun(*d, line, run);
        y += lineHeight;
    }
    if (clipped) {
        d->state.clipped = before.clipped;
        d->state.clip = before.clip;
    }
    // For a centred or bottom single line, the result is the distance from the rectangle's top to
    // the line's bottom. For example, a rectangle from 0 to 100 with a line height of 20, centred,
    // gives top 40 and returns 60.
    const int64_t answer =
        (format & (win::DT_VCENTER | win::DT_BOTTOM)) && (format & win::DT_SINGLELINE)
            ? top - rect->top + lineHeight
            : total;
    return static_cast<int>(std::clamp<int64_t>(answer, 0, INT32_MAX));
}

// DrawTextW uses this for a negative length, taking the text up to its first zero unit.
size_t terminatedLength(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

} // namespace

namespace win {

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (font == nullptr) return nullptr;
    auto f = std::make_shared<FontObject>();
    f->height = font->lfHeight;
    f->width = font->lfWidth;
    f->escapement = font->lfEscapement;
    f->orientation = font->lfOrientation;
    // A weight of 0 is stored as FW_NORMAL.
    f->weight = font->lfWeight == 0 ? FW_NORMAL : font->lfWeight;
    f->italic = font->lfItalic != 0;
    f->underline = font->lfUnderline != 0;
    f->strikeOut = font->lfStrikeOut != 0;
    f->charSet = font->lfCharSet;
    f->outPrecision = font->lfOutPrecision;
    f->clipPrecision = font->lfClipPrecision;
    f->quality = font->lfQuality;
    f->pitchAndFamily = font->lfPitchAndFamily;
    size_t n = 0;
    // The name ends at its first zero or after LF_FACESIZE units, whichever comes first.
    while (n < LF_FACESIZE && font->lfFaceName[n] != 0)
        ++n;
    f->face.assign(font->lfFaceName, font->lfFaceName + n);
    return handleOf<HFONT>(addObject(Kind::Font, f));
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (font == nullptr) return nullptr;
    LOGFONTW wide{};
    // The fields before the face name are laid out alike in the A and W structures, so they are
    // copied as one block and only the name is converted.
    std::memcpy(&wide, font, offsetof(LOGFONTA, lfFaceName));
    size_t n = 0;
    while (n < LF_FACESIZE && font->lfFaceName[n] != 0)
        ++n;
    const std::u16string face = widen(font->lfFaceName, static_cast<int>(n));
    std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE - 1), wide.lfFaceName);
    return CreateFontIndirectW(&wide);
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic != 0);
    lf.lfUnderline = static_cast<BYTE>(underline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face != nullptr)
        for (int i = 0; i < LF_FACESIZE - 1 && face[i] != 0; ++i)
            lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
    std::u16string wide;
    // strnlen stops after LF_FACESIZE - 1 bytes, so a longer name is cut before it is widened.
    if (face != nullptr) wide = widen(face, static_cast<int>(strnlen(face, LF_FACESIZE - 1)));
    return CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                       charSet, outPrecision, clipPrecision, quality, pitchAndFamily, wide.c_str());
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
    auto d = findDc(dc);
    if (!d || metrics == nullptr || !d->state.font.object) return FALSE;
    *metrics = platform::fonts::textMetrics(resolvedFont(*d->state.font.object));
    return TRUE;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
    TEXTMETRICW w;
    if (metrics == nullptr || !GetTextMetricsW(dc, &w)) return FALSE;
    // Everything before tmFirstChar has the same layout in both structures. The character fields
    // shrink from WCHAR to BYTE, with values above 0xFF becoming 0xFF, and the fields after them
    // are copied one by one because their offsets differ.
    std::memcpy(metrics, &w, offsetof(TEXTMETRICW, tmFirstChar));
    auto narrow = [](WCHAR c) { return static_cast<BYTE>(c > 0xFF ? 0xFF : c); };
    metrics->tmFirstChar = narrow(w.tmFirstChar);
    metrics->tmLastChar = narrow(w.tmLastChar);
    metrics->tmDefaultChar = narrow(w.tmDefaultChar);
    metrics->tmBreakChar = narrow(w.tmBreakChar);
    metrics->tmItalic = w.tmItalic;
    metrics->tmUnderlined = w.tmUnderlined;
    metrics->tmStruckOut = w.tmStruckOut;
    metrics->tmPitchAndFamily = w.tmPitchAndFamily;
    metrics->tmCharSet = w.tmCharSet;
    return TRUE;
}

int GetTextFaceA(HDC dc, int size, LPSTR face) {
    auto d = findDc(dc);
    if (!d || !d->state.font.object) return 0;
    const std::string name = platform::fonts::familyName(resolvedFont(*d->state.font.object));
    // A null buffer asks for the length including the terminator. Otherwise the name is cut to
    // size - 1 bytes and terminated, and the count without the terminator is returned. The bytes
    // are copied exactly as familyName returns them.
    if (face == nullptr) return static_cast<int>(name.size()) + 1;
    if (size <= 0) return 0;
    const size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
    std::memcpy(face, name.data(), n);
    face[n] = '\0';
    return static_cast<int>(n);
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
    // A negative length fails, and a null text is accepted only with length 0.
    if (length < 0 || (text == nullptr && length > 0)) return FALSE;
    const std::u16string wide = widen(text, length);
    return textExtent(dc, codePoints(wide.data(), wide.size()), size);
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size) {
    if (length < 0 || (text == nullptr && length > 0)) return FALSE;
    return textExtent(dc, codePoints(text, static_cast<size_t>(length)), size);
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
    // A negative length is passed on as 0, so nothing is drawn.
    return ExtTextOutA(dc, x, y, 0, nullptr, text, length < 0 ? 0 : static_cast<UINT>(length),
                       nullptr);
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length) {
    return ExtTextOutW(dc, x, y, 0, nullptr, text, length < 0 ? 0 : static_cast<UINT>(length),
                       nullptr);
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                 const INT* dx) {
    // Lengths above INT32_MAX are refused because widen takes an int length.
    if ((text == nullptr && length > 0) || length > 0x7FFFFFFF) return FALSE;
    const std::u16string wide = widen(text, static_cast<int>(length));
    // Widths given per byte stay per character: the system code pages are single-byte.
    return textOut(dc, x, y, options, rect, codePoints(wide.data(), wide.size()), dx);
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length,
                 const INT* dx) {
    if ((text == nullptr && length > 0) || length > 0x7FFFFFFF) return FALSE;
    const std::u32string points = codePoints(text, length);
    // Widths are given per UTF-16 unit; a surrogate pair takes the width of its first unit.
    std::vector<INT> perPoint;
    // dx is rebuilt only when surrogate pairs shortened the text. For example, units A, D83D and
    // DE00 with widths 8, 10 and 0 become the two widths 8 and 10.
    if (dx != nullptr && points.size() != length) {
        for (UINT i = 0; i < length; ++i) {
            perPoint.push_back(dx[i]);
            if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 &&
                text[i + 1] < 0xE000)
                ++i;
        }
        dx = perPoint.data();
    }
    return textOut(dc, x, y, options, rect, points, dx);
}

int DrawTextW(HDC dc, LPCWSTR text, int length, RECT* rect, UINT format) {
    if (text == nullptr) return 0;
    const size_t n = length < 0 ? terminatedLength(text) : static_cast<size_t>(length);
    return drawText(dc, codePoints(text, n), rect, format);
}

int DrawTextA(HDC dc, LPCSTR text, int length, RECT* rect, UINT format) {
    if (text == nullptr) return 0;
    const int n = length < 0 ? static_cast<int>(std::strlen(text)) : length;
    const std::u16string wide = widen(text, n);
    return drawText(dc, codePoints(wide.data(), wide.size()), rect, format);
}

DWORD GetGlyphOutlineW(HDC dc, UINT code, UINT format, GLYPHMETRICS* metrics, DWORD size,
                       void* buffer, const MAT2* matrix) {
    auto d = findDc(dc);
    if (!d || !d->state.font.object) return GDI_ERROR;
    // The glyph outline is produced by fonts::glyphOutline from the selected font's resolved form,
    // with the caller's format, buffer and matrix passed through unchanged.
    return platform::fonts::glyphOutline(resolvedFont(*d->state.font.object), code, format, metrics,
                                         size, buffer, matrix);
}

} // namespace win
