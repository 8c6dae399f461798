/*
 * Decodes a GIF file into a canvas of the logical screen's size, composing its frames on that
 * canvas up to the one requested. Decode reads the header and the global colour table, counts the
 * frames with CountFrames, then walks the blocks. Extensions set the transparency, disposal,
 * delay, comment and loop count for the frames that follow. Each image descriptor drives
 * StartImage, DecodeLzw, PutLine and DrawLine, which share the byte buffer, the bit accumulator
 * and the interlace state held in the object. The canvas starts as a palette picture and turns to
 * true colour when a frame's colours cannot be shown through its palette. SaveArea, RestoreArea
 * and ClearArea carry out each frame's disposal.
 */
#include "picture/gif.h"

#include "picture/streams.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Bytes fetched from the stream at a time. The reader can run past the image data, and
// RepositionAfterImage hands the surplus back.
constexpr size_t kReadBufferSize = 16384;
// Codes are at most 12 bits wide, so the string table has 4096 entries.
constexpr int kMaxCodes = 4096;
// Caps the prefix walk so the stack cannot overflow. One byte for a code still being defined, up
// to 4094 suffixes and the root byte make at most 4096, the stack's size.
constexpr int kStackLimit = 4094;
// The only decoding result that makes Decode fail; other negative results keep the picture as far
// as it was drawn.
constexpr int kNoMemory = -10;

// GIF stores 16-bit fields low byte first: bytes 0x40, 0x01 give 320.
int le16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}

// Palette depth for a table: 2 entries take 1 bit, 4 to 16 take 4 bits, and 32 to 256 take 8 bits.
int bitsForEntries(int entries) {
    return entries <= 2 ? 1 : entries <= 16 ? 4 : 8;
}

} // namespace

CPictureGIF::~CPictureGIF() = default;

void CPictureGIF::SetComment(const char* text) {
    if (text == nullptr) text = "";
    // Longer text is cut to fit comment_ together with its terminator.
    const size_t length = std::min<size_t>(std::strlen(text), sizeof comment_ - 1);
    std::memcpy(comment_, text, length);
    comment_[length] = '\0';
}

// ---- byte reader and LZW decoder ----

int CPictureGIF::ReadByte() {
    // Refills the buffer when it is used up and returns -1 once the stream yields nothing. The
    // stream therefore stands ahead of the byte handed out.
    if (bufferPosition_ >= bufferCount_) {
        bufferCount_ = source_->Read(buffer_.data(), 1, kReadBufferSize);
        bufferPosition_ = 0;
        if (bufferCount_ == 0) return -1;
    }
    return buffer_[bufferPosition_++];
}

// Must run before DecodeLzw for each image. Interlaced rows start at row 0 with a step of 8.
void CPictureGIF::StartImage(CPictureFile* stream, bool interlaced, int height) {
    source_ = stream;
    buffer_.resize(kReadBufferSize);
    bufferCount_ = bufferPosition_ = 0;
    interlaced_ = interlaced;
    imageHeight_ = height;
    currentRow_ = 0;
    rowStep_ = 8;
    pass_ = 0;
    blockLeft_ = 0;
    bits_ = 0;
    bitCount_ = 0;
    terminatorRead_ = false;
}

int CPictureGIF::NextCode() {
    // Bytes enter the accumulator low bits first, across sub-block boundaries, and each sub-block
    // opens with its length byte. With 9-bit codes the first code takes two bytes and leaves 7
    // bits for the next. At most 11 bits wait when a byte is added, so 32 bits suffice.
    while (bitCount_ < codeWidth_) {
        if (blockLeft_ == 0) {
            const int length = ReadByte();
            // The zero-length block (or the end of the file) ends the data like the end code.
            if (length <= 0) {
                // terminatorRead_ tells RepositionAfterImage whether the zero-length block was
                // consumed, as opposed to the file ending.
                terminatorRead_ = length == 0;
                return endCode_;
            }
            blockLeft_ = length;
        }
        const int byte = ReadByte();
        // A file that ends inside a sub-block gives -1, which ends the decoding as an error.
        if (byte < 0) return byte;
        --blockLeft_;
        bits_ |= static_cast<uint32_t>(byte) << bitCount_;
        bitCount_ += 8;
    }
    const int code = static_cast<int>(bits_ & ((1u << codeWidth_) - 1));
    bits_ >>= codeWidth_;
    bitCount_ -= codeWidth_;
    return code;
}

