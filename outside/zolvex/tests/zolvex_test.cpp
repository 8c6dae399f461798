// libzolvex.so loaded by path and bound by name, as the program does.
#include "platform/gdi.h"
#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace win;

namespace {

using Create = uint32_t (*)(HDC, int32_t, int32_t, uint8_t);
using Destroy = uint32_t (*)(uint32_t);
using GetDc = HDC (*)(uint32_t);
using Clear = uint32_t (*)(uint32_t, uint32_t);
using Draw = uint32_t (*)(uint32_t, HDC, int32_t, int32_t, uint32_t, uint32_t);
using Stub = uint32_t (*)();

// Loads the library fresh for each test and resolves the five working exports by their exported
// names.
class Zolvex : public ::testing::Test {
protected:
    void SetUp() override {
        library = LoadLibraryA(LETTORA_APP_DIR "libzolvex.so");
        ASSERT_NE(library, nullptr);
        create = reinterpret_cast<Create>(GetProcAddress(library, "Zolvex_ContextBitmap_Create"));
        destroy =
            reinterpret_cast<Destroy>(GetProcAddress(library, "Zolvex_ContextBitmap_Destroy"));
        getDc = reinterpret_cast<GetDc>(GetProcAddress(library, "Zolvex_ContextBitmap_GetDC"));
        clear = reinterpret_cast<Clear>(GetProcAddress(library, "Zolvex_ContextBitmap_Clear"));
        draw = reinterpret_cast<Draw>(GetProcAddress(library, "Zolvex_ContextBitmap_Draw"));
        // The tests below call these pointers directly, so any missing name stops the test here.
        ASSERT_TRUE(create && destroy && getDc && clear && draw);
    }
    void TearDown() override { FreeLibrary(library); }

    HMODULE library = nullptr;
    Create create = nullptr;
    Destroy destroy = nullptr;
    GetDc getDc = nullptr;
    Clear clear = nullptr;
    Draw draw = nullptr;
};

TEST_F(Zolvex, ExportsExactlyTheBoundNames) {
    std::ifstream names(LETTORA_TEST_DATA "../exports.txt");
    std::string name;
    int count = 0;
    while (std::getline(names, name)) {
        // Blank lines and lines starting with '#' in the list are not names.
        if (name.empty() || name[0] == '#') continue;
        EXPECT_NE(GetProcAddress(library, name.c_str()), nullptr) << name;
        ++count;
    }
    // zolvex.cpp defines 42 exports, five working and 37 that answer 0, so the list must name
    // exactly that many.
    EXPECT_EQ(count, 42);
    // Inner names stay inside the library.
    EXPECT_EQ(GetProcAddress(library, "_ZN6zolvex12createBitmapEiii"), nullptr);
    // An export nothing calls answers its failure value.
    EXPECT_EQ(reinterpret_cast<Stub>(GetProcAddress(library, "Zolvex_CreateFromFile"))(), 0u);
}

TEST_F(Zolvex, BitmapsAreDrawnOnScaledCopiedAndFreed) {
    HDC screen = GetDC(nullptr);
    // The reference DC is released straight after the call, so the bitmap cannot depend on it.
    const uint32_t index = create(screen, 40, 30, 24);
    ReleaseDC(nullptr, screen); // the preview releases its reference DC right away
    // An index under 0x80000000 stays non-negative when the program reads it as a signed value.
    ASSERT_LT(index, 0x80000000u);
    HDC dc = getDc(index);
    ASSERT_NE(dc, nullptr);
    // The memory DC must report itself as a raster display, as a screen-compatible one would.
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);

    // The preview scales through a world transform; Clear still fills every pixel.
    SetGraphicsMode(dc, GM_ADVANCED);
    const XFORM half = {0.5f, 0, 0, 0.5f, 0, 0};
    ASSERT_EQ(SetWorldTransform(dc, &half), TRUE);
    EXPECT_EQ(clear(index, 0xFFFFFF), 1u);
    // Under half scale, a clear that went through logical coordinates 40 x 30 would reach only
    // device pixel 19, 14; the far corner proves the whole bitmap was filled.
    EXPECT_EQ(GetPixel(dc, 78, 58), 0xFFFFFFu); // device pixel 39, 29
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT logical = {0, 0, 20, 20}; // device 0..9
    FillRect(dc, &logical, red);
    DeleteObject(red);
    // Reading the transform back proves Clear put back the scaling it found on the DC.
    XFORM kept{};
    GetWorldTransform(dc, &kept);
    EXPECT_FLOAT_EQ(kept.eM11, 0.5f);

    // Copied out 1:1 with StretchBlt, and drawn with the library's Draw at double size.
    HDC target = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    // The target is a bottom-up 80 x 60, 24-bit DIB section, large enough for the doubled drawing.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 80, 60, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(target, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(target, section);
    // Reset to identity so that StretchBlt reads device pixels one to one.
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    ASSERT_EQ(StretchBlt(target, 0, 0, 40, 30, dc, 0, 0, 40, 30, SRCCOPY), TRUE);
    // The red square ends at device pixel 9, so pixel 10 is still white.
    EXPECT_EQ(GetPixel(target, 9, 9), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(target, 10, 10), 0xFFFFFFu);
    // The half-scale transform is put back so Draw is shown to copy the whole bitmap whatever the
    // source DC's transform.
    SetWorldTransform(dc, &half);
    EXPECT_EQ(draw(index, target, 0, 0, 80, 60), 1u);
    // Doubling 40 x 30 to 80 x 60 turns device pixels 0..9 into 0..19, so pixel 20 is the first
    // white one.
    EXPECT_EQ(GetPixel(target, 19, 19), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(target, 20, 20), 0xFFFFFFu);
    // A width of 0x80000000 does not fit a signed 32-bit size and must be refused.
    EXPECT_EQ(draw(index, target, 0, 0, 0x80000000u, 1), 0u);

    // Indexes are reused after Destroy; a destroyed index is dead.
    EXPECT_EQ(destroy(index), 1u);
    EXPECT_EQ(getDc(index), nullptr);
    EXPECT_EQ(destroy(index), 0u);
    EXPECT_EQ(clear(index, 0), 0u);
    // The DC handle taken before Destroy no longer answers queries.
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), 0); // its DC went with it
    // A null reference DC is accepted, and the freed slot is handed out again.
    const uint32_t again = create(nullptr, 1, 1, 24);
    EXPECT_EQ(again, index);
    EXPECT_EQ(destroy(again), 1u);

    SelectObject(target, old);
    DeleteObject(section);
    DeleteDC(target);
}

TEST_F(Zolvex, BadSizesAndDepthsGiveNoBitmap) {
    // Sizes under one pixel and depths other than 24 or 32 give the failure index.
    EXPECT_EQ(create(nullptr, 0, 10, 24), 0xFFFFFFFFu);
    EXPECT_EQ(create(nullptr, 10, -1, 24), 0xFFFFFFFFu);
    EXPECT_EQ(create(nullptr, 10, 10, 7), 0xFFFFFFFFu);
    // 100000 x 100000 at 3 bytes a pixel is 30 billion bytes.
    EXPECT_EQ(create(nullptr, 100000, 100000, 24), 0xFFFFFFFFu); // over the memory limit
    EXPECT_EQ(getDc(12345), nullptr);
    EXPECT_EQ(draw(12345, nullptr, 0, 0, 1, 1), 0u);
}

} // namespace
