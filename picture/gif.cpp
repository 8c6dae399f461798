#include "picture/gif.h"

#include "picture/streams.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kReadBufferSize = 16384;
constexpr int kMaxCodes = 4096;
constexpr int kStackLimit = 4094;

int le16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}

int bitsForEntries(int entries) {
    return entries <= 2 ? 1 : entries <= 16 ? 4 : 8;
}

} // namespace

CPictureGIF::~CPictureGIF() = default;

void CPictureGIF::SetComment(const char* text) {
    if (text == nullptr) text = "";
    const size_t length = std::min<size_t>(std::strlen(text), sizeof comment_ - 1);
    std::memcpy(comment_, text, length);
    comment_[length] = '\0';
}

// ---- byte reader and LZW decoder ----

int CPictureGIF::ReadByte() {
    if (bufferPosition_ >= bufferCount_) {
        bufferCount_ = source_->Read(buffer_.data(), 1, kReadBufferSize);
        bufferPosition_ = 0;
        if (bufferCount_ == 0) return -1;
    }
    return buffer_[bufferPosition_++];
}

void CPictureGIF::StartImage(CPictureFile* stream, bool interlaced, int height) {
    source_ = stream;
    buffer_.resize(kReadBufferSize);
    bufferCount_ = bufferPosition_ = 0;
    interlaced_ = interlaced;
    imageHeight_ = height;
    currentRow_ = 0;
    rowStep_ = 8;
    pass_ = 0;
    storedRows_.assign(static_cast<size_t>(std::max(height, 0)), false);
    blockLeft_ = 0;
    bits_ = 0;
    bitCount_ = 0;
    terminatorRead_ = false;
}

int CPictureGIF::NextCode() {
    while (bitCount_ < codeWidth_) {
        if (blockLeft_ == 0) {
            const int length = ReadByte();
            // The zero-length block (or the end of the file) ends the data like the end code.
            if (length <= 0) {
                terminatorRead_ = length == 0;
                return endCode_;
            }
            blockLeft_ = length;
        }
        const int byte = ReadByte();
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

int CPictureGIF::DecodeLzw(CPicture* target, int lineWidth, int& badCodes) {
    const int size = ReadByte();
    if (size < 0) return size;
    if (size < 2 || size > 9) return -20;
    const int clear = 1 << size;
    endCode_ = clear + 1;
    const int firstFree = clear + 2;
    codeWidth_ = size + 1;
    int top = 1 << codeWidth_;
    int nextFree = firstFree;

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
                if (target != nullptr) {
                    const int stored = PutLine(*target, line.data(), lineWidth);
                    if (stored < 0) return stored;
                }
            }
        }
        return 0;
    };

    for (;;) {
        int code = NextCode();
        if (code < 0) return code;
        if (code == endCode_) break;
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
        if (code >= nextFree) {
            if (code > nextFree) ++badCodes;
            stack[static_cast<size_t>(depth++)] = static_cast<uint8_t>(firstChar);
            code = oldCode;
        }
        while (code >= firstFree && depth < kStackLimit) {
            stack[static_cast<size_t>(depth++)] = suffix[static_cast<size_t>(code)];
            code = prefix[static_cast<size_t>(code)];
        }
        if (code >= clear) code = 0;
        firstChar = code;
        stack[static_cast<size_t>(depth++)] = static_cast<uint8_t>(code);
        if (nextFree < top) {
            prefix[static_cast<size_t>(nextFree)] = static_cast<uint16_t>(oldCode);
            suffix[static_cast<size_t>(nextFree)] = static_cast<uint8_t>(firstChar);
            ++nextFree;
        }
        if (nextFree >= top && codeWidth_ < 12) {
            top <<= 1;
            ++codeWidth_;
        }
        oldCode = incoming;
        const int result = emit(depth);
        if (result < 0) return result;
    }
    if (filled > 0 && target != nullptr) {
        const int stored = PutLine(*target, line.data(), filled);
        if (stored < 0) return stored;
    }
    return 0;
}

int CPictureGIF::PutLine(CPicture& target, uint8_t* line, int length) {
    int bytes = length;
    if (target.BitCount() == 4) {
        bytes = (length + 1) / 2;
        for (int i = 0; i < bytes; ++i) {
            const int low = 2 * i + 1 < length ? line[2 * i + 1] & 15 : 0;
            line[i] = static_cast<uint8_t>(((line[2 * i] & 15) << 4) | low);
        }
    } else if (target.BitCount() == 1) {
        bytes = (length + 7) / 8;
        for (int i = 0; i < bytes; ++i) {
            uint8_t packed = 0;
            for (int b = 0; b < 8 && 8 * i + b < length; ++b)
                if (line[8 * i + b] & 1) packed |= static_cast<uint8_t>(0x80 >> b);
            line[i] = packed;
        }
    }
    const size_t copied = std::min<size_t>(static_cast<size_t>(bytes), target.RowStride());
    const int height = target.GetHeight();
    auto store = [&] {
        std::memcpy(target.RowAddress(static_cast<uint32_t>(height - 1 - currentRow_)), line,
                    copied);
        if (static_cast<size_t>(currentRow_) < storedRows_.size())
            storedRows_[static_cast<size_t>(currentRow_)] = true;
    };
    if (!interlaced_) {
        if (currentRow_ >= height) return -1;
        store();
        ++currentRow_;
        return 0;
    }
    if (currentRow_ < height) store();
    currentRow_ += rowStep_;
    // Passes start at rows 0, 4, 2 and 1; a pass whose start lies below the picture is skipped.
    while (currentRow_ >= height && pass_ < 3) {
        ++pass_;
        if (pass_ > 1) rowStep_ /= 2;
        currentRow_ = rowStep_ / 2;
    }
    return 0;
}

