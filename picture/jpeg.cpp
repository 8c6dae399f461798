/*
 * Reads and writes JPEG through libjpeg over a picture stream. CPictureFileJpg adapts the stream
 * to libjpeg's source and destination through one 4096-byte buffer, and ErrorManager turns
 * libjpeg's fatal errors into the picture's last-error text and a longjmp back into Decode or
 * Encode. Decode first reads Exif metadata and then applies the codec options to libjpeg. It then
 * either stores only the size or creates the picture and fills its rows from the bottom up,
 * converting CMYK and channel order and taking the resolution from Exif or the JFIF density.
 * Encode writes RGB or 8-bit grey rows and, when Exif was read earlier, rereads its own output to
 * put those sections back.
 */
#include "picture/jpeg.h"

#include "picture/streams.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

// libjpeg reports failures through error_exit, which jumps back to the setjmp of the codec
// function. Between the two run only libjpeg and the hooks below, none of which holds an object
// with a destructor.

namespace {

// One buffer size serves both reading and writing.
constexpr size_t kBufferSize = 4096;

// Bits of CodecOption(IMAGE_JPG); each one switches a libjpeg setting in Decode or Encode.
enum JpegOption : uint32_t {
    JPEG_FORCE_BASELINE = 0x1,
    JPEG_ARITHMETIC = 0x2,
    JPEG_GREY_OUTPUT = 0x4,
    JPEG_OPTIMISE = 0x8,
    JPEG_PROGRESSIVE = 0x10,
    JPEG_SMOOTHING = 0x40,
    JPEG_READ_GREY = 0x80,
    JPEG_QUANTISE = 0x100,
    JPEG_DITHER = 0x200,
    JPEG_ONE_PASS = 0x400,
    JPEG_NO_FANCY_UPSAMPLING = 0x800,
    JPEG_SAMPLING_2X1 = 0x1000,
    JPEG_SAMPLING_1X1 = 0x2000,
};

struct ErrorManager {
    // pub must stay the first member, since cinfo->err points at it and is cast back to the whole
    // ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    CPicture* picture;
};

// Formats libjpeg's message into the picture's last error and jumps out; control never returns to
// libjpeg.
[[noreturn]] void errorExit(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    manager->picture->SetLastError(message);
    std::longjmp(manager->jump, 1);
}

// Warnings such as a premature end of file are no failures; nothing is printed.
void silentMessage(j_common_ptr) {}

// A progressive file may hold any number of scans, and each one passes over the whole picture:
// far more than any encoder writes would keep the reader busy without end.
constexpr int kMaxScans = 1000;

// Installed as the progress monitor on decompress objects only, which makes the cast to
// j_decompress_ptr valid.
void limitScans(j_common_ptr cinfo) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number <= kMaxScans) return;
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    manager->picture->SetLastError("Too many scans in JPEG file");
    std::longjmp(manager->jump, 1);
}

void setUpErrors(jpeg_common_struct* cinfo, ErrorManager& manager, CPicture* picture) {
    // jpeg_std_error fills in the standard handlers, and then the fatal and message hooks are
    // replaced.
    cinfo->err = jpeg_std_error(&manager.pub);
    manager.pub.error_exit = errorExit;
    manager.pub.output_message = silentMessage;
    manager.picture = picture;
}

} // namespace

// The libjpeg data source and destination over a picture stream, with one buffer.
class CPictureJPG::CPictureFileJpg {
public:
    // The buffer is owned here and freed in the destructor; copying is deleted so only one object
    // ever frees it.
    explicit CPictureFileJpg(CPictureFile* stream)
        : stream_(stream), buffer_(new JOCTET[kBufferSize]) {
        source_.init_source = InitSource;
        source_.fill_input_buffer = FillInputBuffer;
        source_.skip_input_data = SkipInputData;
        source_.resync_to_restart = jpeg_resync_to_restart;
        source_.term_source = TermSource;
        source_.bytes_in_buffer = 0;
        source_.next_input_byte = nullptr;
        destination_.init_destination = InitDestination;
        destination_.empty_output_buffer = EmptyOutputBuffer;
        destination_.term_destination = TermDestination;
    }
    ~CPictureFileJpg() { delete[] buffer_; }
    CPictureFileJpg(const CPictureFileJpg&) = delete;
    CPictureFileJpg& operator=(const CPictureFileJpg&) = delete;

