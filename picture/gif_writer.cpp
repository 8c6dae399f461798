// Writing GIF files: the blocks, the true-colour mosaic and the two code writers.
#include "picture/gif.h"

#include "picture/streams.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kHashSize = 5003;
constexpr int kHashShift = 4;
constexpr int kMaxCode = 4095;
constexpr int kPacketSize = 254;
constexpr int kRunLengthPacketSize = 255;

constexpr const char* kWriteError = "Write Error in GIF file";

// What the codec option of the GIF format selects.
uint32_t rgbKey(PictureColour c) {
    return c.rgbRed | (c.rgbGreen << 8) | (static_cast<uint32_t>(c.rgbBlue) << 16);
}

enum GifCoder : uint32_t { CODER_LZW = 0, CODER_PLAIN = 1, CODER_RUN_LENGTH = 2 };

} // namespace

// Writes the value as two bytes, low byte first, and reports false as soon as either byte fails to
// go out.
bool CPictureGIF::PutWord(CPictureFile* stream, int value) {
    return stream->PutChar(static_cast<uint8_t>(value)) &&
           stream->PutChar(static_cast<uint8_t>(value >> 8));
}

bool CPictureGIF::EncodeHeader(CPictureFile* stream) {
    bool ok = stream->Write("GIF89a", 1, 6) == 6 && PutWord(stream, GetWidth()) &&
              PutWord(stream, GetHeight());
    // For a palette picture the flags byte sets the table-present bit and puts bits - 1 into both
    // the resolution field and the table-size field; with 8 bits that gives 0x80 | 0x70 | 7 =
    // 0xF7.
    const int bits = BitCount();
    const uint8_t flags =
        IsIndexed() ? static_cast<uint8_t>(0x80 | ((bits - 1) << 5) | (bits - 1)) : uint8_t{0x11};
    // The two zero bytes are the background index and the aspect byte.
    ok = ok && stream->PutChar(flags) && stream->PutChar(0) && stream->PutChar(0);
    for (uint32_t i = 0; ok && i < ColoursUsed(); ++i) {
        const PictureColour c = PaletteEntry(static_cast<uint8_t>(i));
        const uint8_t rgb[3] = {c.rgbRed, c.rgbGreen, c.rgbBlue};
        ok = stream->Write(rgb, 1, 3) == 3;
    }
    return ok;
}

bool CPictureGIF::EncodeControl(CPictureFile* stream) {
    // Bit 0 tells decoders that the index byte below is see-through, and the disposal method takes
    // bits 2 to 4; when there is no see-through index, -1 is written as a byte but bit 0 stays
    // clear.
    const uint8_t flags =
        static_cast<uint8_t>((TransparentIndex() != -1 ? 1 : 0) | ((Disposal() & 7) << 2));
    const uint8_t head[4] = {0x21, 0xF9, 4, flags};
    return stream->Write(head, 1, 4) == 4 && PutWord(stream, static_cast<int>(FrameDelay())) &&
           stream->PutChar(static_cast<uint8_t>(TransparentIndex())) && stream->PutChar(0);
}

bool CPictureGIF::EncodeComment(CPictureFile* stream) {
    // SetComment keeps at most 255 characters, so the length fits the single sub-block length
    // byte, and an empty comment writes no block at all.
    const size_t length = std::strlen(comment_);
    if (length == 0) return true;
    const uint8_t head[3] = {0x21, 0xFE, static_cast<uint8_t>(length)};
    return stream->Write(head, 1, 3) == 3 && stream->Write(comment_, 1, length) == length &&
           stream->PutChar(0);
}

bool CPictureGIF::EncodeLoops(CPictureFile* stream) {
    const uint8_t head[3] = {0x21, 0xFF, 11};
    // The sub-block holds 3 bytes: the sub-block id 1, then the loop count as a little-endian
    // word.
    const uint8_t sub[2] = {3, 1};
    return stream->Write(head, 1, 3) == 3 && stream->Write("NETSCAPE2.0", 1, 11) == 11 &&
           stream->Write(sub, 1, 2) == 2 && PutWord(stream, loopCount_) && stream->PutChar(0);
}

