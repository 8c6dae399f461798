// GIF decoding of a photograph-sized 8-bit picture, side by side with netpbm's giftopnm reading
// the same file in the same run. The picture is written by our own writer once per size.
#include "picture/picture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// The files written for the run, removed when it ends.
struct WrittenFiles {
    std::vector<std::filesystem::path> paths;
    ~WrittenFiles() {
        for (const auto& path : paths) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }
};
WrittenFiles written;

// A smooth ramp with a little noise, so that the codes are neither all long runs nor all
// single pixels, as in a quantised photograph.
std::string gifFile(int width, int height) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("lettora_bench_" + std::to_string(getpid()) + "_" + std::to_string(width) + "x" +
         std::to_string(height) + ".gif");
    if (std::filesystem::exists(path)) return path.string();
    CPicture picture(width, height, 8, IMAGE_ANY);
    picture.MakeGreyPalette();
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.RowAddress(static_cast<uint32_t>(y));
        for (int x = 0; x < width; ++x) {
            const uint32_t noise =
                (static_cast<uint32_t>(x * 7919 + y * 104729) * 2654435761u) >> 30;
            row[x] = static_cast<uint8_t>((x * 128 / width + y * 127 / height + noise) & 255);
        }
    }
    written.paths.push_back(path);
    if (!picture.SaveFile(path.string().c_str(), IMAGE_GIF)) return {};
    return path.string();
}

void BM_GifDecodeOurs(benchmark::State& state) {
    const std::string path =
        gifFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (path.empty()) {
        state.SkipWithError("cannot write the GIF file");
        return;
    }
    for (auto _ : state) {
        CPicture picture;
        if (!picture.LoadFile(path.c_str(), IMAGE_GIF)) {
            state.SkipWithError(picture.LastError());
            return;
        }
        benchmark::DoNotOptimize(picture.Dib());
    }
}

void BM_GifDecodeGiftopnm(benchmark::State& state) {
    const std::string path =
        gifFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string command = "giftopnm '" + path + "' > /dev/null 2>&1";
    if (path.empty() || std::system(command.c_str()) != 0) {
        state.SkipWithError("giftopnm (netpbm) is missing or failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}

} // namespace

// Two sizes, the second with twice the pixels of the first.
BENCHMARK(BM_GifDecodeOurs)
    ->Args({2828, 2121})
    ->Args({4000, 3000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GifDecodeGiftopnm)
    ->Args({2828, 2121})
    ->Args({4000, 3000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
