// The image binding against the real stand-in: the calls the layout view and the preview make.
#include "appcommons/zolvex.h"

#include <gtest/gtest.h>

namespace {

TEST(ZolvexBinding, OffScreenBitmapThroughTheBinding) {
#if HAVE_REAL_ZOLVEX
    InitZolvex(std::string(LETTORA_APP_DIR) + ZolvexFileName);
    const uint32_t bitmap = Zolvex_ContextBitmap_Create(nullptr, 3, 2, 24);
    ASSERT_GE(int32_t(bitmap), 0); // the program keeps it in a signed field, -1 meaning none
    EXPECT_EQ(Zolvex_ContextBitmap_Clear(bitmap, 0xFFFFFF), 1u);
    EXPECT_NE(Zolvex_ContextBitmap_GetDC(bitmap), nullptr);
    EXPECT_EQ(Zolvex_ContextBitmap_Destroy(bitmap), 1u);
    EXPECT_EQ(Zolvex_ContextBitmap_GetDC(bitmap), nullptr);
    FreeZolvex();
#else
    GTEST_SKIP() << "libzolvex.so is not built";
#endif
}

} // namespace