bool CPictureGIF::EncodeImage(CPictureFile* stream, bool localTable) {
    const int bits = BitCount();
    // Writes the ',' separator, the frame's offset and size, and a flags byte that announces a
    // local table of 2^bits entries only when localTable is set.
    bool ok = stream->PutChar(',') && PutWord(stream, GetInfo().xOffset) &&
              PutWord(stream, GetInfo().yOffset) && PutWord(stream, GetWidth()) &&
              PutWord(stream, GetHeight()) &&
              stream->PutChar(localTable ? static_cast<uint8_t>(0x80 | (bits - 1)) : 0);
    for (uint32_t i = 0; ok && localTable && i < ColoursUsed(); ++i) {
        const PictureColour c = PaletteEntry(static_cast<uint8_t>(i));
        const uint8_t rgb[3] = {c.rgbRed, c.rgbGreen, c.rgbBlue};
        ok = stream->Write(rgb, 1, 3) == 3;
    }
    // GIF needs a minimum code size of at least 2, so 1-bit pictures also start at 2; each coder
    // gets codeSize + 1 as its first code width, e.g. 9 bits for an 8-bit picture.
    const int codeSize = std::max(bits, 2);
    ok = ok && stream->PutChar(static_cast<uint8_t>(codeSize));
    if (!ok) return false;
    pixelX_ = pixelY_ = 0;
    pixelsLeft_ = static_cast<long>(GetWidth()) * GetHeight();
    switch (CodecOption(IMAGE_GIF)) {
    case CODER_PLAIN:
        EncodePlainCodes(codeSize + 1, stream);
        break;
    case CODER_RUN_LENGTH:
        EncodeRunLength(codeSize + 1, stream);
        break;
    default:
        EncodeLzw(codeSize + 1, stream);
        break;
    }
    // The zero byte closes the data sub-blocks that the coder wrote.
    return stream->PutChar(0);
}

int CPictureGIF::NextPixel() {
    // Hands out width × height indices in file order and then -1, which is how every coder knows
    // the picture has ended.
    if (pixelsLeft_ <= 0) return -1;
    --pixelsLeft_;
    // Rows are stored bottom-up, so file row pixelY_ is read from stored row height - 1 - pixelY_.
    const int index = IndexAtUnchecked(pixelX_, GetHeight() - 1 - pixelY_);
    if (++pixelX_ == GetWidth()) {
        pixelX_ = 0;
        ++pixelY_;
    }
    return index;
}

// ---- bit packing ----

void CPictureGIF::WriteBlock() {
    // An empty block is never written, because a zero length byte would end the image data early.
    if (blockFill_ == 0) return;
    output_->PutChar(static_cast<uint8_t>(blockFill_));
    output_->Write(block_, 1, static_cast<size_t>(blockFill_));
    blockFill_ = 0;
}

void CPictureGIF::PutCode(int code) {
    // Codes are packed least-significant bit first at the current width, and each full byte moves
    // into block_; a block goes out as soon as it holds packetSize_ bytes.
    accumulator_ |= static_cast<uint32_t>(code) << accumulatedBits_;
    accumulatedBits_ += outWidth_;
    while (accumulatedBits_ >= 8) {
        block_[blockFill_++] = static_cast<uint8_t>(accumulator_);
        if (blockFill_ >= packetSize_) WriteBlock();
        accumulator_ >>= 8;
        accumulatedBits_ -= 8;
    }
}

void CPictureGIF::FinishCodes() {
    // Any leftover bits, fewer than 8, are padded with zeros into one last byte.
    if (accumulatedBits_ > 0) {
        block_[blockFill_++] = static_cast<uint8_t>(accumulator_);
        if (blockFill_ >= packetSize_) WriteBlock();
    }
    accumulator_ = 0;
    accumulatedBits_ = 0;
    WriteBlock();
    output_->Flush();
    // Write failures are not returned; they land in LastError, which the Encode entries check.
    if (output_->HasError()) SetLastError(kWriteError);
}

// ---- coders ----

