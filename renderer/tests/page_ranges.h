// Checks that each page of a counted job, drawn alone through a range, is pixel for pixel the
// page of the whole job.
#pragma once

#include "renderer/tests/render_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline void ExpectEachPageAloneMatches(Job& job,
                                       const std::vector<std::unique_ptr<DibCanvas>>& whole,
                                       uint32_t counted, int width, int height) {
    ASSERT_GE(whole.size(), counted);
    for (uint32_t k = 1; k <= counted; ++k) {
        SCOPED_TRACE(k);
        DibCanvas alone(width, height);
        job.params.hCanvas = alone.dc();
        job.params.lpPageBreakProc = nullptr;
        job.params.bCountPages = 0;
        job.params.uFirstPage = k;
        job.params.uLastPage = k;
        ASSERT_EQ(Folvane_RenderRange(job.handle(), &job.params), 1);
        // The page background leaves out its last row and column.
        for (int y = 0; y < height - 1; ++y)
            for (int x = 0; x < width - 1; ++x)
                ASSERT_EQ(alone.Pixel(x, y), whole[k - 1]->Pixel(x, y)) << x << "," << y;
    }
}