// ---- blocks ----

bool CPictureGIF::DecodeExtension(CPictureFile* stream) {
    const int function = stream->GetChar();
    if (function < 0) return false;
    bool goOn = true;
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
        const int length = stream->GetChar();
        goOn = length >= 0;
        if (goOn) {
            const size_t read = stream->Read(comment_, 1, static_cast<size_t>(length));
            comment_[read] = '\0';
            goOn = read == static_cast<size_t>(length);
        }
    } else if (function == 0xFF) {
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
    while (goOn) {
        const int length = stream->GetChar();
        if (length <= 0) return length == 0;
        uint8_t skipped[255];
        goOn = stream->Read(skipped, 1, static_cast<size_t>(length)) == static_cast<size_t>(length);
    }
    return goOn;
}

bool CPictureGIF::ReadDescriptor(CPictureFile* stream, ImageDescriptor& descriptor) {
    uint8_t d[9];
    if (stream->Read(d, 1, 9) != 9) return false;
    descriptor = {le16(d), le16(d + 2), le16(d + 4), le16(d + 6), d[8]};
    return true;
}

bool CPictureGIF::Fits(const ImageDescriptor& descriptor) {
    if (screenWidth_ == 0 && screenHeight_ == 0) {
        screenWidth_ = descriptor.width;
        screenHeight_ = descriptor.height;
    }
    return descriptor.left + descriptor.width <= screenWidth_ &&
           descriptor.top + descriptor.height <= screenHeight_;
}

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
    const int64_t unread = static_cast<int64_t>(bufferCount_) - bufferPosition_;
    if (unread > 0) stream->Seek(-static_cast<int32_t>(unread), 1);
}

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

int CPictureGIF::CountFrames(CPictureFile* stream) {
    const int32_t start = stream->Tell();
    // Extensions read while counting must not leak into the frames decoded afterwards.
    const int savedTransparent = transparent_;
    const uint8_t savedDisposal = disposal_;
    const int savedLoops = loopCount_;
    int count = 0;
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
            const int32_t tableBytes = 3 * (2 << (d.flags & 7));
            if (!stream->Seek(tableBytes, 1)) break;
        }
        const int32_t dataStart = stream->Tell();
        StartImage(stream, false, 0);
        int badCodes = 0;
        DecodeLzw(nullptr, std::max(d.width, 1), badCodes);
        RepositionAfterImage(stream, dataStart, badCodes);
    }
    stream->Seek(start, 0);
    transparent_ = savedTransparent;
    disposal_ = savedDisposal;
    loopCount_ = savedLoops;
    return count;
}

void CPictureGIF::OverlayFrame(CPicture& background, const CPicture& frame,
                               const ImageDescriptor& d) const {
    const int firstRow = background.GetHeight() - d.top - d.height;
    const int endColumn = std::min(background.GetWidth(), d.left + d.width);
    for (int row = std::max(0, firstRow); row < background.GetHeight() - d.top; ++row) {
        const size_t fromTop = static_cast<size_t>(d.height - 1 - (row - firstRow));
        if (fromTop >= storedRows_.size() || !storedRows_[fromTop]) continue;
        for (int column = d.left; column < endColumn; ++column) {
            const uint8_t index = frame.IndexAt(column - d.left, row - firstRow);
            if (index != frame.TransparentIndex()) background.SetIndexAt(column, row, index);
        }
    }
}