void CPictureGIF::EncodeLzw(int initialWidth, CPictureFile* stream) {
    output_ = stream;
    packetSize_ = kPacketSize;
    accumulator_ = 0;
    accumulatedBits_ = 0;
    blockFill_ = 0;
    outWidth_ = initialWidth;
    outMaxCode_ = (1 << outWidth_) - 1;
    // Clear is 2^(initialWidth - 1) and end is one more, e.g. 256 and 257 for 9-bit codes, so the
    // first free table code is 258.
    const int clear = 1 << (initialWidth - 1);
    const int end = clear + 1;
    int nextFree = clear + 2;
    bool clearPending = false;
    std::vector<int32_t> hashes(kHashSize, -1);
    std::vector<uint16_t> codes(kHashSize, 0);

    // After each code the width follows the table, or returns to the start after a clear.
    auto put = [&](int code) {
        PutCode(code);
        // A width grows once nextFree passes the largest code that fits; at 12 bits the limit
        // becomes 4096, which nextFree never passes, so the width stops there.
        if (nextFree > outMaxCode_ || clearPending) {
            if (clearPending) {
                outWidth_ = initialWidth;
                clearPending = false;
            } else {
                ++outWidth_;
            }
            outMaxCode_ = outWidth_ >= 12 ? kMaxCode + 1 : (1 << outWidth_) - 1;
        }
    };

    put(clear);
    int prefix = NextPixel();
    if (prefix >= 0) {
        for (int pixel = NextPixel(); pixel >= 0; pixel = NextPixel()) {
            // The key packs pixel and prefix into a single value (prefix uses the low 12 bits),
            // and the probe index pixel<<4 ^ prefix is always below 4096, inside the 5003-slot
            // table.
            const int32_t key = (pixel << 12) + prefix;
            int index = (pixel << kHashShift) ^ prefix;
            bool found = hashes[static_cast<size_t>(index)] == key;
            if (!found && hashes[static_cast<size_t>(index)] >= 0) {
                // On a collision, probing walks backwards by a fixed step of 5003 - index,
                // wrapping at zero; an empty slot (-1) ends the search as a miss.
                const int step = index == 0 ? 1 : kHashSize - index;
                do {
                    index -= step;
                    if (index < 0) index += kHashSize;
                    found = hashes[static_cast<size_t>(index)] == key;
                } while (!found && hashes[static_cast<size_t>(index)] >= 0);
            }
            if (found) {
                prefix = codes[static_cast<size_t>(index)];
                continue;
            }
            // A miss writes the longest known string and starts a new one with this pixel; the
            // string plus pixel becomes the next code while the table still has room.
            put(prefix);
            prefix = pixel;
            if (nextFree <= kMaxCode) {
                codes[static_cast<size_t>(index)] = static_cast<uint16_t>(nextFree++);
                hashes[static_cast<size_t>(index)] = key;
            } else {
                // When all codes up to 4095 are used, the table is emptied and a clear is sent;
                // clearPending makes put drop back to the first width right after that clear is
                // written.
                std::fill(hashes.begin(), hashes.end(), -1);
                nextFree = clear + 2;
                clearPending = true;
                put(clear);
            }
        }
        // The last pending string still has to go out before the end code.
        put(prefix);
    }
    put(end);
    FinishCodes();
}

void CPictureGIF::EncodePlainCodes(int initialWidth, CPictureFile* stream) {
    output_ = stream;
    packetSize_ = kPacketSize;
    accumulator_ = 0;
    accumulatedBits_ = 0;
    blockFill_ = 0;
    outWidth_ = initialWidth;
    outMaxCode_ = (1 << outWidth_) - 1;
    const int clear = 1 << (initialWidth - 1);
    int nextFree = clear + 2;
    auto grow = [&] {
        if (nextFree > outMaxCode_ && outWidth_ < 12) {
            ++outWidth_;
            outMaxCode_ = outWidth_ >= 12 ? kMaxCode + 1 : (1 << outWidth_) - 1;
        }
    };
    PutCode(clear);
    // Each pixel goes out as its own literal code; nextFree still counts one table entry per code,
    // so the width grows at the same points as the decoder's table does.
    for (int pixel = NextPixel(); pixel >= 0; pixel = NextPixel()) {
        PutCode(pixel);
        grow();
        // Once the counted entries pass 4095, a clear resets both the count and the width, so the
        // codes never outgrow 12 bits.
        if (++nextFree > kMaxCode) {
            PutCode(clear);
            nextFree = clear + 2;
            outWidth_ = initialWidth;
            outMaxCode_ = (1 << outWidth_) - 1;
        }
    }
    PutCode(clear + 1);
    FinishCodes();
}

