// Resampling and rotation of a photograph-sized 24-bit picture, and decoding of JPEG, PNG and LZW
// TIFF files beside each library's own command-line decoder, timed in the same run.
#include "picture/picture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <png.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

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

// Decoding. The pictures are photograph-like, with smooth gradients and a little grain, so that
// each format compresses them as it would a photograph; the width is the benchmark argument and
// the height three quarters of it.
enum class Format { Jpeg, Png, Tiff };

std::unique_ptr<CPicture> gradientPhoto(int width) {
    const int height = width * 3 / 4;
    auto p = std::make_unique<CPicture>(width, height, 24, IMAGE_BMP);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = p->RowAddress(static_cast<uint32_t>(y));
        for (int x = 0; x < width; ++x) {
            const uint32_t grain =
                ((static_cast<uint32_t>(x) * 2654435761u) ^ (static_cast<uint32_t>(y) * 40503u)) >>
                29;
            row[3 * x] = static_cast<uint8_t>(x * 200 / width + grain);
            row[3 * x + 1] = static_cast<uint8_t>(y * 220 / height + grain);
            row[3 * x + 2] = static_cast<uint8_t>((x + y) * 120 / (width + height) + 60 + grain);
        }
    }
    return p;
}

// The files of each format and width, written once per run into the temporary directory and
// removed at its end.
struct SampleFiles {
    std::map<std::pair<Format, int>, std::string> paths;
    ~SampleFiles() {
        for (const auto& entry : paths)
            ::unlink(entry.second.c_str());
    }
};

const std::string& sampleFile(Format format, int width) {
    static SampleFiles files;
    auto found = files.paths.find({format, width});
    if (found != files.paths.end()) return found->second;
    const char* extension = format == Format::Jpeg ? "jpg" : format == Format::Png ? "png" : "tif";
    const std::string path = "/tmp/lettora_bench_" + std::to_string(::getpid()) + "_" +
                             std::to_string(width) + "." + extension;
    auto picture = gradientPhoto(width);
    int id = IMAGE_JPG;
    if (format == Format::Png) id = IMAGE_PNG;
    if (format == Format::Tiff) {
        id = IMAGE_TIF;
        picture->SetCodecOption(5, IMAGE_TIF); // LZW
    }
    if (!picture->SaveFile(path.c_str(), id)) std::abort();
    return files.paths.emplace(std::make_pair(format, width), path).first->second;
}

// Runs a command with its standard output thrown away; false when it does not exit with 0.
bool run(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void decodeOurs(benchmark::State& state, Format format, int id) {
    const std::string& path = sampleFile(format, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CPicture p;
        if (!p.LoadFile(path.c_str(), id)) state.SkipWithError(p.LastError());
        benchmark::DoNotOptimize(p.Dib());
    }
}

void decodePeer(benchmark::State& state, Format format, std::vector<std::string> command) {
    command.push_back(sampleFile(format, static_cast<int>(state.range(0))));
    for (auto _ : state)
        if (!run(command)) state.SkipWithError(command[0].c_str());
}

void BM_DecodeJpeg(benchmark::State& state) {
    decodeOurs(state, Format::Jpeg, IMAGE_JPG);
}
// libjpeg-turbo's decoder writing PPM.
void BM_DecodeJpeg_djpeg(benchmark::State& state) {
    decodePeer(state, Format::Jpeg, {"djpeg", "-ppm", "-outfile", "/dev/null"});
}
void BM_DecodePng(benchmark::State& state) {
    decodeOurs(state, Format::Png, IMAGE_PNG);
}
// netpbm's converter, built on libpng.
void BM_DecodePng_pngtopnm(benchmark::State& state) {
    decodePeer(state, Format::Png, {"pngtopnm"});
}
// libpng's own simplified reader, in this process, into blue-green-red rows: the decoding work
// alone, without a command's start or output.
void BM_DecodePng_libpng(benchmark::State& state) {
    const std::string& path = sampleFile(Format::Png, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) {
            state.SkipWithError(image.message);
            break;
        }
        image.format = PNG_FORMAT_BGR;
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[PNG_IMAGE_SIZE(image)]);
        if (!png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr))
            state.SkipWithError(image.message);
        benchmark::DoNotOptimize(pixels.get());
    }
}
void BM_DecodeTiff(benchmark::State& state) {
    decodeOurs(state, Format::Tiff, IMAGE_TIF);
}
// libtiff's own tool, decoding every strip.
void BM_DecodeTiff_tiffinfo(benchmark::State& state) {
    decodePeer(state, Format::Tiff, {"tiffinfo", "-D"});
}

} // namespace

BENCHMARK(BM_HalfSizeDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HalfWidthBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HalfSizeBicubic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate30)->Unit(benchmark::kMillisecond);

// The peers run as child processes: only wall-clock time compares them.
#define DECODE_BENCHMARK(name)                                                                     \
    BENCHMARK(name)->Arg(2828)->Arg(4000)->UseRealTime()->Unit(benchmark::kMillisecond)
DECODE_BENCHMARK(BM_DecodeJpeg);
DECODE_BENCHMARK(BM_DecodeJpeg_djpeg);
DECODE_BENCHMARK(BM_DecodePng);
DECODE_BENCHMARK(BM_DecodePng_pngtopnm);
DECODE_BENCHMARK(BM_DecodePng_libpng);
DECODE_BENCHMARK(BM_DecodeTiff);
DECODE_BENCHMARK(BM_DecodeTiff_tiffinfo);