// Turns one image's codes into rows of lineWidth indexes and hands each full row to PutLine. A
// code past the next free entry is counted in badCodes, so the caller can resynchronise on the
// following image.
int CPictureGIF::DecodeLzw(int lineWidth, int& badCodes) {
    const int size = ReadByte();
    if (size < 0) return size;
    // For size 8 the clear code is 256, the end code 257 and the first free entry 258. Codes then
    // start 9 bits wide, with 512 as the limit for growing the width.
    if (size < 2 || size > 9) return -20;
    const int clear = 1 << size;
    endCode_ = clear + 1;
    const int firstFree = clear + 2;
    codeWidth_ = size + 1;
    int top = 1 << codeWidth_;
    int nextFree = firstFree;

    // stack holds a string last byte first. emit pops it so the bytes reach the line in order,
    // flushes each full line through PutLine and passes on any error.
    std::vector<uint8_t> line(static_cast<size_t>(lineWidth) + 1);
    std::vector<uint8_t> suffix(kMaxCodes), stack(kMaxCodes);
    std::vector<uint16_t> prefix(kMaxCodes);
    int filled = 0;
    int oldCode = -1;
    int firstChar = 0;

    auto emit = [&](int count) {
        while (count > 0) {
            line[static_cast<size_t>(filled++)] = stack[static_cast<size_t>(--count)];
            if (filled == lineWidth) {
                filled = 0;
                const int stored = PutLine(line.data(), lineWidth);
                if (stored < 0) return stored;
            }
        }
        return 0;
    };

    for (;;) {
        int code = NextCode();
        if (code < 0) return code;
        if (code == endCode_) break;
        // A clear code, or the first code of the data, resets the table and the code width.
        // Repeated clears are passed over, and a first code outside the roots is read as 0.
        if (code == clear || oldCode < 0) {
            codeWidth_ = size + 1;
            top = 1 << codeWidth_;
            nextFree = firstFree;
            while (code == clear)
                code = NextCode();
            if (code < 0) return code;
            if (code == endCode_) break;
            if (code >= nextFree) code = 0;
            oldCode = firstChar = code;
            stack[0] = static_cast<uint8_t>(code);
            const int result = emit(1);
            if (result < 0) return result;
            continue;
        }
        const int incoming = code;
        int depth = 0;
        // A code equal to nextFree is the string now being defined: the previous string plus its
        // own first byte. That byte goes on the stack first and the walk continues from oldCode.
        // Larger codes are decoded the same way but counted as bad.
        if (code >= nextFree) {
            if (code > nextFree) ++badCodes;
            stack[static_cast<size_t>(depth++)] = static_cast<uint8_t>(firstChar);
            code = oldCode;
        }
        // Follows the prefix chain down to a root, pushing each suffix. A root at or above the
        // clear code is read as 0.
        while (code >= firstFree && depth < kStackLimit) {
            stack[static_cast<size_t>(depth++)] = suffix[static_cast<size_t>(code)];
            code = prefix[static_cast<size_t>(code)];
        }
        if (code >= clear) code = 0;
        firstChar = code;
        stack[static_cast<size_t>(depth++)] = static_cast<uint8_t>(code);
        // The new entry is the previous string extended by this string's first byte. Once all 4096
        // entries are in use at 12 bits, no more are added.
        if (nextFree < top) {
            prefix[static_cast<size_t>(nextFree)] = static_cast<uint16_t>(oldCode);
            suffix[static_cast<size_t>(nextFree)] = static_cast<uint8_t>(firstChar);
            ++nextFree;
        }
        // The width grows when the next free entry reaches the limit, for example from 9 to 10
        // bits when entry 512 is next, and it stops at 12.
        if (nextFree >= top && codeWidth_ < 12) {
            top <<= 1;
            ++codeWidth_;
        }
        oldCode = incoming;
        const int result = emit(depth);
        if (result < 0) return result;
    }
    // A last row shorter than the width is still drawn.
    if (filled > 0) {
        const int stored = PutLine(line.data(), filled);
        if (stored < 0) return stored;
    }
    return 0;
}