namespace {

// Codes for runs of 1 + 2 + ... + m pixels cost m codes each; a rest of r pixels costs the
// smallest k with k (k + 1) >= 2 r.
int triangleCount(int count, int codes) {
    // Whole rounds of 1 + 2 + ... + codes pixels cost codes codes each; the rest is then solved
    // from a square-root estimate.
    const int perRepeat = codes * (codes + 1) / 2;
    int cost = 0;
    while (count >= perRepeat) {
        cost += codes;
        count -= perRepeat;
    }
    if (count > 0) {
        int n = static_cast<int>(std::sqrt(static_cast<double>(count)));
        // The estimate is first moved down and then up, so n ends at the smallest value with n (n
        // + 1) >= 2 count; e.g. 7 pixels give n = 4, for runs of 1, 2, 3 and 1.
        while (n * (n + 1) >= 2 * count)
            --n;
        while (n * (n + 1) < 2 * count)
            ++n;
        cost += n;
    }
    return cost;
}

} // namespace

// Runs of equal pixels written as codes that a standard decoder's table turns into runs of
// 1, 2, 3, ... pixels; the table is never consulted by the coder itself.
void CPictureGIF::EncodeRunLength(int initialWidth, CPictureFile* stream) {
    output_ = stream;
    packetSize_ = kRunLengthPacketSize;
    accumulator_ = 0;
    accumulatedBits_ = 0;
    blockFill_ = 0;
    const int clear = 1 << (initialWidth - 1);
    const int end = clear + 1;
    const int base = clear + 2;
    // The width goes up once count reaches bump: for 9-bit codes, 255 codes after a clear, then
    // again 512 codes later.
    const int bumpInitial = (1 << (initialWidth - 1)) - 1;
    // Outside a run-building stretch, a clear is forced when count reaches clearPoint; beyond 3
    // bits this comes one code before the first width bump.
    const int clearInitial = initialWidth <= 3 ? 9 : bumpInitial - 1;
    // Codes after a clear are capped at 4093 minus the clear code, e.g. 3837 for 9-bit codes,
    // which keeps the decoder's table within 4096 entries.
    const int maxCodes = 4093 - (1 << (initialWidth - 1));
    int bump = 0, clearPoint = 0, count = 0, tableMax = 0, tablePixel = 0;
    bool justCleared = false;

    auto didClear = [&] {
        outWidth_ = initialWidth;
        bump = bumpInitial;
        clearPoint = clearInitial;
        count = 0;
        tableMax = 0;
        justCleared = true;
    };
    auto writeClear = [&] {
        PutCode(clear);
        didClear();
    };
    auto plain = [&](int code) {
        justCleared = false;
        PutCode(code);
        if (++count >= bump) {
            ++outWidth_;
            bump += 1 << (outWidth_ - 1);
        }
        if (count >= clearPoint) writeClear();
    };
    auto resetClearPoint = [&] {
        clearPoint = clearInitial;
        if (count >= clearPoint) writeClear();
    };
    // After a clear, the literal pixel and then codes base, base + 1, ... each refer to the entry
    // the decoder is about to create, so they decode as runs of 1, 2, 3, ... pixels; a run of 10
    // costs 4 codes and leaves tableMax at 4.
    auto fromClear = [&](int pixel, int left) {
        clearPoint = maxCodes;
        tablePixel = pixel;
        for (int n = 1; left > 0;) {
            if (n == 1) {
                tableMax = 1;
                plain(pixel);
                --left;
            } else if (left >= n) {
                tableMax = n;
                plain(base + n - 2);
                left -= n;
            } else if (left == 1) {
                ++tableMax;
                plain(pixel);
                left = 0;
            } else {
                ++tableMax;
                plain(base + left - 2);
                left = 0;
            }
            // If plain just forced a clear, count is 0 and the sequence must start again from a
            // literal.
            n = count == 0 ? 1 : n + 1;
        }
        resetClearPoint();
    };
    auto flush = [&](int pixel, int run) {
        if (run == 1) {
            plain(pixel);
        } else if (justCleared) {
            fromClear(pixel, run);
        } else if (tableMax < 2 || tablePixel != pixel) {
            if (1 + triangleCount(run, maxCodes) < run) {
                writeClear();
                fromClear(pixel, run);
            } else {
                for (; run > 0; --run)
                    plain(pixel);
            }
        } else {
            // The same pixel can reuse its longest entry: a run of 10 with tableMax 4 costs 2
            // repeats plus one code for the 2 leftover pixels.
            int repeats = run / tableMax;
            int leftover = run % tableMax;
            int leftCost = leftover != 0 ? 1 : 0;
            // Repeats that would pass the code cap are cut down, and the leftover then needs a
            // clear and its own rebuild.
            if (count + repeats + leftCost > maxCodes) {
                repeats = maxCodes - count;
                leftover = run - repeats * tableMax;
                leftCost = 1 + triangleCount(leftover, maxCodes);
            }
            if (1 + triangleCount(run, maxCodes) < repeats + leftCost) {
                writeClear();
                fromClear(pixel, run);
                return;
            }
            // Raising clearPoint for the repeats keeps plain from clearing the table in the middle
            // of the run.
            clearPoint = maxCodes;
            for (; repeats > 0; --repeats)
                plain(base + tableMax - 2);
            if (leftover != 0) {
                // A repeat that hit the cap has already cleared the table, so the leftover has to
                // be rebuilt from scratch.
                if (justCleared)
                    fromClear(pixel, leftover);
                else if (leftover == 1)
                    plain(pixel);
                else
                    plain(base + leftover - 2);
            }
            resetClearPoint();
        }
    };

    didClear();
    PutCode(clear);
    int runPixel = -1;
    int run = 0;
    for (;;) {
        const int pixel = NextPixel();
        // A run is flushed when a different pixel arrives or the pixels run out; -1 never equals a
        // real index, so the last run is always flushed.
        if (run > 0 && pixel != runPixel) {
            flush(runPixel, run);
            run = 0;
        }
        if (pixel < 0) break;
        if (pixel == runPixel) {
            ++run;
        } else {
            runPixel = pixel;
            run = 1;
        }
    }
    PutCode(end);
    FinishCodes();
}

