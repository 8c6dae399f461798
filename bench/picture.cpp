// Resampling and rotation of a photograph-sized 24-bit picture.
#include "picture/picture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<CPicture> photo() {
    auto p = std::make_unique<CPicture>(4000, 3000, 24, IMAGE_BMP);
    uint8_t* rows = p->RowAddress(0);
    for (uint32_t i = 0; i < p->Header().biSizeImage; ++i)
        rows[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    return p;
}

void scale(benchmark::State& state, int width, int height, int mode) {
    const auto source = photo();
    for (auto _ : state) {
        CPicture result;
        source->ScaleTo(width, height, mode, &result);
        benchmark::DoNotOptimize(result.Dib());
    }
}

// Mode 0 shrinks a 24-bit picture in both directions by box averaging.
void BM_HalfSizeDefault(benchmark::State& state) {
    scale(state, 2000, 1500, RESAMPLE_DEFAULT);
}
// Mode 0 is bilinear as soon as one side does not shrink.
void BM_HalfWidthBilinear(benchmark::State& state) {
    scale(state, 2000, 3000, RESAMPLE_DEFAULT);
}
void BM_HalfSizeBicubic(benchmark::State& state) {
    scale(state, 2000, 1500, RESAMPLE_BICUBIC);
}

void BM_Rotate30(benchmark::State& state) {
    const auto source = photo();
    for (auto _ : state) {
        CPicture result;
        source->RotateByAngle(30, &result, INTERPOLATE_BILINEAR, OVERFLOW_TRANSPARENT, nullptr,
                              true, false);
        benchmark::DoNotOptimize(result.Dib());
    }
}

} // namespace

BENCHMARK(BM_HalfSizeDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HalfWidthBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HalfSizeBicubic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate30)->Unit(benchmark::kMillisecond);