// The canvas is stored bottom up, so row r of a frame at frameTop_ lies at canvas row
// GetHeight()-1-frameTop_-r. In a 100-row canvas, row 0 of a frame at top 10 is canvas row 89.
int CPictureGIF::PutLine(uint8_t* line, int length) {
    const int canvasRow = GetHeight() - 1 - frameTop_;
    if (!interlaced_) {
        // Surplus rows of a non-interlaced image give -1. That ends the decoding without counting
        // as the memory failure.
        if (currentRow_ >= imageHeight_) return -1;
        if (!DrawLine(canvasRow - currentRow_, line, length)) return kNoMemory;
        ++currentRow_;
        return 0;
    }
    if (currentRow_ < imageHeight_ && !DrawLine(canvasRow - currentRow_, line, length))
        return kNoMemory;
    // The step is 8 in the first two passes, then 4, then 2, and rows arriving after the fourth
    // pass are dropped. For height 3, row 0 is drawn; rows 8 and 4 fall below the picture, so pass
    // 2 draws row 2 and pass 3 draws row 1.
    currentRow_ += rowStep_;
    // Passes start at rows 0, 4, 2 and 1; a pass whose start lies below the picture is skipped.
    while (currentRow_ >= imageHeight_ && pass_ < 3) {
        ++pass_;
        if (pass_ > 1) rowStep_ /= 2;
        currentRow_ = rowStep_ / 2;
    }
    return 0;
}

bool CPictureGIF::DrawLine(int row, const uint8_t* line, int length) {
    // Rows outside the canvas count as success. Each row is cut at the canvas's right edge.
    if (row < 0 || row >= GetHeight()) return true;
    const int count = std::min(length, GetWidth() - frameLeft_);
    // A frame that draws the canvas's see-through index as a colour of its own turns the
    // canvas to true colour on the first such pixel; the pixels drawn before it keep their
    // colours through the conversion.
    if (watchedIndex_ >= 0 && BitCount() != 24 &&
        std::memchr(line, watchedIndex_, static_cast<size_t>(count)) != nullptr &&
        !CanvasToTrueColour())
        return false;
    uint8_t* pixels = RowAddress(static_cast<uint32_t>(row));
    // frameSkipIndex_ is -1 when every index is to be drawn, and since indexes run from 0 to 255
    // it then never matches.
    const int skip = frameSkipIndex_;
    // On a true-colour canvas each index is looked up in the frame's colours. Drawn pixels become
    // fully opaque wherever there is an alpha plane.
    if (BitCount() == 24) {
        uint8_t* out = pixels + 3 * static_cast<size_t>(frameLeft_);
        uint8_t* alpha = HasAlphaPlane() ? AlphaPointerAt(frameLeft_, row) : nullptr;
        for (int i = 0; i < count; ++i, out += 3) {
            if (line[i] == skip) continue;
            const PictureColour& c = frameColours_[line[i]];
            out[0] = c.rgbBlue;
            out[1] = c.rgbGreen;
            out[2] = c.rgbRed;
            if (alpha != nullptr) alpha[i] = 255;
        }
    } else if (BitCount() == 8 && skip < 0) {
        std::memcpy(pixels + frameLeft_, line, static_cast<size_t>(count));
    } else {
        for (int i = 0; i < count; ++i)
            if (line[i] != skip) SetIndexAtUnchecked(frameLeft_ + i, row, line[i]);
    }
    return true;
}

// ---- blocks ----

