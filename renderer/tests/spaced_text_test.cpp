#include "renderer/spaced_text.h"

#include "platform/codepage.h"
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A white top-down 32-bit canvas with a monospaced font selected, so that every character has
// the same measured width and line breaks can be predicted exactly.
class SpacedText : public ::testing::Test {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 600;

    void SetUp() override {
        dc_ = win::CreateCompatibleDC(nullptr);
        win::BITMAPINFO info{};
        info.bmiHeader = {
            sizeof(win::BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, win::BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap_ = win::CreateDIBSection(dc_, &info, win::DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bitmap_, nullptr);
        pixels_ = static_cast<uint32_t*>(bits);
        oldBitmap_ = win::SelectObject(dc_, bitmap_);
        std::fill(pixels_, pixels_ + kWidth * kHeight, 0x00FFFFFFu);
        font_ = win::CreateFontW(-20, 0, 0, 0, win::FW_NORMAL, 0, 0, 0, win::DEFAULT_CHARSET, 0, 0,
                                 0, 0, u"DejaVu Sans Mono");
        oldFont_ = win::SelectObject(dc_, font_);
        win::SIZE size{};
        win::GetTextExtentPoint32W(dc_, u"M", 1, &size);
        advance_ = size.cx;
        win::GetTextExtentPoint32W(dc_, u"XYZxyz", 6, &size);
        textHeight_ = size.cy;
        ASSERT_GT(advance_, 0);
        ASSERT_GT(textHeight_, 0);
    }
    void TearDown() override {
        win::SelectObject(dc_, oldFont_);
        win::SelectObject(dc_, oldBitmap_);
        win::DeleteObject(font_);
        win::DeleteObject(bitmap_);
        win::DeleteDC(dc_);
    }

    // A rectangle at (10, 10) whose width holds exactly `chars` characters.
    win::RECT box(int chars) const { return {10, 10, 10 + chars * advance_ - 1, 10}; }

    std::vector<std::u16string> wrap(const std::u16string& text, int chars,
                                     decltype(&DrawVSpacedText) routine = &DrawVSpacedText) {
        win::RECT r = box(chars);
        vcl::TWideStringList lines;
        const int count = routine(dc_, text.c_str(), -1, &r, kSpacedCountLines, 0, 0, -1, &lines);
        std::vector<std::u16string> out;
        for (int i = 0; i < lines.Count(); ++i)
            out.push_back(lines.Get(i));
        EXPECT_EQ(count, lines.Count());
        return out;
    }

    bool inkInRows(int top, int bottom, int left = 0, int right = kWidth) const {
        for (int y = std::max(top, 0); y < std::min(bottom, kHeight); ++y)
            for (int x = left; x < right; ++x)
                if ((pixels_[y * kWidth + x] & 0xFFFFFF) != 0xFFFFFF) return true;
        return false;
    }
    bool anyInk() const { return inkInRows(0, kHeight); }

    win::HDC dc_ = nullptr;
    win::HBITMAP bitmap_ = nullptr;
    win::HGDIOBJ oldBitmap_ = nullptr;
    win::HFONT font_ = nullptr;
    win::HGDIOBJ oldFont_ = nullptr;
    uint32_t* pixels_ = nullptr;
    int advance_ = 0;
    int textHeight_ = 0;
};

using Lines = std::vector<std::u16string>;

TEST_F(SpacedText, WrapsGreedilyByMeasuredWidth) {
    struct Case {
        const char16_t* text;
        int chars;
        Lines expected;
    };
    const Case cases[] = {
        // The first word and its space fit, both words do not: the space ends the first line.
        {u"ab cd", 4, {u"ab ", u"cd"}},
        {u"ab cd", 5, {u"ab cd"}},
        // A word wider than the line is broken between characters.
        {u"abcdefgh", 3, {u"abc", u"def", u"gh"}},
        {u"xy abcdefgh", 3, {u"xy ", u"abc", u"def", u"gh"}},
        // CR LF and LF CR break lines; a lone CR or LF is an ordinary character.
        {u"ab\r\ncd", 10, {u"ab", u"cd"}},
        {u"ab\n\rcd", 10, {u"ab", u"cd"}},
        {u"ab\rcd", 10, {u"ab\rcd"}},
        {u"ab\r\n\r\ncd\r\n", 10, {u"ab", u"", u"cd"}},
        // A trailing space that does not fit is a last line of its own, once.
        {u"abc ", 3, {u"abc", u" "}},
        {u"abc ", 4, {u"abc "}},
        // Spaces met on their own are tokens of their own.
        {u"a  b", 2, {u"a ", u" b"}},
        {u"", 5, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrap(c.text, c.chars), c.expected)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
}

// Without a caller's list the routine keeps its own; with one, the list is replaced.
TEST_F(SpacedText, CallersListIsReplaced) {
    vcl::TWideStringList lines;
    lines.Add(u"stale");
    win::RECT r = box(4);
    EXPECT_EQ(DrawVSpacedText(dc_, u"ab cd", 0, &r, kSpacedCountLines, 0, 0, 0, &lines), 2);
    EXPECT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines.Get(0), u"ab ");
    EXPECT_EQ(DrawVSpacedText(dc_, u"ab cd", 0, &r, kSpacedCountLines, 0, 0, 0, nullptr), 2);
    // Counting leaves the rectangle alone and draws nothing.
    EXPECT_EQ(r.bottom, 10);
    EXPECT_FALSE(anyInk());
}

TEST_F(SpacedText, HeightOfTheLineRange) {
    const std::u16string tenLines = u"0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9";
    const int extra = int(std::floor(textHeight_ * 0.5));
    struct Case {
        double spacing;
        int first, last, lines;
    };
    for (const Case& c :
         {Case{0.5, 0, 2, 3}, Case{0.5, -1, -1, 10}, Case{0.5, 5, 2, 1}, Case{0.5, 20, 30, 1},
          Case{0.5, 8, 99, 2}, Case{0, 0, 9, 10}, Case{-0.25, 0, 1, 2}}) {
        win::RECT r = box(10);
        r.bottom = 999;
        const int height = DrawVSpacedText(dc_, tenLines.c_str(), 0, &r, kSpacedCalcRect, c.spacing,
                                           c.first, c.last, nullptr);
        const int e = int(std::floor(textHeight_ * c.spacing));
        EXPECT_EQ(height, c.lines * textHeight_ + (c.lines - 1) * e) << c.first << " " << c.last;
        EXPECT_EQ(r.bottom, r.top + height);
    }
    // Spacing 0.5 over three lines: three text heights and two half-heights.
    win::RECT r = box(10);
    EXPECT_EQ(DrawVSpacedText(dc_, tenLines.c_str(), 0, &r, kSpacedCalcRect, 0.5, 0, 2, nullptr),
              3 * textHeight_ + 2 * extra);
    EXPECT_FALSE(anyInk());
}

// No lines: no height and nothing drawn, whatever the range asks for.
TEST_F(SpacedText, EmptyTextHasNoHeight) {
    for (const char16_t* text : {u"", static_cast<const char16_t*>(nullptr)}) {
        win::RECT r = box(10);
        r.bottom = 500;
        EXPECT_EQ(DrawVSpacedText(dc_, text, 0, &r, 0, 1.0, -1, -1, nullptr), 0);
        EXPECT_EQ(r.bottom, r.top);
    }
    EXPECT_FALSE(anyInk());
    EXPECT_EQ(DrawVSpacedText(dc_, u"ab", 0, nullptr, 0, 1.0, 0, 0, nullptr), 0);
}

// Each drawn line sits in its own band of text height plus spacing, from the rectangle's top.
TEST_F(SpacedText, DrawsTheRangeOneBandBelowAnother) {
    const std::u16string tenLines = u"H0\r\nH1\r\nH2\r\nH3\r\nH4\r\nH5\r\nH6\r\nH7\r\nH8\r\nH9";
    const int pitch = textHeight_ + textHeight_; // spacing 1.0
    win::RECT r = box(10);
    const int height =
        DrawVSpacedText(dc_, tenLines.c_str(), 0, &r, 0, 1.0, 5, 2, nullptr); // line 5 only
    EXPECT_EQ(height, textHeight_);
    EXPECT_TRUE(inkInRows(10, 10 + textHeight_));
    EXPECT_FALSE(inkInRows(10 + textHeight_, kHeight));

    std::fill(pixels_, pixels_ + kWidth * kHeight, 0x00FFFFFFu);
    r = box(10);
    EXPECT_EQ(DrawVSpacedText(dc_, tenLines.c_str(), 0, &r, 0, 1.0, 1, 3, nullptr),
              3 * textHeight_ + 2 * textHeight_);
    for (int band = 0; band < 3; ++band) {
        EXPECT_TRUE(inkInRows(10 + band * pitch, 10 + band * pitch + textHeight_)) << band;
        EXPECT_FALSE(inkInRows(10 + band * pitch + textHeight_, 10 + (band + 1) * pitch)) << band;
    }
    EXPECT_FALSE(inkInRows(10 + 3 * pitch, kHeight));
}

TEST_F(SpacedText, HorizontalAlignment) {
    struct Case {
        win::UINT format;
        int inkLeft, inkRight; // columns where the ink of "ab" in a 10-character box must lie
    };
    const int left = 10, right = 10 + 10 * advance_;
    for (const Case& c :
         {Case{0, left, left + 2 * advance_}, Case{kSpacedRight, right - 2 * advance_ - 1, right},
          Case{kSpacedCenter | kSpacedRight, left + 4 * advance_ - 1, left + 6 * advance_ + 1}}) {
        std::fill(pixels_, pixels_ + kWidth * kHeight, 0x00FFFFFFu);
        win::RECT r = box(10);
        DrawVSpacedTextW(dc_, u"ab", 0, &r, c.format, 0, 0, 0, nullptr);
        EXPECT_TRUE(inkInRows(0, kHeight, c.inkLeft, c.inkRight)) << c.format;
        EXPECT_FALSE(inkInRows(0, kHeight, 0, c.inkLeft)) << c.format;
        EXPECT_FALSE(inkInRows(0, kHeight, c.inkRight, kWidth)) << c.format;
    }
}

// The 8-bit entry point measures and draws the lines in the system code page: a character the
// code page lacks is measured as its replacement '?'.
TEST_F(SpacedText, EightBitEntryPointGoesThroughTheCodePage) {
    platform::setCodePageForTesting(1252);
    EXPECT_EQ(wrap(u"\u00e9t\u00e9 ab", 4, &DrawVSpacedTextA), (Lines{u"\u00e9t\u00e9 ", u"ab"}));

    // In a proportional face 'W' is far wider than '?', which is what the 8-bit interface
    // measures for a Cyrillic letter in code page 1252.
    win::HFONT sans = win::CreateFontW(-20, 0, 0, 0, win::FW_NORMAL, 0, 0, 0, win::DEFAULT_CHARSET,
                                       0, 0, 0, 0, u"DejaVu Sans");
    win::HGDIOBJ mono = win::SelectObject(dc_, sans);
    win::SIZE question{}, wide{};
    win::GetTextExtentPoint32W(dc_, u"??", 2, &question);
    win::GetTextExtentPoint32W(dc_, u"\u0416\u0416", 2, &wide);
    ASSERT_LT(question.cx, wide.cx);
    win::RECT r{0, 0, question.cx - 1, 0};
    const std::u16string text = u"\u0416\u0416";
    EXPECT_EQ(DrawVSpacedTextA(dc_, text.c_str(), 0, &r, kSpacedCountLines, 0, 0, 0, nullptr), 1);
    EXPECT_EQ(DrawVSpacedTextW(dc_, text.c_str(), 0, &r, kSpacedCountLines, 0, 0, 0, nullptr), 2);
    r = {10, 10, 200, 10};
    DrawVSpacedTextA(dc_, u"ab", 0, &r, 0, 0, 0, 0, nullptr);
    EXPECT_TRUE(anyInk());
    win::SelectObject(dc_, mono);
    win::DeleteObject(sans);
    platform::setCodePageForTesting(0);
    EXPECT_TRUE(IsWinNT);
}

} // namespace
