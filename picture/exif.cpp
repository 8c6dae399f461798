/*
 * Reads a JPEG's marker sections from a stream into sections_, storing each with its two length
 * bytes, and fills an ExifSummary along the way. Frame headers give size and colour, the first COM
 * section gives a comment, and an APP1 Exif block is walked as TIFF directories for camera,
 * exposure and thumbnail values. Reading ends at the start-of-scan marker, which, when asked,
 * pulls the rest of the file in as one image-data section. KeepExifOnly trims the list to the
 * metadata, and WriteSections writes a list that ends in image data back out as a JPEG. The
 * summary is either the caller's or one the object owns, zero-filled.
 */
#include "picture/exif.h"

#include "picture/streams.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Marker codes for start and end of image, start of scan, comment, and application segments 0 and
// 1.
constexpr int kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kCom = 0xFE, kApp0 = 0xE0, kApp1 = 0xE1;
constexpr int kMaxPrefixBytes = 7; // the 0xFF prefix and up to 5 padding bytes, then the marker
// More directories than any camera writes; a block asking for more is broken or hostile.
constexpr size_t kMaxDirectories = 32;
// A directory at depth 5 or more is not read, and Fail records the nesting message.
constexpr int kMaxNesting = 5;

// Bytes per component, indexed by format code 1 to 12, with index 0 unused. A rational takes 8
// bytes: two 32-bit numbers.
constexpr int kBytesPerFormat[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// Format codes as stored in a directory entry, starting at 1.
enum ExifFormat : int {
    FMT_BYTE = 1,
    FMT_STRING,
    FMT_USHORT,
    FMT_ULONG,
    FMT_URATIONAL,
    FMT_SBYTE,
    FMT_UNDEFINED,
    FMT_SSHORT,
    FMT_SLONG,
    FMT_SRATIONAL,
    FMT_SINGLE,
    FMT_DOUBLE,
};

enum ExifTag : int {
    TAG_MAKE = 271,
    TAG_MODEL = 272,
    TAG_ORIENTATION = 274,
    TAG_XRESOLUTION = 282,
    TAG_YRESOLUTION = 283,
    TAG_RESOLUTIONUNIT = 296,
    TAG_THUMBNAIL_OFFSET = 513,
    TAG_THUMBNAIL_LENGTH = 514,
    TAG_EXPOSURETIME = 33434,
    TAG_FNUMBER = 33437,
    TAG_EXIF_OFFSET = 34665,
    TAG_EXPOSURE_PROGRAM = 34850,
    TAG_ISO_EQUIVALENT = 34855,
    TAG_EXIF_VERSION = 36864,
    TAG_DATETIME_ORIGINAL = 36867,
    TAG_COMPRESSION_LEVEL = 37122,
    TAG_SHUTTERSPEED = 37377,
    TAG_APERTURE = 37378,
    TAG_BRIGHTNESS = 37379,
    TAG_EXPOSURE_BIAS = 37380,
    TAG_MAXAPERTURE = 37381,
    TAG_SUBJECT_DISTANCE = 37382,
    TAG_METERING_MODE = 37383,
    TAG_WHITEBALANCE = 37384,
    TAG_FLASH = 37385,
    TAG_FOCALLENGTH = 37386,
    TAG_USERCOMMENT = 37510,
    TAG_EXIF_IMAGEWIDTH = 40962,
    TAG_EXIF_IMAGELENGTH = 40963,
    TAG_INTEROP_OFFSET = 40965,
    TAG_FOCALPLANEXRES = 41486,
    TAG_FOCALPLANEYRES = 41487,
    TAG_FOCALPLANEUNITS = 41488,
};

// Resolution units 1 and 2 are inches, 3 centimetres, 4 millimetres, 5 micrometres.
void setUnitFactor(float& target, int unit) {
    // The factors turn the unit into inches; an unknown unit leaves target as it was.
    switch (unit) {
    case 1:
    case 2:
        target = 1.0f;
        break;
    case 3:
        target = 0.3937f;
        break;
    case 4:
        target = 0.03937f;
        break;
    case 5:
        target = 0.00003937f;
        break;
    default:
        break;
    }
}

// Copies at most `limit` characters of a value of `available` bytes, stopping at a NUL.
void copyText(char* target, const uint8_t* value, uint64_t available, size_t limit) {
    // target needs room for limit characters plus the NUL. A value with no NUL is cut at limit or
    // at available, whichever is smaller.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(available, limit));
    size_t i = 0;
    for (; i < n && value[i] != 0; ++i)
        target[i] = static_cast<char>(value[i]);
    target[i] = '\0';
}

// A double converted to an int field; values outside int truncate to its limits.
int32_t toInt(double value) {
    // Only NaN fails value == value; it maps to 0 because clamp cannot order it.
    if (!(value == value)) return 0;
    return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// A double stored into a float field; values beyond float saturate.
float toFloat(double value) {
    if (!(value == value)) return 0;
    return static_cast<float>(std::clamp(value, -3.4e38, 3.4e38));
}

} // namespace

// A null summary makes the object own a zero-filled one, so summary_ is never null afterwards.
CPictureExifInfo::CPictureExifInfo(ExifSummary* summary) : summary_(summary) {
    if (summary_ == nullptr) {
        ownSummary_ = std::make_unique<ExifSummary>();
        std::memset(ownSummary_.get(), 0, sizeof(ExifSummary));
        summary_ = ownSummary_.get();
    }
}

CPictureExifInfo::~CPictureExifInfo() = default;

// Copies at most size - 1 bytes and always returns false, so callers can write return Fail(...).
bool CPictureExifInfo::Fail(const char* message) {
    std::strncpy(lastError_, message, sizeof lastError_ - 1);
    return false;
}

// An unsigned 16-bit value (0 to 65535) in the byte order ParseExif chose.
int CPictureExifInfo::Get16(const uint8_t* p) const {
    return bigEndian_ ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0];
}