bool CPictureGIF::DecodeExtension(CPictureFile* stream) {
    // Reads the label after the '!' introducer and the first block of the labels it knows. It then
    // skips the remaining sub-blocks up to the zero-length terminator, returning false if the file
    // ends first or a block is short.
    const int function = stream->GetChar();
    if (function < 0) return false;
    bool goOn = true;
    // Graphic control is a 4-byte block: flags, a 16-bit delay and a transparent index. Bit 0 of
    // the flags enables the index and bits 2 to 4 give the disposal, so flags 0x09 mean disposal 2
    // with transparency.
    if (function == 0xF9) {
        const int size = stream->GetChar();
        uint8_t block[4];
        goOn = size == 4 && stream->Read(block, 1, 4) == 4;
        if (goOn) {
            transparent_ = (block[0] & 1) ? block[3] : -1;
            disposal_ = static_cast<uint8_t>((block[0] >> 2) & 7);
            SetFrameDelay(static_cast<uint32_t>(le16(block + 1)));
            SetDisposal(disposal_);
        }
    } else if (function == 0xFE) {
        // For a comment, only the first sub-block is kept, terminated where the read stopped.
        const int length = stream->GetChar();
        goOn = length >= 0;
        if (goOn) {
            const size_t read = stream->Read(comment_, 1, static_cast<size_t>(length));
            comment_[read] = '\0';
            goOn = read == static_cast<size_t>(length);
        }
    } else if (function == 0xFF) {
        // For an application block, a first sub-block after the 11-byte identifier that is longer
        // than 2 bytes gives the loop count from its bytes 1 and 2.
        uint8_t identifier[11];
        goOn = stream->GetChar() == 11 && stream->Read(identifier, 1, 11) == 11;
        if (goOn) {
            const int length = stream->GetChar();
            uint8_t data[255];
            goOn = length >= 0 && stream->Read(data, 1, static_cast<size_t>(length)) ==
                                      static_cast<size_t>(length);
            if (goOn && length > 2) loopCount_ = le16(data + 1);
            // An empty sub-block already was the terminator.
            if (length == 0) return goOn;
        }
    }
    // Unknown labels come straight here, and the known ones arrive after their first block.
    while (goOn) {
        const int length = stream->GetChar();
        // A zero length ends the extension as a success; the end of the file ends it as a failure.
        if (length <= 0) return length == 0;
        uint8_t skipped[255];
        goOn = stream->Read(skipped, 1, static_cast<size_t>(length)) == static_cast<size_t>(length);
    }
    return goOn;
}

// Reads the nine bytes after the ',' separator: left, top, width and height, each low byte first,
// then the flags.
bool CPictureGIF::ReadDescriptor(CPictureFile* stream, ImageDescriptor& descriptor) {
    uint8_t d[9];
    if (stream->Read(d, 1, 9) != 9) return false;
    descriptor = {le16(d), le16(d + 2), le16(d + 4), le16(d + 6), d[8]};
    return true;
}

// A frame must lie wholly inside the screen. On a 100 by 50 screen, a frame at left 90 with width
// 20 reaches 110 and is refused.
bool CPictureGIF::Fits(const ImageDescriptor& descriptor) {
    if (screenWidth_ == 0 && screenHeight_ == 0) {
        screenWidth_ = descriptor.width;
        screenHeight_ = descriptor.height;
    }
    return descriptor.left + descriptor.width <= screenWidth_ &&
           descriptor.top + descriptor.height <= screenHeight_;
}

// After bad codes the data is not trusted, and the next image separator is searched for from
// dataStart instead.
void CPictureGIF::RepositionAfterImage(CPictureFile* stream, int32_t dataStart, int badCodes) {
    if (badCodes > 0) {
        SkipToNextImage(stream, dataStart);
        return;
    }
    // The decoder may stop at the end code before the data's last sub-blocks; they are passed
    // over so that the stream lies after the image's zero-length block.
    if (!terminatorRead_) {
        bool more = true;
        for (; more && blockLeft_ > 0; --blockLeft_)
            more = ReadByte() >= 0;
        while (more) {
            int length = ReadByte();
            if (length <= 0) break;
            for (; more && length > 0; --length)
                more = ReadByte() >= 0;
        }
    }
    // ReadByte read ahead into its buffer, so the stream is moved back by the unread part; whence
    // 1 is the current position.
    const int64_t unread = static_cast<int64_t>(bufferCount_) - bufferPosition_;
    if (unread > 0) stream->Seek(-static_cast<int32_t>(unread), 1);
}
// Looks for a ',' directly after a zero byte, the end of a sub-block sequence, and leaves the
// stream on the ','. Returns that position, or -1 if the file ends first.
int32_t CPictureGIF::SkipToNextImage(CPictureFile* stream, int32_t position) {
    if (!stream->Seek(position, 0)) return -1;
    int previous = -1;
    for (;;) {
        const int byte = stream->GetChar();
        if (byte < 0) return -1;
        if (byte == ',' && previous == 0) {
            stream->Seek(-1, 1);
            return stream->Tell();
        }
        previous = byte;
    }
}