bool CPictureGIF::Decode(CPictureFile* stream) {
    if (stream == nullptr) return false;
    uint8_t header[13];
    if (stream->Read(header, 1, sizeof header) != sizeof header ||
        std::memcmp(header, "GIF8", 4) != 0)
        return false;
    screenWidth_ = le16(header + 6);
    screenHeight_ = le16(header + 8);
    if (Escape() == -1) {
        StoreSize(screenWidth_, screenHeight_);
        SetFormatId(IMAGE_GIF);
        return true;
    }
    const int globalEntries = 2 << (header[10] & 7);
    uint8_t globalTable[256 * 3] = {};
    const bool hasGlobal = (header[10] & 0x80) != 0;
    int trueColourSigns = 0;
    if (hasGlobal) {
        if (stream->Read(globalTable, 3, static_cast<size_t>(globalEntries)) !=
            static_cast<size_t>(globalEntries))
            return false;
    } else {
        ++trueColourSigns;
    }

    const int frames = CountFrames(stream);
    SetFrameCount(frames);
    int frameNumber = FrameNumber();
    if (frameNumber < 0 || frameNumber >= frames) return false;
    if (frames == 1) trueColourSigns = 0;

    std::unique_ptr<CPictureGIF> previous;
    std::unique_ptr<CPicture> assembly;
    int imageNumber = 0;
    int firstFill = 0;
    int firstTransparent = -1;
    uint8_t previousDisposal = 0;
    bool armed = true;
    for (int byte = stream->GetChar(); byte >= 0; byte = stream->GetChar()) {
        if (!armed || (byte != '!' && byte != ',' && byte != ';')) {
            armed = byte == 0;
            continue;
        }
        if (Escape() > 0) return false;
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
        if (imageNumber == 0 && d.width != screenWidth_ && d.height != screenHeight_)
            ++trueColourSigns;
        const bool trueColour = trueColourSigns > 1;

        uint8_t localTable[256 * 3];
        const bool hasLocal = (d.flags & 0x80) != 0;
        const int entries = hasLocal ? 2 << (d.flags & 7) : globalEntries;
        if (hasLocal && stream->Read(localTable, 3, static_cast<size_t>(entries)) !=
                            static_cast<size_t>(entries))
            break;
        const uint8_t* table = hasLocal ? localTable : hasGlobal ? globalTable : nullptr;
        const int bits = bitsForEntries(entries);

        // The picture this frame is composed over, as the previous frame's disposal leaves it.
        std::unique_ptr<CPictureGIF> background;
        if (!trueColour) {
            background = std::make_unique<CPictureGIF>();
            if (imageNumber == 0) {
                firstFill = transparent_ >= 0 ? transparent_ : 0;
                firstTransparent = transparent_;
                background->CopyInfo(*this);
                if (background->Create(screenWidth_, screenHeight_, bits, IMAGE_GIF) == nullptr) {
                    SetLastError(background->LastError());
                    return false;
                }
                background->SetTransparentIndex(transparent_);
                background->Clear(static_cast<uint8_t>(firstFill));
                previous = std::make_unique<CPictureGIF>();
                previous->Copy(*background, true, false, true);
            } else if (previousDisposal == 2) {
                background->Copy(*this, false, false, false);
                background->Clear(static_cast<uint8_t>(firstFill));
            } else if (previousDisposal == 3 && previous && previous->IsValid()) {
                background->Copy(*previous, true, false, false);
                background->AlphaFromGreyPicture(*previous);
            } else {
                background->Copy(*this, true, false, true);
            }
            if (!background->IsValid()) return false;
        }

        if (Create(d.width, d.height, bits, IMAGE_GIF) == nullptr) return false;
        SetTransparentIndex(transparent_);
        if (table != nullptr) {
            SetPaletteFromTriples(table, entries);
            if (IsTransparent())
                for (uint32_t i = static_cast<uint32_t>(entries); i < ColoursUsed(); ++i)
                    SetPaletteEntry(static_cast<uint8_t>(i), 255, 255, 255, 0);
        }

        const int32_t dataStart = stream->Tell();
        StartImage(stream, (d.flags & 0x40) != 0, d.height);
        int badCodes = 0;
        DecodeLzw(this, d.width, badCodes);
        if (Escape() != 0) return false;

        if (trueColour) {
            frameNumber = frames - 1;
            if (!assembly) {
                assembly = std::make_unique<CPicture>();
                assembly->CopyInfo(*this);
                if (assembly->Create(screenWidth_, screenHeight_, 24, IMAGE_GIF) == nullptr) {
                    SetLastError(assembly->LastError());
                    return false;
                }
            }
            for (int y = 0; y < d.height; ++y)
                for (int x = 0; x < d.width && storedRows_[static_cast<size_t>(y)]; ++x)
                    assembly->SetColourAt(d.left + x, screenHeight_ - 1 - (d.top + y),
                                          ColourAt(x, d.height - 1 - y, false), false);
        } else {
            OverlayFrame(*background, *this, d);
            background->SetPaletteFromQuads(PaletteEntries(), static_cast<int>(ColoursUsed()));
            background->SetTransparentIndex(firstTransparent);
            Transfer(*background, false);
        }
        RepositionAfterImage(stream, dataStart, badCodes);

        if (AllFrames() && !trueColour) {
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

        previousDisposal = disposal_;
        if (!trueColour && previousDisposal <= 1) previous->Copy(*this, true, false, true);
        if (imageNumber == frameNumber) break;
        ++imageNumber;
    }

    if (assembly) {
        if (transparent_ >= 0 && IsValid()) {
            assembly->SetTransparentColour(PaletteEntry(static_cast<uint8_t>(transparent_)));
            assembly->SetTransparentIndex(0);
        }
        Transfer(*assembly, true);
        SetFrameCount(frames);
    }
    // A file whose frames were never reached has nothing to show.
    return IsValid();
}