// ---- entries ----

bool CPictureGIF::EncodeTrueColour(CPictureFile* stream) {
    if (!EncodeHeader(stream) || !EncodeComment(stream)) return false;
    CPictureGIF tile;
    tile.CopyInfo(*this);
    const int width = GetWidth();
    const int height = GetHeight();
    for (int y = 0; y < height; y += kMosaicTileHeight) {
        for (int x = 0; x < width; x += kMosaicTileWidth) {
            const int tw = std::min(kMosaicTileWidth, width - x);
            const int th = std::min(kMosaicTileHeight, height - y);
            // A tile is re-created only when the edge tiles change its size; otherwise the same
            // tile and its palette are overwritten.
            if (!tile.IsValid() || tile.GetWidth() != tw || tile.GetHeight() != th) {
                if (tile.Create(tw, th, 8, IMAGE_GIF) == nullptr) {
                    SetLastError(tile.LastError());
                    return false;
                }
                // With a see-through colour, entry 0 holds it and is marked see-through, so any
                // pixel of exactly that colour maps to index 0.
                tile.SetTransparentIndex(IsTransparent() ? 0 : -1);
                if (IsTransparent()) tile.SetPaletteEntry(0, TransparentColour());
            }
            // Stored rows run bottom-up, so the tile at top y takes stored rows height - y - th
            // onward; with height 100, the first tile reads rows 85 to 99.
            const int firstRow = height - y - th;
            // Entry 1 + c + 17 r takes pixel (c, r), using the full-tile stride even for narrower
            // edge tiles, so 255 pixels fill entries 1 to 255.
            for (int r = 0; r < th; ++r)
                for (int c = 0; c < tw; ++c)
                    tile.SetPaletteEntry(static_cast<uint8_t>(c + kMosaicTileWidth * r + 1),
                                         ColourAtUnchecked(x + c, firstRow + r, true));
            // The nearest entry to an entry's own colour is the first entry of that colour, so
            // a table of first occurrences gives the palette search's answer at once.
            std::unordered_map<uint32_t, uint8_t> firstOfColour;
            // emplace keeps the first index for each colour, including stale entries left from an
            // earlier tile, which still hold that same colour.
            for (int i = 0; i < 256; ++i)
                firstOfColour.emplace(rgbKey(tile.PaletteEntry(static_cast<uint8_t>(i))),
                                      static_cast<uint8_t>(i));
            for (int r = 0; r < th; ++r)
                for (int c = 0; c < tw; ++c)
                    tile.SetIndexAtUnchecked(
                        c, r,
                        firstOfColour[rgbKey(tile.PaletteEntry(
                            static_cast<uint8_t>(c + kMosaicTileWidth * r + 1)))]);
            // The offset puts each tile at its place on the logical screen that the header
            // declared.
            tile.SetOffset(x, y);
            if (!tile.EncodeControl(stream) || !tile.EncodeImage(stream, true)) return false;
            // A write failure inside a tile shows up only in the tile's LastError, so it is copied
            // here and then checked by Encode.
            if (*tile.LastError() != '\0') SetLastError(tile.LastError());
        }
    }
    return stream->PutChar(';');
}