// Counts the images that fit the screen from here to the trailer or the end of the file, then goes
// back to the starting position. A zero screen size that Fits takes from the first image is kept.
int CPictureGIF::CountFrames(CPictureFile* stream) {
    const int32_t start = stream->Tell();
    // Extensions read while counting must not leak into the frames decoded afterwards.
    const int savedTransparent = transparent_;
    const uint8_t savedDisposal = disposal_;
    const int savedLoops = loopCount_;
    int count = 0;
    // An introducer only counts right after a zero byte or at the start. Bytes of frames that do
    // not fit, and stray data, are stepped over one at a time until a zero byte re-arms the scan.
    bool armed = true;
    for (int byte = stream->GetChar(); byte >= 0; byte = stream->GetChar()) {
        if (!armed || (byte != '!' && byte != ',' && byte != ';')) {
            armed = byte == 0;
            continue;
        }
        if (byte == ';') break;
        if (byte == '!') {
            if (!DecodeExtension(stream)) break;
            continue;
        }
        ImageDescriptor d;
        if (!ReadDescriptor(stream, d)) break;
        if (!Fits(d)) {
            armed = false;
            continue;
        }
        ++count;
        if (d.flags & 0x80) {
            // A local table of 2<<n entries takes 3 bytes per entry: n = 7 gives 768 bytes.
            const int32_t tableBytes = 3 * (2 << (d.flags & 7));
            if (!stream->Seek(tableBytes, 1)) break;
        }
        // Counting needs only where the image data ends: its sub-blocks are passed over
        // undecoded, the code size byte first.
        StartImage(stream, false, 0);
        // StartImage clears blockLeft_ and terminatorRead_. RepositionAfterImage therefore drains
        // every sub-block after the code-size byte and seeks back over the read-ahead.
        if (ReadByte() < 0) break;
        RepositionAfterImage(stream, 0, 0);
    }
    stream->Seek(start, 0);
    transparent_ = savedTransparent;
    disposal_ = savedDisposal;
    loopCount_ = savedLoops;
    return count;
}

// Answers a size-only query with the screen size and the GIF format.
bool CPictureGIF::AnswerScreenSize() {
    StoreSize(screenWidth_, screenHeight_);
    SetFormatId(IMAGE_GIF);
    return true;
}

bool CPictureGIF::ScreenFitsLimit() {
    // Every composing canvas holds at least a byte a pixel once it is true colour or gets a
    // plane, so a larger screen is refused before anything is allocated for it.
    const uint64_t area =
        static_cast<uint64_t>(screenWidth_) * static_cast<uint64_t>(screenHeight_);
    // The product is formed in 64 bits, so even 65535 by 65535 cannot overflow before the
    // comparison.
    if (area <= kMaxPixelBytes) return true;
    SetLastError("PICTURE_MAX_MEMORY exceeded");
    return false;
}

// ---- composing ----

void CPictureGIF::SetFrameColours(const uint8_t* table, int entries) {
    // Indexes past the table show what the palette padding gives a palette canvas.
    const uint8_t padding = transparent_ >= 0 ? 255 : 0;
    for (int i = 0; i < 256; ++i) {
        PictureColour& c = frameColours_[i];
        if (table != nullptr && i < entries) {
            c = {table[3 * i + 2], table[3 * i + 1], table[3 * i], 0};
        } else {
            c = {padding, padding, padding, 0};
        }
    }
}

// The canvas is 24 bits for a mosaic, otherwise the depth the first frame's table needs. That
// table is recorded for UsesCanvasTable.
bool CPictureGIF::StartCanvas(const uint8_t* table, int entries, bool trueColour) {
    if (!ScreenFitsLimit()) return false;
    const int bits = trueColour ? 24 : bitsForEntries(entries);
    if (Create(screenWidth_, screenHeight_, bits, IMAGE_GIF) == nullptr) return false;
    canvasHasTable_ = table != nullptr;
    canvasEntries_ = entries;
    if (table != nullptr) std::memcpy(canvasTable_, table, 3 * static_cast<size_t>(entries));
    if (trueColour) {
        SetTransparentIndex(-1);
        return true;
    }
    SetTransparentIndex(transparent_);
    if (table != nullptr) {
        SetPaletteFromTriples(table, entries);
        if (IsTransparent())
            for (uint32_t i = static_cast<uint32_t>(entries); i < ColoursUsed(); ++i)
                SetPaletteEntry(static_cast<uint8_t>(i), 255, 255, 255, 0);
    }
    canvasTransparent_ = TransparentIndex();
    // The background is the transparent index, or 0 when there is none. Its colour serves
    // ClearArea once the canvas is true colour.
    canvasFillIndex_ = static_cast<uint8_t>(std::max(transparent_, 0));
    canvasFillColour_ = PaletteEntry(canvasFillIndex_);
    // The canvas is created zero-filled: only another background index needs a pass over it.
    if (canvasFillIndex_ != 0) Clear(canvasFillIndex_);
    return true;
}

