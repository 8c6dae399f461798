// The geometry binding against the real library: the two exports the program calls.
#include "appcommons/vavazedadalib.h"

#include <gtest/gtest.h>

namespace {

TEST(VavazedadaBinding, BindsTheRealLibraryAndCallsThroughIt) {
#if HAVE_REAL_VAVAZEDADA
    InitVavazedadaLib(std::string(LETTORA_APP_DIR) + VavazedadaFileName);
    // RectWidth counts both edges: 209 minus 0 plus one gives 210; fitting into a 105 by 200 area
    // then leaves at most 105.
    geometry::TRect page{0, 0, 209, 296};
    EXPECT_EQ(Geom_RectWidth(&page), 210);
    Geom_FitRectangleIntoArea(105, 200, &page, 0);
    EXPECT_LE(Geom_RectWidth(&page), 105);
    geometry::TRotRect square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(Geom_PtInRotRect(&square, geometry::TPoint{5, 5}), 1);
    EXPECT_EQ(Geom_PtInRotRect(&square, geometry::TPoint{50, 5}), 0);
    FreeVavazedada();
#else
    // Without the built library the test is skipped rather than failed.
    GTEST_SKIP() << "libvavazedada.so is not built";
#endif
}

} // namespace