// Assembled as unsigned and then reinterpreted as signed; callers cast back to uint32_t where the
// value is a count or an offset.
int32_t CPictureExifInfo::Get32(const uint8_t* p) const {
    const uint32_t v =
        bigEndian_ ? (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]
                   : (static_cast<uint32_t>(p[3]) << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
    return static_cast<int32_t>(v);
}

// JPEG's own fields are big-endian whatever byte order the Exif block uses.
int CPictureExifInfo::Get16BigEndian(const uint8_t* p) {
    return (p[0] << 8) | p[1];
}

bool CPictureExifInfo::ReadSections(CPictureFile* stream, int mode) {
    if (stream == nullptr) return false;
    // The stream must start with 0xFF followed by the start-of-image marker.
    if (stream->GetChar() != 0xFF || stream->GetChar() != kSoi) return false;
    bool haveComment = false;
    for (;;) {
        if (sectionsRead_ >= kMaxSections) return Fail("Too many sections in jpg file");
        int marker = 0;
        // marker ends up as the first byte that is not 0xFF; seven 0xFF bytes in a row stop
        // reading.
        for (int read = 1;; ++read) {
            marker = stream->GetChar();
            if (marker != 0xFF) break;
            if (read == kMaxPrefixBytes) {
                std::fputs("too many padding bytes\n", stdout);
                return false;
            }
        }
        const int high = stream->GetChar();
        const int low = stream->GetChar();
        // The length counts its own two bytes, so 2 is an empty segment. A negative read of either
        // byte gives 0 and the invalid-marker failure.
        const int length = high < 0 || low < 0 ? 0 : (high << 8) | low;
        if (length < 2) return Fail("invalid marker");
        Section& section = sections_[sectionsRead_];
        // data keeps the two length bytes in front of the payload, so payloads start at data + 2
        // and WriteSections can write data back unchanged.
        section.data.assign(static_cast<size_t>(length), 0);
        section.data[0] = static_cast<uint8_t>(high);
        section.data[1] = static_cast<uint8_t>(low);
        section.type = marker;
        section.size = static_cast<uint32_t>(length);
        if (stream->Read(section.data.data() + 2, 1, length - 2) != static_cast<size_t>(length - 2))
            return Fail("Premature end of file?");
        ++sectionsRead_;
        const uint8_t* data = section.data.data();
        // Gives the slot back: the count goes down and the next section overwrites the cleared
        // slot.
        auto drop = [&] {
            --sectionsRead_;
            section = Section();
        };

        switch (marker) {
        case kSos:
            if (mode & EXIF_READ_IMAGE) {
                if (sectionsRead_ >= kMaxSections) return Fail("Too many sections in jpg file");
                // Everything from after the scan header to the end of the stream, whatever markers
                // it contains, becomes one kImageData section. A negative remainder reads as
                // empty.
                const int64_t rest = static_cast<int64_t>(stream->Size()) - stream->Tell();
                Section& image = sections_[sectionsRead_];
                try {
                    image.data.assign(static_cast<size_t>(std::max<int64_t>(rest, 0)), 0);
                } catch (const std::bad_alloc&) {
                    return Fail("could not allocate data for entire image");
                }
                if (stream->Read(image.data.data(), 1, image.data.size()) != image.data.size())
                    return Fail("could not read the rest of the image");
                image.type = kImageData;
                image.size = static_cast<uint32_t>(image.data.size());
                ++sectionsRead_;
            }
            // Nothing after the start of scan is parsed. Without EXIF_READ_IMAGE, the scan header
            // is the last stored section.
            return true;
        case kEoi:
            // An end-of-image marker met before any scan counts as a file with no picture.
            std::fputs("No image in jpeg!\n", stdout);
            return false;
        case kCom:
            // Only the first comment is kept, and only when metadata is read; later comments are
            // dropped.
            if ((mode & EXIF_READ_METADATA) && !haveComment) {
                ReadComment(data, section.size);
                haveComment = true;
            } else {
                drop();
            }
            break;
        case kApp0:
            // APP0 segments are never kept. WriteSections writes its own JFIF header when the list
            // starts with neither APP0 nor APP1.
            drop();
            break;
        case kApp1:
            // size counts the length bytes, so 6 leaves four payload bytes for the signature.
            // ParseExif gets the payload and checks the full six-byte header itself.
            if ((mode & EXIF_READ_METADATA) && section.size >= 6 &&
                std::memcmp(data + 2, "Exif", 4) == 0) {
                summary_->isExif = ParseExif(data + 2, section.size - 2);
            } else {
                drop();
            }
            break;
        // Start-of-frame markers; C4, C8 and CC are not among them.
        case 0xC0:
        case 0xC1:
        case 0xC2:
        case 0xC3:
        case 0xC5:
        case 0xC6:
        case 0xC7:
        case 0xC9:
        case 0xCA:
        case 0xCB:
        case 0xCD:
        case 0xCE:
        case 0xCF:
            ReadFrameHeader(data, section.size, marker);
            break;
        default:
            break;
        }
    }
}

bool CPictureExifInfo::ParseExif(const uint8_t* data, uint32_t length) {
    // Reset for each Exif block. Clearing the comment means a COM comment read earlier is
    // replaced, either by a UserComment tag's text or by nothing.
    summary_->flashUsed = 0;
    summary_->comments[0] = '\0';
    exifImageWidth_ = 0;
    visited_.clear();
    if (length < 6 || std::memcmp(data, "Exif\0\0", 6) != 0) return Fail("Incorrect Exif header");
    if (length < 8) return Fail("Invalid Exif alignment marker.");
    // II selects little-endian and MM big-endian reading for every later Get16 and Get32.
    if (std::memcmp(data + 6, "II", 2) == 0) {
        bigEndian_ = false;
    } else if (std::memcmp(data + 6, "MM", 2) == 0) {
        bigEndian_ = true;
    } else {
        return Fail("Invalid Exif alignment marker.");
    }
    // The TIFF header's second field must be 42. At least 14 bytes are needed: the six-byte
    // signature plus the eight-byte header.
    if (length < 14 || Get16(data + 8) != 42) return Fail("Invalid Exif start (1)");
    // Directory and value offsets count from the TIFF header just after the six-byte signature,
    // and exifLength bounds them.
    const uint8_t* base = data + 6;
    const uint32_t exifLength = length - 6;
    uint64_t lastByte = 0;
    // The first directory is read at offset 8. The header's own directory offset is also followed
    // when it points elsewhere, and visited_ prevents reading the same directory twice.
    if (!ParseDirectory(8, base, exifLength, lastByte, 0)) return false;
    const int32_t firstOffset = Get32(base + 4);
    if (firstOffset > 8 &&
        !ParseDirectory(static_cast<uint32_t>(firstOffset), base, exifLength, lastByte, 0))
        return false;
    // Gives the sensor width in inches: 4000 pixels, with units of centimetres (0.3937) at 1000
    // per unit, gives 4000 * 0.3937 / 1000, about 1.57.
    if (summary_->focalPlaneXResolution != 0)
        summary_->ccdWidth = static_cast<float>(exifImageWidth_ * summary_->focalPlaneUnits /
                                                summary_->focalPlaneXResolution);
    return true;
}

bool CPictureExifInfo::FollowLink(uint32_t offset, const uint8_t* base, uint32_t length,
                                  uint64_t& lastByte, int level) {
    // Only a link beyond the block stops the caller. The linked directory's own result is not
    // passed back, though a Fail inside it still records its message.
    if (static_cast<uint64_t>(offset) + 2 > length) return Fail("Illegal subdirectory link");
    ParseDirectory(offset, base, length, lastByte, level);
    return true;
}

bool CPictureExifInfo::ParseDirectory(uint32_t directory, const uint8_t* base, uint32_t length,
                                      uint64_t& lastByte, int level) {
    // Depth counts links followed: the first directories are level 0, and a chain that reaches
    // level 5 is cut there.
    if (level >= kMaxNesting)
        return Fail("Maximum directory nesting exceeded (corrupt exif header)");
    // A directory already read (matched by offset), or a thirty-third distinct one, is skipped as
    // success, so link cycles end.
    if (std::find(visited_.begin(), visited_.end(), directory) != visited_.end() ||
        visited_.size() >= kMaxDirectories)
        return true;
    visited_.push_back(directory);
    if (static_cast<uint64_t>(directory) + 2 > length) return Fail("Illegally sized directory");
    const uint8_t* start = base + directory;
    // An entry count followed by 12-byte entries: directory 8 with 3 entries ends at 8 + 2 + 36 =
    // 46.
    const int entries = Get16(start);
    const uint64_t end = static_cast<uint64_t>(directory) + 2 + 12ull * entries;
    if (end > length) return Fail("Illegally sized directory");

    ExifSummary& s = *summary_;
    int32_t thumbnailOffset = 0, thumbnailLength = 0;
    for (int e = 0; e < entries; ++e) {
        const uint8_t* entry = start + 2 + 12 * e;
        const int tag = Get16(entry);
        const int format = Get16(entry + 2);
        // Read as signed and reinterpreted, so counts up to 2^32 - 1 stay positive. byteCount is
        // 64-bit, so the product cannot overflow.
        const uint32_t components = static_cast<uint32_t>(Get32(entry + 4));
        if (format < 1 || format > 12) return Fail("Illegal format code in EXIF dir");
        const uint64_t byteCount = static_cast<uint64_t>(components) * kBytesPerFormat[format];
        const uint8_t* value;
        // Values longer than four bytes live elsewhere in the block, at the offset held in the
        // entry; shorter ones sit in the entry's last four bytes.
        if (byteCount > 4) {
            const uint32_t offset = static_cast<uint32_t>(Get32(entry + 8));
            // The sum is taken in 64 bits, so a large offset cannot wrap past the check.
            if (offset + byteCount > length) return Fail("Illegal pointer offset value in EXIF.");
            value = base + offset;
            // lastByte records the furthest byte any out-of-line value reaches.
            lastByte = std::max(lastByte, offset + byteCount);
        } else {
            value = entry + 8;
        }
        // A value of no components has no number to read.
        const double number = components == 0 ? 0 : ValueAsDouble(value, format);

        switch (tag) {
        case TAG_MAKE:
            copyText(s.cameraMake, value, byteCount, 31);
            break;
        case TAG_MODEL:
            copyText(s.cameraModel, value, byteCount, 39);
            break;
        case TAG_ORIENTATION:
            s.orientation = toInt(number);
            // An orientation outside 1 to 8 records an error without stopping the parse, and the
            // field becomes 0.
            if (s.orientation < 1 || s.orientation > 8) {
                Fail("Undefined rotation value");
                s.orientation = 0;
            }
            break;
        case TAG_XRESOLUTION:
            s.xResolution = toFloat(number);
            break;
        case TAG_YRESOLUTION:
            s.yResolution = toFloat(number);
            break;
        case TAG_RESOLUTIONUNIT:
            setUnitFactor(s.resolutionUnit, toInt(number));
            break;
        case TAG_THUMBNAIL_OFFSET:
            thumbnailOffset = toInt(number);
            break;
        case TAG_THUMBNAIL_LENGTH:
            thumbnailLength = toInt(number);
            break;
        case TAG_EXPOSURETIME:
            s.exposureTime = toFloat(number);
            break;
        case TAG_FNUMBER:
            s.apertureFNumber = toFloat(number);
            break;
        case TAG_EXPOSURE_PROGRAM:
            s.exposureProgram = toInt(number);
            break;
        case TAG_ISO_EQUIVALENT:
            s.isoEquivalent = toInt(number);
            // Some cameras store the ISO speed divided by 200.
            if (s.isoEquivalent < 50) s.isoEquivalent = toInt(s.isoEquivalent * 200.0);
            break;
        case TAG_EXIF_VERSION:
            copyText(s.version, value, byteCount, 4);
            break;
        case TAG_DATETIME_ORIGINAL:
            copyText(s.dateTime, value, byteCount, 19);
            break;
        case TAG_COMPRESSION_LEVEL:
            s.compressionLevel = toInt(number);
            break;
        case TAG_SHUTTERSPEED:
            // The shutter value is an APEX exponent: 7 gives 1/2^7 = 1/128 s. It is used only
            // while no exposure time has been set yet.
            if (s.exposureTime == 0) s.exposureTime = toFloat(1 / std::exp2(number));
            break;
        case TAG_APERTURE:
        case TAG_MAXAPERTURE:
            // Aperture values are APEX too: 4 gives 2^(4/2) = f/4. They fill the f-number only
            // while it is still 0, and an FNumber tag met later still overwrites it.
            if (s.apertureFNumber == 0) s.apertureFNumber = toFloat(std::exp2(number / 2));
            break;
        case TAG_BRIGHTNESS:
            s.brightness = toFloat(number);
            break;
        case TAG_EXPOSURE_BIAS:
            s.exposureBias = toFloat(number);
            break;
        case TAG_SUBJECT_DISTANCE:
            s.distance = toFloat(number);
            break;
        case TAG_METERING_MODE:
            s.meteringMode = toInt(number);
            break;
        case TAG_WHITEBALANCE:
            s.whiteBalance = toInt(number);
            break;
        case TAG_FLASH:
            // Flash counts as used when any of the low three bits is set.
            s.flashUsed = (toInt(number) & 7) != 0 ? 1 : 0;
            break;
        case TAG_FOCALLENGTH:
            s.focalLength = toFloat(number);
            break;
        case TAG_USERCOMMENT: {
            // Trailing spaces are ignored. A value starting with ASCII takes its text from the
            // first byte at positions 5 to 9 that is neither NUL nor space; if there is none, the
            // comment stays empty.
            uint64_t n = byteCount;
            while (n > 0 && value[n - 1] == ' ')
                --n;
            if (n >= 5 && std::memcmp(value, "ASCII", 5) == 0) {
                s.comments[0] = '\0';
                for (uint64_t a = 5; a < 10 && a < n; ++a)
                    if (value[a] != 0 && value[a] != ' ') {
                        copyText(s.comments, value + a, n - a, 199);
                        break;
                    }
            } else {
                copyText(s.comments, value, n, 199);
            }
            break;
        }
        case TAG_EXIF_IMAGEWIDTH:
        case TAG_EXIF_IMAGELENGTH:
            // The width and length tags both feed this value, which keeps the larger one for the
            // sensor-width calculation.
            exifImageWidth_ = std::max(exifImageWidth_, toInt(number));
            break;
        case TAG_FOCALPLANEXRES:
            s.focalPlaneXResolution = toFloat(number);
            break;
        case TAG_FOCALPLANEYRES:
            s.focalPlaneYResolution = toFloat(number);
            break;
        case TAG_FOCALPLANEUNITS:
            setUnitFactor(s.focalPlaneUnits, toInt(number));
            break;
        case TAG_EXIF_OFFSET:
        case TAG_INTEROP_OFFSET: {
            // The sub-directory offset is the value's first four bytes; 8 or less counts as no
            // link.
            const int32_t link = Get32(value);
            if (link > 8 &&
                !FollowLink(static_cast<uint32_t>(link), base, length, lastByte, level + 1))
                return false;
            break;
        }
        default:
            break;
        }
    }

    // The link to a further directory follows the entries, where the data reaches that far.
    if (end + 2 <= length) {
        // The link is read as 16 bits from just after the last entry; 0 means there is none.
        const int next = Get16(base + end);
        if (next != 0 &&
            !FollowLink(static_cast<uint32_t>(next), base, length, lastByte, level + 1))
            return false;
    }
    // A thumbnail is recorded only when both tags were positive and its bytes lie inside the
    // block. thumbnail then points into the section's data and is valid only as long as that
    // buffer is.
    if (thumbnailOffset > 0 && thumbnailLength > 0 &&
        static_cast<uint64_t>(thumbnailOffset) + static_cast<uint64_t>(thumbnailLength) <= length) {
        s.thumbnail = base + thumbnailOffset;
        s.thumbnailSize = thumbnailLength;
    }
    return true;
}

// Reads the first component only. String and undefined formats give 0, and single and double
// values are copied in the machine's byte order rather than through Get16 or Get32.
double CPictureExifInfo::ValueAsDouble(const uint8_t* value, int format) const {
    switch (format) {
    case FMT_BYTE:
        return value[0];
    case FMT_USHORT:
        return Get16(value);
    case FMT_ULONG:
        return static_cast<uint32_t>(Get32(value));
    case FMT_URATIONAL:
    case FMT_SRATIONAL: {
        const int32_t numerator = Get32(value);
        const int32_t denominator = Get32(value + 4);
        // A zero denominator gives 0 instead of infinity or NaN.
        return denominator == 0 ? 0 : static_cast<double>(numerator) / denominator;
    }
    case FMT_SBYTE:
        return static_cast<int8_t>(value[0]);
    case FMT_SSHORT:
        return static_cast<int16_t>(Get16(value));
    case FMT_SLONG:
        return Get32(value);
    case FMT_SINGLE: {
        float f;
        std::memcpy(&f, value, sizeof f);
        return f;
    }
    case FMT_DOUBLE: {
        double d;
        std::memcpy(&d, value, sizeof d);
        return d;
    }
    default:
        return 0;
    }
}

void CPictureExifInfo::ReadComment(const uint8_t* data, uint32_t length) {
    // At most the buffer's size in bytes is examined, including the two length bytes skipped
    // below, so long comments are cut.
    length = std::min<uint32_t>(length, sizeof summary_->comments);
    size_t n = 0;
    for (uint32_t a = 2; a < length && n + 1 < sizeof summary_->comments; ++a) {
        const uint8_t c = data[a];
        // A CR followed by LF is dropped, so line ends become a single LF. Bytes outside printable
        // ASCII, other than tab and LF, become '?'.
        if (c == '\r' && a + 1 < length && data[a + 1] == '\n') continue;
        const bool printable = c >= 0x20 && c < 0x7F;
        summary_->comments[n++] = printable || c == '\n' || c == '\t' ? static_cast<char>(c) : '?';
    }
    summary_->comments[n] = '\0';
}

void CPictureExifInfo::ReadFrameHeader(const uint8_t* data, uint32_t length, int marker) {
    // A frame header needs its length, precision, height, width and component count, 8 bytes in
    // all; shorter headers are ignored.
    if (length < 8) return;
    summary_->height = Get16BigEndian(data + 3);
    summary_->width = Get16BigEndian(data + 5);
    // Three components mean colour, and anything else counts as greyscale.
    summary_->isColour = data[7] == 3 ? 1 : 0;
    summary_->process = marker;
}

// Keeps the first APP1 and the first COM section, in that order, at the front of the list. Every
// other slot, including the image data, is cleared.
void CPictureExifInfo::KeepExifOnly() {
    Section kept[2];
    int count = 0;
    for (int type : {kApp1, kCom}) {
        for (int i = 0; i < sectionsRead_; ++i)
            if (sections_[i].type == type) {
                kept[count++] = std::move(sections_[i]);
                break;
            }
    }
    for (int i = 0; i < sectionsRead_; ++i)
        sections_[i] = Section();
    for (int i = 0; i < count; ++i)
        sections_[i] = std::move(kept[i]);
    sectionsRead_ = count;
}

const CPictureExifInfo::Section* CPictureExifInfo::FindSection(int type) const {
    // The last section read is not searched, so with only one section nothing is found.
    for (int i = 0; i + 1 < sectionsRead_; ++i)
        if (sections_[i].type == type) return &sections_[i];
    return nullptr;
}

bool CPictureExifInfo::WriteSections(CPictureFile* stream) {
    if (stream == nullptr) return false;
    // Writing needs a list whose last section is image data, as ReadSections stores when run with
    // EXIF_READ_IMAGE.
    if (sectionsRead_ < 2 || sections_[sectionsRead_ - 1].type != kImageData)
        return Fail("Can't write exif : didn't read all");
    static constexpr uint8_t kJfifHeader[18] = {0xFF, 0xE0, 0x00, 0x10, 'J',  'F',
                                                'I',  'F',  0x00, 0x01, 0x01, 0x01,
                                                0x01, 0x2C, 0x01, 0x2C, 0x00, 0x00};
    static constexpr uint8_t kStart[2] = {0xFF, kSoi};
    bool written = stream->Write(kStart, 1, 2) == 2;
    // A list that starts with neither APP1 nor APP0 gets a fixed JFIF header after the start
    // marker.
    if (sections_[0].type != kApp1 && sections_[0].type != kApp0)
        written =
            written && stream->Write(kJfifHeader, 1, sizeof kJfifHeader) == sizeof kJfifHeader;
    for (int i = 0; written && i < sectionsRead_; ++i) {
        const Section& s = sections_[i];
        // Every section but the last gets its marker before its stored bytes. The last holds the
        // raw image data and is written as read. Writing stops at the first short write.
        if (i + 1 < sectionsRead_) {
            const uint8_t marker[2] = {0xFF, static_cast<uint8_t>(s.type)};
            written = stream->Write(marker, 1, 2) == 2;
        }
        written = written && stream->Write(s.data.data(), 1, s.data.size()) == s.data.size();
    }
    return written;
}