// A frame's indexes can go straight onto the canvas when the frame has no table, or when its table
// is a leading part of the canvas's table. A 16-entry table equal to the first 16 of 256 entries
// qualifies.
bool CPictureGIF::UsesCanvasTable(const uint8_t* table, int entries) const {
    if (table == nullptr) return true;
    return canvasHasTable_ && entries <= canvasEntries_ &&
           std::memcmp(table, canvasTable_, 3 * static_cast<size_t>(entries)) == 0;
}

bool CPictureGIF::CanvasToTrueColour() {
    // Rebuilds the palette canvas as a 24-bit picture with the same info, then moves it into this
    // one. A failure of either allocation is reported.
    CPicture converted;
    converted.CopyInfo(*this);
    if (converted.Create(GetWidth(), GetHeight(), 24, IMAGE_GIF) == nullptr) {
        SetLastError(converted.LastError());
        return false;
    }
    // What read as see-through through the canvas's index stays so through an alpha plane.
    const int transparent = TransparentIndex();
    if (transparent >= 0 && !converted.CreateAlphaPlane()) {
        SetLastError(converted.LastError());
        return false;
    }
    converted.SetTransparentIndex(-1);
    const PictureColour* palette = PaletteEntries();
    const uint32_t colours = ColoursUsed();
    for (int y = 0; y < GetHeight(); ++y) {
        uint8_t* out = converted.RowAddress(static_cast<uint32_t>(y));
        uint8_t* alpha = converted.AlphaPointerAt(0, y);
        for (int x = 0; x < GetWidth(); ++x, out += 3) {
            const uint8_t index = IndexAtUnchecked(x, y);
            // Indexes beyond the palette become black, and pixels of the see-through index get
            // alpha 0.
            const PictureColour c = index < colours ? palette[index] : PictureColour{};
            out[0] = c.rgbBlue;
            out[1] = c.rgbGreen;
            out[2] = c.rgbRed;
            if (alpha != nullptr && index == transparent) alpha[x] = 0;
        }
    }
    return Transfer(converted, false);
}

// Saves what a disposal-3 frame covers. The byte range rounds outward for packed pixels: at 4
// bits, left 3 and width 2 give bytes 1 to 2, which hold pixels 2 to 5. Rows are stored top first,
// each followed by its alpha bytes, so the canvas must keep its depth and planes until RestoreArea
// reads them back.
void CPictureGIF::SaveArea(const ImageDescriptor& d) {
    const size_t first = static_cast<size_t>(d.left) * BitCount() / 8;
    const size_t end = (static_cast<size_t>(d.left + d.width) * BitCount() + 7) / 8;
    const bool alpha = HasAlphaPlane();
    savedArea_.clear();
    savedArea_.reserve((end - first + (alpha ? static_cast<size_t>(d.width) : 0)) *
                       static_cast<size_t>(d.height));
    for (int y = d.top; y < d.top + d.height; ++y) {
        const int row = GetHeight() - 1 - y;
        const uint8_t* pixels = RowAddress(static_cast<uint32_t>(row));
        savedArea_.insert(savedArea_.end(), pixels + first, pixels + end);
        if (alpha) {
            const uint8_t* plane = AlphaPointerAt(d.left, row);
            savedArea_.insert(savedArea_.end(), plane, plane + d.width);
        }
    }
}

void CPictureGIF::RestoreArea(const ImageDescriptor& d) {
    const size_t first = static_cast<size_t>(d.left) * BitCount() / 8;
    const size_t end = (static_cast<size_t>(d.left + d.width) * BitCount() + 7) / 8;
    const bool alpha = HasAlphaPlane();
    const uint8_t* from = savedArea_.data();
    for (int y = d.top; y < d.top + d.height; ++y) {
        const int row = GetHeight() - 1 - y;
        std::memcpy(RowAddress(static_cast<uint32_t>(row)) + first, from, end - first);
        from += end - first;
        if (alpha) {
            std::memcpy(AlphaPointerAt(d.left, row), from, static_cast<size_t>(d.width));
            from += d.width;
        }
    }
    // Emptying the buffer ties each save to a single restore.
    savedArea_.clear();
}