bool CPictureGIF::Encode(CPictureFile* stream) {
    // A true result from CheckEncodeTarget ends the call before anything is written.
    if (CheckEncodeTarget(stream)) return false;
    SetLastError("");
    bool written;
    if (BitCount() > 8) {
        written = EncodeTrueColour(stream);
    } else if (FrameCount() > 1 && !Frames().empty()) {
        // Several frames go out as an animation with the global table only, and with this
        // picture's disposal method put into each frame.
        return Encode(stream, Frames().data(), static_cast<int>(Frames().size()), false, false);
    } else {
        written = EncodeHeader(stream) && EncodeControl(stream) && EncodeComment(stream) &&
                  EncodeImage(stream, false) && stream->PutChar(';');
    }
    // A stream that failed (a full disk) must not pass for a saved picture.
    if (!written || !stream->Flush() || stream->HasError() || *LastError() != '\0') {
        SetLastError(kWriteError);
        return false;
    }
    return true;
}

bool CPictureGIF::Encode(CPictureFile* stream, CPicture* const* frames, int frameCount,
                         bool localTables, bool keepDisposal) {
    const char* failure = nullptr;
    if (stream == nullptr) {
        failure = "invalid file pointer";
    } else if (frames == nullptr || frameCount <= 0 || frames[0] == nullptr) {
        failure = "multipage GIF, no images!";
    } else {
        for (int i = 0; i < frameCount && failure == nullptr; ++i) {
            if (frames[i] == nullptr)
                failure = "Bad image pointer";
            else if (!frames[i]->IsValid())
                failure = "Empty image";
            else if (!frames[i]->IsIndexed())
                failure = "CPictureGIF::Encode cannot create animated GIFs with a true color "
                          "frame. Use DecreaseBpp before";
        }
    }
    if (failure != nullptr) {
        SetLastError(failure);
        return false;
    }
    SetLastError("");
    CPictureGIF view;
    view.Ghost(frames[0]);
    bool written = view.EncodeHeader(stream);
    // A loop count of 1 writes no loop block; otherwise the block stores loopCount_ - 1, never
    // below 0, e.g. 3 becomes 2.
    if (written && loopCount_ != 1) {
        view.loopCount_ = std::max(loopCount_ - 1, 0);
        written = view.EncodeLoops(stream);
    }
    for (int i = 0; written && i < frameCount; ++i) {
        CPictureGIF frame;
        frame.Ghost(frames[i]);
        if (!keepDisposal) frame.SetDisposal(Disposal());
        written = frame.EncodeControl(stream);
        if (i == 0) {
            // Frame views start with an empty comment, so the comment is copied into the first
            // frame, the only one that writes a comment block.
            std::memcpy(frame.comment_, comment_, sizeof comment_);
            // The first frame always uses the global table, which the header took from frames[0].
            written = written && frame.EncodeComment(stream) && frame.EncodeImage(stream, false);
        } else {
            written = written && frame.EncodeImage(stream, localTables);
        }
        // A write error recorded by a frame's coder stops the loop and fails the whole call.
        if (*frame.LastError() != '\0') written = false;
    }
    written = written && stream->PutChar(';');
    if (!written || !stream->Flush() || stream->HasError()) {
        SetLastError(kWriteError);
        return false;
    }
    return true;
}