    jpeg_source_mgr* Source() { return &source_; }
    jpeg_destination_mgr* Destination() { return &destination_; }

private:
    // The codec keeps this object in libjpeg's client data.
    static CPictureFileJpg* Of(j_decompress_ptr cinfo) {
        return static_cast<CPictureFileJpg*>(cinfo->client_data);
    }
    static CPictureFileJpg* Of(j_compress_ptr cinfo) {
        return static_cast<CPictureFileJpg*>(cinfo->client_data);
    }

    // Marks the start, so that a stream giving no bytes at all is a fatal error rather than a
    // truncated file.
    static void InitSource(j_decompress_ptr cinfo) { Of(cinfo)->startOfFile_ = true; }

    static boolean FillInputBuffer(j_decompress_ptr cinfo) {
        CPictureFileJpg* self = Of(cinfo);
        size_t n = self->stream_->Read(self->buffer_, 1, kBufferSize);
        if (n == 0) {
            // ERREXIT reaches errorExit, which jumps back to the codec's setjmp.
            if (self->startOfFile_) ERREXIT(cinfo, JERR_INPUT_EMPTY);
            // The warning goes to silentMessage and is not printed.
            WARNMS(cinfo, JWRN_JPEG_EOF);
            // An end-of-image marker lets libjpeg finish with what it has.
            self->buffer_[0] = 0xFF;
            self->buffer_[1] = JPEG_EOI;
            n = 2;
        }
        self->source_.next_input_byte = self->buffer_;
        self->source_.bytes_in_buffer = n;
        self->startOfFile_ = false;
        return TRUE;
    }

    // A skip longer than the buffer refills it repeatedly. Past the end each refill supplies the
    // two end-of-image bytes, so the loop still finishes.
    static void SkipInputData(j_decompress_ptr cinfo, long count) {
        if (count <= 0) return;
        jpeg_source_mgr* source = cinfo->src;
        while (count > static_cast<long>(source->bytes_in_buffer)) {
            count -= static_cast<long>(source->bytes_in_buffer);
            FillInputBuffer(cinfo);
        }
        source->next_input_byte += count;
        source->bytes_in_buffer -= static_cast<size_t>(count);
    }

    static void TermSource(j_decompress_ptr) {}

    static void InitDestination(j_compress_ptr cinfo) {
        CPictureFileJpg* self = Of(cinfo);
        self->destination_.next_output_byte = self->buffer_;
        self->destination_.free_in_buffer = kBufferSize;
    }

    // libjpeg calls this only when the buffer is full, so all kBufferSize bytes are written.
    static boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
        CPictureFileJpg* self = Of(cinfo);
        if (self->stream_->Write(self->buffer_, 1, kBufferSize) != kBufferSize)
            ERREXIT(cinfo, JERR_FILE_WRITE);
        self->destination_.next_output_byte = self->buffer_;
        self->destination_.free_in_buffer = kBufferSize;
        return TRUE;
    }

    // Writes whatever is left in the buffer and flushes, and any stream error becomes a write
    // failure.
    static void TermDestination(j_compress_ptr cinfo) {
        CPictureFileJpg* self = Of(cinfo);
        const size_t count = kBufferSize - self->destination_.free_in_buffer;
        if (count > 0 && self->stream_->Write(self->buffer_, 1, count) != count)
            ERREXIT(cinfo, JERR_FILE_WRITE);
        self->stream_->Flush();
        if (self->stream_->HasError()) ERREXIT(cinfo, JERR_FILE_WRITE);
    }

    jpeg_source_mgr source_{};
    jpeg_destination_mgr destination_{};
    CPictureFile* stream_;
    JOCTET* buffer_;
    bool startOfFile_ = true;
};

// Floyd–Steinberg is the default dither for the JPEG_DITHER option.
CPictureJPG::CPictureJPG() : CPicture(IMAGE_JPG), exifInfo_{}, ditherMode_(JDITHER_FS) {}