// Disposal 2 returns the frame's area to the background. A palette canvas gets the fill index; a
// true-colour canvas gets the fill colour with alpha 0.
void CPictureGIF::ClearArea(const ImageDescriptor& d) {
    for (int y = d.top; y < d.top + d.height; ++y) {
        const int row = GetHeight() - 1 - y;
        if (BitCount() != 24) {
            for (int x = d.left; x < d.left + d.width; ++x)
                SetIndexAtUnchecked(x, row, canvasFillIndex_);
            continue;
        }
        uint8_t* out = RowAddress(static_cast<uint32_t>(row)) + 3 * static_cast<size_t>(d.left);
        for (int x = 0; x < d.width; ++x, out += 3) {
            out[0] = canvasFillColour_.rgbBlue;
            out[1] = canvasFillColour_.rgbGreen;
            out[2] = canvasFillColour_.rgbRed;
        }
        if (HasAlphaPlane())
            std::memset(AlphaPointerAt(d.left, row), 0, static_cast<size_t>(d.width));
    }
}

bool CPictureGIF::Decode(CPictureFile* stream) {
    if (stream == nullptr) return false;
    uint8_t header[13];
    if (stream->Read(header, 1, sizeof header) != sizeof header ||
        std::memcmp(header, "GIF8", 4) != 0)
        return false;
    // The 13-byte header holds the signature, then the screen width and height at bytes 6 and 8.
    // Byte 10 holds the flags: bit 7 marks a global table of 2<<n entries, n being the low three
    // bits, so n = 7 gives 256 entries.
    screenWidth_ = le16(header + 6);
    screenHeight_ = le16(header + 8);
    // A screen of no size takes the first image's size, so the size-only answer reads on to it:
    // the size answered is the size a full read creates.
    const bool sizeOnly = Escape() == -1;
    const bool screenFromImage = screenWidth_ == 0 && screenHeight_ == 0;
    if (sizeOnly && !screenFromImage) return AnswerScreenSize();
    if (!ScreenFitsLimit()) return false;
    const int globalEntries = 2 << (header[10] & 7);
    uint8_t globalTable[256 * 3] = {};
    const bool hasGlobal = (header[10] & 0x80) != 0;
    // trueColourSigns counts hints that the file is a mosaic of tiles. Having no global table is
    // one hint, and a first image smaller than the screen both ways, or shaped like our first
    // tile, is another. Two hints make a mosaic, and a file with a single frame never is one.
    int trueColourSigns = 0;
    if (hasGlobal) {
        if (stream->Read(globalTable, 3, static_cast<size_t>(globalEntries)) !=
            static_cast<size_t>(globalEntries))
            return false;
    } else {
        ++trueColourSigns;
    }

    int frames = 0;
    int frameNumber = 0;
    if (!sizeOnly) {
        frames = CountFrames(stream);
        SetFrameCount(frames);
        frameNumber = FrameNumber();
        // The requested frame must be among the frames that fit.
        if (frameNumber < 0 || frameNumber >= frames) return false;
    }
    if (frames == 1) trueColourSigns = 0;

    bool mosaic = false;
    int imageNumber = 0;
    bool armed = true;
    // The walk follows the same introducer rule as CountFrames, so imageNumber numbers the same
    // fitting frames that were counted.
    for (int byte = stream->GetChar(); byte >= 0; byte = stream->GetChar()) {
        if (!armed || (byte != '!' && byte != ',' && byte != ';')) {
            armed = byte == 0;
            continue;
        }
        // A positive escape stops the reading as a failure.
        if (Escape() > 0) return false;
        if (byte == ';') break;
        if (byte == '!') {
            if (!DecodeExtension(stream)) break;
            continue;
        }
        ImageDescriptor d;
        if (!ReadDescriptor(stream, d)) break;
        const bool fits = Fits(d);
        if (sizeOnly) return AnswerScreenSize();
        if (!fits) {
            armed = false;
            continue;
        }
        // A tiled file's first tile is smaller than the screen both ways; our own mosaic of a
        // picture one band high or one tile wide is smaller one way only, so its first tile is
        // known by its place and size.
        const bool ourFirstTile = d.left == 0 && d.top == 0 &&
                                  d.width == std::min(kMosaicTileWidth, screenWidth_) &&
                                  d.height == std::min(kMosaicTileHeight, screenHeight_);
        if (imageNumber == 0 &&
            ((d.width != screenWidth_ && d.height != screenHeight_) || ourFirstTile))
            ++trueColourSigns;
        mosaic = trueColourSigns > 1;

        uint8_t localTable[256 * 3];
        const bool hasLocal = (d.flags & 0x80) != 0;
        const int entries = hasLocal ? 2 << (d.flags & 7) : globalEntries;
        if (hasLocal && stream->Read(localTable, 3, static_cast<size_t>(entries)) !=
                            static_cast<size_t>(entries))
            break;
        const uint8_t* table = hasLocal ? localTable : hasGlobal ? globalTable : nullptr;
        // An empty frame has no picture of its own and ends the reading as a failure.
        if (d.width == 0 || d.height == 0) {
            SetLastError("CPicture::Create : width and height must be greater than zero");
            return false;
        }

        // A mosaic is read whole: every tile lands on the true-colour canvas as it is.
        if (mosaic) frameNumber = frames - 1;
        if (imageNumber == 0) {
            if (!StartCanvas(table, entries, mosaic)) return false;
        }
        // A frame with another see-through index may draw the canvas's one as a colour.
        watchedIndex_ = !mosaic && canvasTransparent_ >= 0 && transparent_ != canvasTransparent_
                            ? canvasTransparent_
                            : -1;
        // Mosaic tiles are neither disposed of nor see-through, so each one covers its whole area.
        const uint8_t disposal = mosaic ? 0 : disposal_;
        const bool last = imageNumber == frameNumber;
        // The canvas's palette cannot show this frame's colours: the frames from here on
        // compose in true colour. So does a frame that may need it and keeps what it covers,
        // since the kept area must be in the canvas's form.
        if (imageNumber > 0 && BitCount() != 24 &&
            (!UsesCanvasTable(table, entries) || (watchedIndex_ >= 0 && disposal == 3)) &&
            !CanvasToTrueColour())
            return false;
        SetFrameColours(table, entries);
        frameLeft_ = d.left;
        frameTop_ = d.top;
        frameSkipIndex_ = mosaic ? -1 : transparent_;
        // The area is saved only when a later frame will be drawn over the restored canvas.
        if (disposal == 3 && !last) SaveArea(d);

        // dataStart lets RepositionAfterImage search onward from here when codes were bad.
        const int32_t dataStart = stream->Tell();
        StartImage(stream, (d.flags & 0x40) != 0, d.height);
        int badCodes = 0;
        // Only a memory failure or an escape fails the file; broken or truncated data keeps the
        // rows already drawn.
        if (DecodeLzw(d.width, badCodes) == kNoMemory || Escape() != 0) return false;
        RepositionAfterImage(stream, dataStart, badCodes);

        // When all frames are wanted, a copy of the composed canvas is stored after each frame,
        // with the list sized at the first frame.
        if (AllFrames() && !mosaic) {
            if (imageNumber == 0 && !ResetFrames(frames)) return false;
            auto kept = std::make_unique<CPictureGIF>();
            kept->Copy(*this, true, true, true);
            if (!kept->IsValid()) {
                SetLastError(kept->LastError());
                return false;
            }
            kept->SetAllFrames(false);
            SetFrame(imageNumber, std::move(kept));
        }
        // The requested frame ends the walk before its disposal can change the canvas.
        if (last) break;
        if (disposal == 2) {
            ClearArea(d);
        } else if (disposal == 3) {
            RestoreArea(d);
        }
        ++imageNumber;
    }
    // Reached in size-only mode only when no descriptor came, so the answered size is still zero.
    if (sizeOnly) return AnswerScreenSize();

    if (mosaic && IsValid()) {
        // For a mosaic, the see-through colour of the last tile's colours is kept as the picture's
        // transparent colour.
        if (transparent_ >= 0) {
            SetTransparentColour(frameColours_[transparent_]);
            SetTransparentIndex(0);
        }
        SetFrameCount(frames);
    }
    // A file whose frames were never reached has nothing to show.
    return IsValid();
}
