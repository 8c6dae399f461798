// Lines are wrapped greedily by measured width, token by token, so that the text items can count
// and place lines themselves; a word wider than the whole line is broken between characters.
#include "renderer/spaced_text.h"

#include "platform/codepage.h"
#include "platform/gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

// Linux has only the one kind of system, the one with the wide text interface.
bool IsWinNT = true;

namespace {

// Added to every line's DrawText call: DT_NOCLIP lets glyphs run past the one-line box and
// DT_NOPREFIX draws '&' as itself.
constexpr win::UINT kNoClipNoPrefix = win::DT_NOCLIP | win::DT_NOPREFIX;

// Clamps instead of overflowing; NaN fails both negated comparisons and yields 0. For example 3e9
// gives INT32_MAX and -3e9 gives INT32_MIN.
int32_t saturate(double value) {
    if (!(value > double(std::numeric_limits<int32_t>::min())))
        return std::isnan(value) ? 0 : std::numeric_limits<int32_t>::min();
    if (!(value < double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

// Measures and draws through either the wide or the 8-bit text interface.
class TextDevice {
public:
    TextDevice(win::HDC dc, bool wide) : dc_(dc), wide_(wide) {}

    // The 8-bit path measures the code-page conversion, the same bytes draw() puts out. A failed
    // call leaves the width at 0.
    int width(const std::u16string& text) const {
        win::SIZE size{0, 0};
        if (wide_) {
            win::GetTextExtentPoint32W(dc_, text.data(), int(text.size()), &size);
        } else {
            const std::string bytes = platform::toSystemCodePage(text);
            win::GetTextExtentPoint32A(dc_, bytes.data(), int(bytes.size()), &size);
        }
        return size.cx;
    }

    // The rect is a copy, so DrawText never changes the caller's box; transparent mode keeps each
    // line from painting its background.
    void draw(const std::u16string& line, win::RECT rect, win::UINT format) const {
        win::SetBkMode(dc_, win::TRANSPARENT);
        if (wide_) {
            win::DrawTextW(dc_, line.c_str(), -1, &rect, format);
        } else {
            const std::string bytes = platform::toSystemCodePage(line);
            win::DrawTextA(dc_, bytes.c_str(), -1, &rect, format);
        }
    }

private:
    win::HDC dc_;
    bool wide_;
};

// Only the pairs CR LF and LF CR end a line; a lone CR or LF is measured and drawn as an ordinary
// character.
bool isLineBreak(const std::u16string& text, std::size_t i) {
    if (i + 1 >= text.size()) return false;
    return (text[i] == u'\r' && text[i + 1] == u'\n') || (text[i] == u'\n' && text[i + 1] == u'\r');
}

// Tokens are a run of non-space characters or a single space; spaces stay in the lines and count
// toward their width, which is the sum of separately measured token widths. A token grown wider
// than the line is cut before the character that overflowed it but keeps at least one, so the scan
// always advances: width 100 and 30-pixel letters turn "aaaa" into "aaa" and "a".
void wrap(const TextDevice& device, const std::u16string& text, int width,
          vcl::TWideStringList& lines) {
    lines.Clear();
    std::u16string line;
    int used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::u16string token;
        bool endOfLine = false;
        int tokenWidth = 0;
        while (i < text.size()) {
            if (isLineBreak(text, i)) {
                i += 2;
                endOfLine = true;
                break;
            }
            if (text[i] == u' ') {
                if (token.empty()) {
                    token = u' ';
                    tokenWidth = device.width(token);
                    ++i;
                }
                break;
            }
            token += text[i++];
            tokenWidth = device.width(token);
            if (tokenWidth > width && token.size() > 1) {
                token.pop_back();
                --i; // the character starts the next token
                tokenWidth = device.width(token);
                break;
            }
        }
        // The text's last token ends a line too, so the final line is flushed below.
        if (i >= text.size()) endOfLine = true;

        // A fitting token joins the line; one that does not fit flushes the line and starts the
        // next, or at a line end takes a line of its own; a fitting token at a line end is flushed
        // with its line. A bare line break is an empty zero-width token, so blank lines become
        // empty entries.
        if (width - used >= tokenWidth && !endOfLine) {
            line += token;
            used += tokenWidth;
        } else if (width - used < tokenWidth) {
            lines.Add(line);
            if (!endOfLine) {
                line = token;
                used = tokenWidth;
            } else {
                lines.Add(token);
                line.clear();
                used = 0;
            }
        } else {
            lines.Add(line + token);
            line.clear();
            used = 0;
        }
    }
}

int drawSpacedText(win::HDC dc, const char16_t* text, win::RECT* rect, win::UINT format,
                   double spacing, int firstLine, int lastLine, vcl::TWideStringList* lines,
                   bool wide) {
    if (rect == nullptr) return 0;
    const TextDevice device(dc, wide);
    win::SIZE sample{0, 0};
    // The height comes from a fixed sample measured through the wide interface whatever `wide`
    // says; height 16 and spacing 0.5 give extra 8, a pitch of 24.
    win::GetTextExtentPoint32W(dc, u"XYZxyz", 6, &sample);
    const int64_t textHeight = sample.cy;
    const int64_t extra = saturate(std::floor(double(textHeight) * spacing));

    vcl::TWideStringList ownLines;
    vcl::TWideStringList& list = lines != nullptr ? *lines : ownLines;
    // Rect edges are inclusive, hence the +1, taken in 64 bits and clamped so extreme rectangles
    // cannot overflow.
    wrap(device, text != nullptr ? std::u16string(text) : std::u16string(),
         int(std::clamp<int64_t>(int64_t(rect->right) - rect->left + 1, INT32_MIN, INT32_MAX)),
         list);
    const int count = list.Count();
    if (format & kSpacedCountLines) return count;

    // No lines: nothing to draw and no height, rather than a line that is not there.
    if (count == 0) {
        rect->bottom = rect->top;
        return 0;
    }
    // With 5 lines, FirstLine 7 and LastLine 2 become 4 and 4; the range is never empty.
    firstLine = std::clamp(firstLine, 0, count - 1);
    if (lastLine < 0 || lastLine > count - 1) lastLine = count - 1;
    lastLine = std::max(lastLine, firstLine);

    const int64_t n = int64_t(lastLine) - firstLine + 1;
    // No gap follows the last line: 3 lines of 16 with extra 8 give 3*16 + 2*8 = 64.
    const int32_t height = saturate(double(n * textHeight + (n - 1) * extra));
    rect->bottom = saturate(double(rect->top) + height);

    if (!(format & kSpacedCalcRect)) {
        // Only alignment bits reach DrawText, centre winning over right and vertical centre over
        // bottom; vertical alignment acts within each line's one-pitch box.
        win::UINT alignment = (format & kSpacedCenter)  ? kSpacedCenter
                              : (format & kSpacedRight) ? kSpacedRight
                                                        : 0;
        alignment += (format & kSpacedVCenter)  ? kSpacedVCenter
                     : (format & kSpacedBottom) ? kSpacedBottom
                                                : 0;
        const int64_t pitch = textHeight + extra;
        int64_t y = rect->top;
        for (int i = firstLine; i <= lastLine; ++i) {
            const win::RECT box{rect->left, saturate(double(y)), rect->right,
                                saturate(double(y + pitch))};
            device.draw(list.Get(i), box, alignment + kNoClipNoPrefix);
            y += pitch;
        }
    }
    return height;
}

} // namespace

int STDCALL DrawVSpacedText(win::HDC DC, const char16_t* Text, int /*Count*/, win::RECT* Rect,
                            win::UINT Format, double Spacing, int FirstLine, int LastLine,
                            vcl::TWideStringList* Lines) {
    return drawSpacedText(DC, Text, Rect, Format, Spacing, FirstLine, LastLine, Lines, IsWinNT);
}

int STDCALL DrawVSpacedTextW(win::HDC DC, const char16_t* Text, int /*Count*/, win::RECT* Rect,
                             win::UINT Format, double Spacing, int FirstLine, int LastLine,
                             vcl::TWideStringList* Lines) {
    return drawSpacedText(DC, Text, Rect, Format, Spacing, FirstLine, LastLine, Lines, true);
}

int STDCALL DrawVSpacedTextA(win::HDC DC, const char16_t* Text, int /*Count*/, win::RECT* Rect,
                             win::UINT Format, double Spacing, int FirstLine, int LastLine,
                             vcl::TWideStringList* Lines) {
    return drawSpacedText(DC, Text, Rect, Format, Spacing, FirstLine, LastLine, Lines, false);
}