CPictureJPG::~CPictureJPG() = default;

bool CPictureJPG::Decode(CPictureFile* stream) {
    if (stream == nullptr) return false;
    // The Exif summary is reset on each decode; exif_ is kept so that Encode can write the
    // sections back.
    exifInfo_ = ExifSummary{};
    exif_ = std::make_unique<CPictureExifInfo>(&exifInfo_);
    const int32_t start = stream->Tell();
    exif_->ReadSections(stream, EXIF_READ_METADATA);
    // The stream returns to its start so that libjpeg reads the same bytes the Exif reader saw.
    stream->Seek(start, 0);
    const bool hasExif = exifInfo_.isExif;

    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    CPictureFileJpg source(stream);
    setUpErrors(reinterpret_cast<j_common_ptr>(&cinfo), errors, this);
    // The last-error text holds libjpeg's message, or is unchanged after a cancel.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_progress_mgr progress{};
    progress.progress_monitor = limitScans;
    cinfo.progress = &progress;
    cinfo.client_data = &source;
    cinfo.src = source.Source();
    // TRUE makes a stream holding only tables an error.
    jpeg_read_header(&cinfo, TRUE);

    const uint32_t options = CodecOption(IMAGE_JPG);
    if (options & JPEG_READ_GREY) cinfo.out_color_space = JCS_GRAYSCALE;
    if (options & JPEG_QUANTISE) {
        cinfo.quantize_colors = TRUE;
        // The quality setting is used as the number of colours to quantise to.
        cinfo.desired_number_of_colors = JpegQuality();
    }
    if (options & JPEG_DITHER) cinfo.dither_mode = static_cast<J_DITHER_MODE>(ditherMode_);
    if (options & JPEG_ONE_PASS) cinfo.two_pass_quantize = FALSE;
    if (options & JPEG_NO_FANCY_UPSAMPLING) cinfo.do_fancy_upsampling = FALSE;
    // Colour pictures are decoded blue first, the order of the picture's rows.
    const bool colourRows = cinfo.out_color_space == JCS_RGB && !cinfo.quantize_colors;
    if (colourRows) cinfo.out_color_space = JCS_EXT_BGR;
    // A denominator of 0 would ask libjpeg for a double-size picture: 0 means full size.
    cinfo.scale_num = 1;
    // For example, a JpegScale() of 2 gives half the width and height once
    // jpeg_calc_output_dimensions runs.
    cinfo.scale_denom = std::max<unsigned>(JpegScale(), 1);
    jpeg_calc_output_dimensions(&cinfo);

    // With Escape() at -1 only the output size and format are stored.
    if (Escape() == -1) {
        StoreSize(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
        SetFormatId(IMAGE_JPG);
        jpeg_destroy_decompress(&cinfo);
        return true;
    }

    // The picture is made before libjpeg allocates its own whole-image buffers, so that the
    // memory limit refuses an oversized file first.
    if (Create(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
               8 * cinfo.output_components, IMAGE_JPG) == nullptr) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Decompression starts only after Create has succeeded.
    jpeg_start_decompress(&cinfo);

    if (hasExif) {
        const float unit = exifInfo_.resolutionUnit;
        // The resolution is divided by the Exif unit; a non-finite result, or one outside the int
        // range, becomes 0.
        auto dpi = [unit](float resolution) {
            const double value = resolution / unit;
            return std::isfinite(value) && std::fabs(value) < 2147483647.0 ? static_cast<int>(value)
                                                                           : 0;
        };
        if (exifInfo_.xResolution != 0 && unit != 0) SetXResolution(dpi(exifInfo_.xResolution));
        if (exifInfo_.yResolution != 0 && unit != 0) SetYResolution(dpi(exifInfo_.yResolution));
    } else if (cinfo.density_unit == 0) {
        if (cinfo.X_density > 0 && cinfo.Y_density > 0)
            SetYResolution(static_cast<int>(std::min<int64_t>(static_cast<int64_t>(XResolution()) *
                                                                  cinfo.Y_density / cinfo.X_density,
                                                              INT32_MAX)));
    } else if (cinfo.density_unit == 2) {
        // Dots per centimetre are converted to dots per inch and rounded: 100 becomes 254.
        SetXResolution(static_cast<int>(std::floor(cinfo.X_density * 2.54 + 0.5)));
        SetYResolution(static_cast<int>(std::floor(cinfo.Y_density * 2.54 + 0.5)));
    } else {
        // Unit 1, or any other unit, is taken as it stands.
        SetXResolution(cinfo.X_density);
        SetYResolution(cinfo.Y_density);
    }

    if (cinfo.out_color_space == JCS_GRAYSCALE) {
        MakeGreyPalette();
    } else if (cinfo.quantize_colors) {
        // With fewer than three output components only the first colour map is passed.
        const bool single = cinfo.out_color_components < 3;
        SetPaletteFromChannels(cinfo.actual_number_of_colors, cinfo.colormap[0],
                               single ? nullptr : cinfo.colormap[1],
                               single ? nullptr : cinfo.colormap[2]);
    }

    const int height = GetHeight();
    if (colourRows) {
        // Straight into the picture's rows, bottom row last in the file.
        JSAMPROW rows[4];
        // Up to four rows are read per call. The pointers run downward, so scanline 0 fills row
        // height - 1.
        const JDIMENSION batch = std::min<JDIMENSION>(cinfo.rec_outbuf_height, 4);
        while (cinfo.output_scanline < cinfo.output_height) {
            // A cancel leaves through the same jump, so libjpeg is always destroyed; the
            // last-error text stays unchanged.
            if (Escape() != 0) std::longjmp(errors.jump, 1);
            const JDIMENSION count = std::min(batch, cinfo.output_height - cinfo.output_scanline);
            for (JDIMENSION i = 0; i < count; ++i)
                rows[i] = RowAddress(static_cast<uint32_t>(height) - 1 - cinfo.output_scanline - i);
            jpeg_read_scanlines(&cinfo, rows, count);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        return true;
    }

    // Other outputs pass through a one-row buffer from libjpeg's image pool.
    const size_t sampleBytes =
        static_cast<size_t>(cinfo.output_width) * static_cast<size_t>(cinfo.output_components);
    JSAMPARRAY sample = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                   JPOOL_IMAGE, sampleBytes, 1);
    const bool cmyk = cinfo.output_components == 4 && !cinfo.quantize_colors;
    while (cinfo.output_scanline < cinfo.output_height) {
        if (Escape() != 0) std::longjmp(errors.jump, 1);
        jpeg_read_scanlines(&cinfo, sample, 1);
        // jpeg_read_scanlines has already advanced output_scanline, so the first line lands in row
        // height - 1.
        uint8_t* row = RowAddress(static_cast<uint32_t>(height) - cinfo.output_scanline);
        const uint8_t* in = sample[0];
        // Each of the first three components is scaled by the fourth and written in reverse order,
        // so component 0 lands in the third byte: with k = 128, a value of 200 becomes 100.
        if (cmyk) {
            const size_t pixels = std::min<size_t>(GetWidth(), sampleBytes / 4);
            for (size_t x = 0; x < pixels; ++x, in += 4) {
                const int k = in[3];
                row[3 * x] = static_cast<uint8_t>(k * in[2] / 255);
                row[3 * x + 1] = static_cast<uint8_t>(k * in[1] / 255);
                row[3 * x + 2] = static_cast<uint8_t>(k * in[0] / 255);
            }
        } else {
            // The copy stops at the shorter of the sample and the row stride.
            std::memcpy(row, in, std::min<size_t>(sampleBytes, RowStride()));
        }
    }
    jpeg_finish_decompress(&cinfo);
    // Three components of another colour space come red first; rows store blue first.
    if (cinfo.output_components == 3 && !cinfo.quantize_colors) {
        for (int y = 0; y < height; ++y) {
            if (Escape() != 0) std::longjmp(errors.jump, 1);
            // Each row's red and blue bytes are swapped across the row stride.
            SwapRedBlue(RowAddress(static_cast<uint32_t>(y)), RowStride());
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool CPictureJPG::Encode(CPictureFile* stream) {
    if (CheckEncodeTarget(stream)) return false;
    // libjpeg reads one byte per grey sample: only 8-bit grey ramps go as grey.
    const bool grey = IsIndexed() && BitCount() == 8 && HasGreyPalette();
    if (IsIndexed() && !grey) {
        SetLastError("JPEG can save only RGB or GreyScale images");
        return false;
    }
    // The start is remembered for the Exif rewrite after the plain JPEG is written.
    const int32_t start = stream->Tell();

    jpeg_compress_struct cinfo;
    ErrorManager errors;
    CPictureFileJpg destination(stream);
    setUpErrors(reinterpret_cast<j_common_ptr>(&cinfo), errors, this);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    cinfo.client_data = &destination;
    cinfo.dest = destination.Destination();
    cinfo.image_width = static_cast<JDIMENSION>(GetWidth());
    cinfo.image_height = static_cast<JDIMENSION>(GetHeight());
    // Grey pictures give one sample per pixel, which is the palette index of the 8-bit ramp.
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);

    const uint32_t options = CodecOption(IMAGE_JPG);
    if (options & JPEG_ARITHMETIC) cinfo.arith_code = TRUE;
    if (options & JPEG_OPTIMISE) cinfo.optimize_coding = TRUE;
    if (options & JPEG_GREY_OUTPUT) jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    if (options & JPEG_SMOOTHING) cinfo.smoothing_factor = smoothing_;
    // Quality comes from JpegQuality(), and JPEG_FORCE_BASELINE limits the tables to baseline
    // values.
    jpeg_set_quality(&cinfo, JpegQuality(), (options & JPEG_FORCE_BASELINE) ? TRUE : FALSE);
    if (options & JPEG_PROGRESSIVE) jpeg_simple_progression(&cinfo);

    // The first component defaults to 2x2 sampling. JPEG_SAMPLING_2X1 drops the vertical factor,
    // while JPEG_SAMPLING_1X1 overrides both; the other two components are always 1x1.
    int horizontal = 2, vertical = 2;
    if (options & JPEG_SAMPLING_2X1) vertical = 1;
    if (options & JPEG_SAMPLING_1X1) horizontal = vertical = 1;
    cinfo.comp_info[0].h_samp_factor = horizontal;
    cinfo.comp_info[0].v_samp_factor = vertical;
    for (int i = 1; i < 3; ++i)
        cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;

    // The density is written in dots per inch, each value cast to 16 bits.
    cinfo.density_unit = 1;
    cinfo.X_density = static_cast<UINT16>(XResolution());
    cinfo.Y_density = static_cast<UINT16>(YResolution());
    jpeg_start_compress(&cinfo, TRUE);

    const uint32_t stride = RowStride();
    // The row buffer holds a stride plus 8 spare bytes.
    JSAMPARRAY sample = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                   JPOOL_IMAGE, stride + 8, 1);
    const int height = GetHeight();
    // Stored rows run from the bottom up, so the last row is written first; colour rows are
    // swapped to red first, while grey rows pass unchanged.
    for (int y = height - 1; y >= 0; --y) {
        std::memcpy(sample[0], RowAddress(static_cast<uint32_t>(y)), stride);
        if (!IsIndexed()) SwapRedBlue(sample[0], stride);
        jpeg_write_scanlines(&cinfo, sample, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);

    // A file that cannot be split again keeps the plain JPEG just written; once the rewrite
    // has begun, a failing write is a failed save.
    if (exif_ != nullptr && exifInfo_.isExif) {
        // Only the Exif sections are kept. The new file is then read back as image sections and
        // the whole set is rewritten from the start.
        exif_->KeepExifOnly();
        stream->Seek(start, 0);
        const bool split = exif_->ReadSections(stream, EXIF_READ_IMAGE);
        stream->Seek(start, 0);
        if (split && !exif_->WriteSections(stream)) {
            SetLastError("Output file write error --- out of disk space?");
            return false;
        }
    }
    return true;
}
