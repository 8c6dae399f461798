// JPEG files: the marker sections and EXIF blocks built byte by byte here, pictures written by Qt
// (and a CMYK file written by libjpeg) read, pictures written here read back by Qt.
#include "picture/exif.h"
#include "picture/jpeg.h"
#include "picture/picture.h"
#include "picture/streams.h"
#include "picture/tests/codec_test_support.h"
#include "testsupport/scratch_folder.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <utility>

namespace {

using Bytes = std::vector<uint8_t>;

// Defaults to IMAGE_JPG so the bytes are read strictly as JPEG unless a test asks to probe.
bool decode(CPicture& picture, Bytes bytes, int formatId = IMAGE_JPG) {
    return decodeBytes(picture, std::move(bytes), formatId);
}

// Copies all Size() bytes of a memory file, both for encode and to inspect what WriteSections
// wrote.
Bytes contents(CPictureMemFile& file) {
    const uint8_t* data = file.Buffer(false);
    return {data, data + file.Size()};
}

// Returns an empty vector when encoding is refused, which the tests use as the failure sign.
Bytes encode(CPicture& picture) {
    CPictureMemFile file;
    EXPECT_TRUE(file.OpenNew());
    if (!picture.Encode(&file, IMAGE_JPG)) return {};
    return contents(file);
}

// Qt's JPEG writer at the given quality supplies real pictures to splice sections into.
Bytes qtJpeg(const QImage& image, int quality = 95) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    EXPECT_TRUE(image.save(&buffer, "JPG", quality));
    return {bytes.begin(), bytes.end()};
}

// Qt's reader is the independent check for files written here.
QImage qtRead(const Bytes& bytes) {
    return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "JPG");
}

// A colour picture of flat 16 x 16 blocks, whose centres JPEG keeps almost exactly.
QImage blocks(int width, int height) {
    // Each 16 x 16 block is one flat colour; pixel (20, 40) lies in block (1, 2) and gets red 80,
    // green 210, blue 150.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x / 16 * 60 + 20, y / 16 * 90 + 30, 200 - x / 16 * 50));
    return image;
}

// An EXIF block (after "Exif\0\0") in either byte order: directory 0 at offset 8 with the given
// entries, optionally followed by a linked EXIF sub-directory.
class TiffBuilder {
public:
    // One directory entry: tag, TIFF format code (2 text, 3 short, 4 long, 5 rational in the
    // helpers), value count and raw value bytes.
    struct Entry {
        int tag, format;
        uint32_t count;
        Bytes value; // in the block's byte order
    };

    // big_ picks "MM" big-endian or "II" little-endian for the header and every number written.
    explicit TiffBuilder(bool bigEndian) : big_(bigEndian) {}

    // 0x0112 becomes 01 12 big-endian and 12 01 little-endian.
    Bytes U16(int v) const {
        return big_ ? Bytes{uint8_t(v >> 8), uint8_t(v)} : Bytes{uint8_t(v), uint8_t(v >> 8)};
    }
    Bytes U32(uint32_t v) const {
        // Both halves are encoded in block order, then joined high half first when big-endian and
        // low half first otherwise; 0x00010002 little-endian is 02 00 01 00.
        Bytes hi = U16(static_cast<int>(v >> 16)), lo = U16(static_cast<int>(v & 0xFFFF));
        if (big_)
            hi.insert(hi.end(), lo.begin(), lo.end());
        else
            lo.insert(lo.end(), hi.begin(), hi.end());
        return big_ ? hi : lo;
    }
    Entry Short(int tag, int v) const { return {tag, 3, 1, U16(v)}; }
    Entry Long(int tag, uint32_t v) const { return {tag, 4, 1, U32(v)}; }
    // Numerator then denominator, 8 bytes, so Directory stores the value outside the entry.
    Entry Rational(int tag, int32_t n, int32_t d) const {
        Bytes b = U32(static_cast<uint32_t>(n)), e = U32(static_cast<uint32_t>(d));
        b.insert(b.end(), e.begin(), e.end());
        return {tag, 5, 1, b};
    }
    // The count includes the terminating zero: "ab" has count 3.
    Entry Text(int tag, const std::string& s) const {
        Bytes b(s.begin(), s.end());
        b.push_back(0);
        return {tag, 2, static_cast<uint32_t>(b.size()), b};
    }

    Bytes Build(std::vector<Entry> ifd0, const std::vector<Entry>& sub = {}) const {
        // Header: byte order, 42, then offset 8, where directory 0 starts at once.
        Bytes out = big_ ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
        append(out, U16(42));
        append(out, U32(8));
        // The sub-directory link goes last with value 0, since its target offset is known only
        // after directory 0 and its values are written.
        if (!sub.empty()) ifd0.push_back(Long(34665, 0)); // patched below
        // Used only when sub is non-empty, in which case it indexes the link entry just added.
        const size_t subLinkEntry = ifd0.size() - 1;
        const size_t subStart = Directory(out, ifd0);
        if (!sub.empty()) {
            const Bytes link = U32(static_cast<uint32_t>(out.size()));
            // The link's value lies after the 2-byte count, 12 bytes per earlier entry and the
            // entry's own tag, format and count; offsets count from the TIFF header, which is
            // out's start.
            std::copy(link.begin(), link.end(), out.begin() + subStart + 2 + 12 * subLinkEntry + 8);
            Directory(out, sub);
        }
        return out;
    }

private:
    static void append(Bytes& out, const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); }

    // Appends a directory and its values; returns where it starts.
    size_t Directory(Bytes& out, const std::vector<Entry>& entries) const {
        const size_t start = out.size();
        // Long values go after the count, the entries and the 4-byte next link: two entries at 8
        // put the first value at 8 + 2 + 24 + 4 = 38.
        size_t valueOffset = start + 2 + 12 * entries.size() + 4;
        Bytes values;
        append(out, U16(static_cast<int>(entries.size())));
        for (const Entry& e : entries) {
            append(out, U16(e.tag));
            append(out, U16(e.format));
            append(out, U32(e.count));
            Bytes v = e.value;
            // Values of up to 4 bytes sit in the entry itself, zero-padded; longer ones are
            // appended to values and the entry holds their offset.
            if (v.size() > 4) {
                append(out, U32(static_cast<uint32_t>(valueOffset + values.size())));
                append(values, v);
            } else {
                v.resize(4, 0);
                append(out, v);
            }
        }
        // A next-directory link of 0 ends the chain.
        append(out, U32(0));
        append(out, values);
        return start;
    }

    bool big_;
};

// Marker segment: FF, marker, then a big-endian length that counts its own 2 bytes but not the
// marker; a 3-byte payload gives length 5.
Bytes section(int marker, const Bytes& payload) {
    const size_t length = payload.size() + 2;
    Bytes out = {0xFF, uint8_t(marker), uint8_t(length >> 8), uint8_t(length)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes exifPayload(const Bytes& tiff) {
    Bytes out = {'E', 'x', 'i', 'f', 0, 0};
    out.insert(out.end(), tiff.begin(), tiff.end());
    return out;
}

// A whole file: start of image, the given sections, then a real picture's sections after its own
// start of image.
Bytes withSections(const Bytes& sections, const Bytes& picture) {
    // picture.begin() + 2 skips the picture's own FF D8 so the result has a single start of image.
    Bytes out = {0xFF, 0xD8};
    out.insert(out.end(), sections.begin(), sections.end());
    out.insert(out.end(), picture.begin() + 2, picture.end());
    return out;
}

struct Scan {
    CPictureExifInfo reader;
    bool ok;
    // The scan runs in the constructor; ok keeps the ReadSections result and reader keeps the
    // sections and summary.
    Scan(Bytes bytes, int mode = EXIF_READ_METADATA) : ok(false) {
        CPictureMemFile file(bytes.data(), static_cast<int32_t>(bytes.size()));
        ok = reader.ReadSections(&file, mode);
    }
};

// What ParseExif makes of one block.
struct Parsed {
    CPictureExifInfo reader;
    bool ok;
    // Hands one block straight to ParseExif, without any JPEG sections around it.
    explicit Parsed(const Bytes& tiff) : ok(false) {
        const Bytes payload = exifPayload(tiff);
        ok = reader.ParseExif(payload.data(), static_cast<uint32_t>(payload.size()));
    }
    const ExifSummary& s() const { return reader.Summary(); }
};

} // namespace

TEST(ExifSections, PaddingBeforeAMarkerIsAcceptedUpToFiveBytes) {
    const Bytes picture = qtJpeg(blocks(8, 8));
    const TiffBuilder t(false);
    const Bytes app1 = section(0xE1, exifPayload(t.Build({t.Short(274, 3)})));
    // Two extra FF plus the section's own FF leave three FF bytes before E1.
    Bytes padded = {0xFF, 0xFF};
    padded.insert(padded.end(), app1.begin(), app1.end()); // FF D8 FF FF FF E1
    Scan three(withSections(padded, picture));
    EXPECT_TRUE(three.ok);
    EXPECT_TRUE(three.reader.Summary().isExif);
    EXPECT_EQ(three.reader.Summary().orientation, 3);
    EXPECT_EQ(three.reader.Summary().width, 8);
    EXPECT_EQ(three.reader.Summary().process, 0xC0);

    Bytes seven(7, 0xFF);
    // Seven FF bytes, then the section without its own FF, go past the limit.
    seven.insert(seven.end(), app1.begin() + 1, app1.end());
    Scan tooMany(withSections(seven, picture));
    EXPECT_FALSE(tooMany.ok);
}

TEST(ExifSections, SectionCountIsLimited) {
    const Bytes picture = qtJpeg(blocks(8, 8));
    Bytes many;
    // Twenty-one small APP2 sections, more than the reader keeps.
    for (int i = 0; i < 21; ++i) {
        const Bytes s = section(0xE2, {uint8_t(i)});
        many.insert(many.end(), s.begin(), s.end());
    }
    Scan scan(withSections(many, picture));
    EXPECT_FALSE(scan.ok);
    EXPECT_STREQ(scan.reader.LastError(), "Too many sections in jpg file");

    // Nineteen sections and the start of scan fill all twenty places: the image data that image
    // mode keeps after them finds no room.
    Bytes nineteen;
    for (int i = 0; i < 19; ++i) {
        const Bytes s = section(0xE2, {uint8_t(i)});
        nineteen.insert(nineteen.end(), s.begin(), s.end());
    }
    const Bytes sos = section(0xDA, {1, 2, 3});
    nineteen.insert(nineteen.end(), sos.begin(), sos.end());
    // Two bytes of scan data, then end of image.
    nineteen.insert(nineteen.end(), {0x11, 0x22, 0xFF, 0xD9});
    // A bare FF D8 as the picture, so nothing follows the built sections.
    Scan full(withSections(nineteen, {0xFF, 0xD8}), EXIF_READ_IMAGE);
    EXPECT_FALSE(full.ok);
    EXPECT_STREQ(full.reader.LastError(), "Too many sections in jpg file");
}

TEST(ExifSections, MalformedStreams) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* text;
    };
    // Missing start of image and an early end of image fail without text; bad lengths and short
    // data each have their own message.
    const std::vector<Case> cases = {
        {"no start of image", {0xFF, 0xD9}, ""},
        {"length 1", {0xFF, 0xD8, 0xFF, 0xE2, 0x00, 0x01}, "invalid marker"},
        {"end after the marker", {0xFF, 0xD8, 0xFF, 0xE2}, "invalid marker"},
        {"short section", {0xFF, 0xD8, 0xFF, 0xE2, 0x00, 0x09, 1, 2}, "Premature end of file?"},
        {"end of image first", {0xFF, 0xD8, 0xFF, 0xD9, 0x00, 0x02}, ""},
    };
    for (const Case& c : cases) {
        Scan scan(c.bytes);
        EXPECT_FALSE(scan.ok) << c.what;
        EXPECT_STREQ(scan.reader.LastError(), c.text) << c.what;
    }
}

TEST(ExifSections, FirstCommentIsCleanedAndKept) {
    // Expected cleaning: CR LF becomes LF, the lone CR and byte 0x01 become '?', the tab stays,
    // giving "a\nb?\tc?d".
    const Bytes text = {'a', '\r', '\n', 'b', 0x01, '\t', 'c', '\r', 'd'};
    Bytes sections = section(0xFE, text);
    const Bytes second = section(0xFE, {'x'});
    sections.insert(sections.end(), second.begin(), second.end());
    const Bytes app0 = section(0xE0, {'J', 'F', 'I', 'F', 0});
    sections.insert(sections.end(), app0.begin(), app0.end());
    Scan scan(withSections(sections, qtJpeg(blocks(8, 8))));
    ASSERT_TRUE(scan.ok);
    EXPECT_STREQ(scan.reader.Summary().comments, "a\nb?\tc?d");
    ASSERT_NE(scan.reader.FindSection(0xFE), nullptr);
    // Only the first comment section survives, and no APP0 section is kept.
    int comments = 0;
    for (int i = 0; i < scan.reader.SectionCount(); ++i) {
        comments += scan.reader.SectionAt(i).type == 0xFE;
        EXPECT_NE(scan.reader.SectionAt(i).type, 0xE0); // application header 0 is dropped
    }
    EXPECT_EQ(comments, 1);
}

TEST(ExifParse, BigEndianValues) {
    const TiffBuilder t(true);
    Parsed p(t.Build({t.Text(271, "Lettora Camera Works"), t.Short(274, 6), t.Rational(282, 300, 1),
                      t.Rational(283, 72, 0), t.Short(296, 3)},
                     {t.Short(34855, 2), t.Rational(37377, 7, 1), t.Rational(33437, 28, 10),
                      t.Short(37385, 0x19), t.Short(40962, 1600), t.Long(40963, 1200),
                      t.Rational(41486, 800, 1), t.Short(41488, 2)}));
    // Traced values: 72/0 yields 0 instead of dividing; shutter speed 7 gives 2^-7 = 1/128 s;
    // 28/10 gives f/2.8; flash 0x19 has its lowest bit set, so flashUsed is 1.
    ASSERT_TRUE(p.ok) << p.reader.LastError();
    EXPECT_STREQ(p.s().cameraMake, "Lettora Camera Works");
    EXPECT_EQ(p.s().orientation, 6);
    EXPECT_FLOAT_EQ(p.s().xResolution, 300);
    EXPECT_FLOAT_EQ(p.s().yResolution, 0); // denominator 0
    EXPECT_FLOAT_EQ(p.s().resolutionUnit, 0.3937f);
    EXPECT_EQ(p.s().isoEquivalent, 400);
    EXPECT_FLOAT_EQ(p.s().exposureTime, 1.0f / 128);
    EXPECT_FLOAT_EQ(p.s().apertureFNumber, 2.8f);
    EXPECT_EQ(p.s().flashUsed, 1);
    EXPECT_FLOAT_EQ(p.s().ccdWidth, 2.0f); // 1600 * 1 / 800
}

TEST(ExifParse, LittleEndianOrderOfTagsAndTexts) {
    const TiffBuilder t(false);
    // A shutter speed seen first sets the exposure time; a later exposure time overwrites it.
    Parsed later(t.Build({t.Rational(37377, 7, 1), t.Rational(33434, 1, 50), t.Short(274, 9)}));
    // Orientation 9 lies outside 1 to 8, so it is left at 0 with a message while parsing still
    // succeeds.
    ASSERT_TRUE(later.ok);
    EXPECT_FLOAT_EQ(later.s().exposureTime, 0.02f);
    EXPECT_EQ(later.s().orientation, 0);
    EXPECT_STREQ(later.reader.LastError(), "Undefined rotation value");

    Parsed before(t.Build({t.Rational(33434, 1, 50), t.Rational(37377, 7, 1)}));
    EXPECT_FLOAT_EQ(before.s().exposureTime, 0.02f);

    // The first 8 bytes name the character code, ASCII padded with zeros; the text after it loses
    // its leading and trailing spaces, " Hello    " becoming "Hello".
    const std::string comment = std::string("ASCII\0\0\0 Hello", 14) + "    ";
    Parsed ascii(t.Build({{37510, 7, static_cast<uint32_t>(comment.size()),
                           Bytes(comment.begin(), comment.end())}}));
    EXPECT_STREQ(ascii.s().comments, "Hello");
    // Without a code prefix the 9 bytes are taken whole, minus trailing spaces.
    Parsed plain(t.Build({{37510, 7, 9, Bytes{'p', 'l', 'a', 'i', 'n', ' ', ' ', ' ', ' '}}}));
    EXPECT_STREQ(plain.s().comments, "plain");
}

// Values far outside their fields saturate instead of overflowing.
TEST(ExifParse, ExtremeValuesSaturate) {
    const TiffBuilder t(false);
    // A native double of 1e300 stored under format 12, the TIFF double.
    Bytes huge(8);
    const double big = 1e300;
    std::memcpy(huge.data(), &big, 8);
    // Format 9 is a signed 32-bit long, so 0x80000000 reads as INT32_MIN.
    Parsed p(t.Build({{34855, 9, 1, t.U32(0x80000000u)}, {282, 12, 1, huge}}));
    ASSERT_TRUE(p.ok) << p.reader.LastError();
    EXPECT_EQ(p.s().isoEquivalent, INT32_MIN);
    EXPECT_GT(p.s().xResolution, 1e38f);
}

TEST(ExifParse, BrokenBlocksFailWithTheirTexts) {
    const TiffBuilder t(false);
    // One entry, starting at 8 + 2 = 10.
    Bytes good = t.Build({t.Short(274, 1)});
    Bytes badFormat = good;
    // Byte 12 is the entry's format; 13 is beyond the highest TIFF format code, 12.
    badFormat[10 + 2] = 13; // the entry's format
    Bytes badPointer = t.Build({t.Text(271, "long enough")});
    // "long enough" plus its zero is 12 bytes, stored at offset 26 after the directory; 0xF0 in
    // the entry's value field points at 240, past the 38-byte block.
    badPointer[10 + 8] = 0xF0; // the value's offset
    Bytes badCount = good;
    // Byte 8 is the low byte of directory 0's entry count; 64 entries would need 770 bytes.
    badCount[8] = 0x40; // 64 entries
    // A sub-directory link to 5000 points past the block.
    Bytes badLink = t.Build({t.Long(34665, 5000)});
    struct Case {
        const char* what;
        Bytes payload;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"header",
         {'E', 'x', 'i', 'f', 1, 0, 'I', 'I', 42, 0, 8, 0, 0, 0},
         "Incorrect Exif header"},
        {"byte order", exifPayload({'X', 'X', 42, 0, 8, 0, 0, 0}),
         "Invalid Exif alignment marker."},
        {"magic", exifPayload({'I', 'I', 43, 0, 8, 0, 0, 0}), "Invalid Exif start (1)"},
        {"short", exifPayload({'I', 'I', 42, 0}), "Invalid Exif start (1)"},
        {"format", exifPayload(badFormat), "Illegal format code in EXIF dir"},
        {"pointer", exifPayload(badPointer), "Illegal pointer offset value in EXIF."},
        {"count", exifPayload(badCount), "Illegally sized directory"},
        {"link", exifPayload(badLink), "Illegal subdirectory link"},
    };
    for (const Case& c : cases) {
        CPictureExifInfo reader;
        EXPECT_FALSE(reader.ParseExif(c.payload.data(), static_cast<uint32_t>(c.payload.size())))
            << c.what;
        EXPECT_STREQ(reader.LastError(), c.text) << c.what;
    }
}

TEST(ExifParse, LinkedDirectoriesEndAtTheNestingLimitAndLoops) {
    const TiffBuilder t(false);
    // Directory 0 links to itself through a sub-directory tag and through its next link.
    Bytes loop = t.Build({t.Long(34665, 8), t.Long(40965, 8), t.Short(274, 5)});
    // Directory 0's next link follows its three 12-byte entries at 8 + 2 + 36 = 46; setting it to
    // 8 points back at directory 0.
    loop[8 + 2 + 12 * 3] = 8;
    Parsed looped(loop);
    EXPECT_TRUE(looped.ok);
    EXPECT_EQ(looped.s().orientation, 5);

    // A chain of six directories, each linking to the next: the sixth is too deep, which fails
    // only that one.
    Bytes chain = {'I', 'I', 42, 0, 8, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        // Each directory is 18 bytes (count, one entry, next link), so each links to the byte just
        // past itself: the first, at 8, links to 26.
        const uint32_t next = static_cast<uint32_t>(chain.size() + 18);
        // One little-endian entry: tag 0x8769 (34665), format 4, count 1, value next, then a zero
        // next link.
        const Bytes dir = {1, 0, 0x69, 0x87, 4, 0, 1, 0, 0, 0, uint8_t(next), uint8_t(next >> 8),
                           0, 0, 0,    0,    0, 0};
        chain.insert(chain.end(), dir.begin(), dir.end());
    }
    // The sixth directory links to 116, where only these four zero bytes lie.
    chain.insert(chain.end(), {0, 0, 0, 0});
    Parsed deep(chain);
    EXPECT_TRUE(deep.ok);
    EXPECT_STREQ(deep.reader.LastError(),
                 "Maximum directory nesting exceeded (corrupt exif header)");
}

TEST(ExifWrite, NeedsTheImageData) {
    // A scan in the default metadata mode keeps too little to write the file back.
    Scan metadata(qtJpeg(blocks(8, 8)));
    ASSERT_TRUE(metadata.ok);
    CPictureMemFile out;
    ASSERT_TRUE(out.OpenNew());
    EXPECT_FALSE(metadata.reader.WriteSections(&out));
    EXPECT_STREQ(metadata.reader.LastError(), "Can't write exif : didn't read all");

    // Image mode keeps no comment; without an application header first, a JFIF header is put
    // in front of the quantisation table.
    Scan image(withSections(section(0xFE, {'h', 'i'}), qtJpeg(blocks(8, 8))), EXIF_READ_IMAGE);
    ASSERT_TRUE(image.ok);
    ASSERT_TRUE(image.reader.WriteSections(&out));
    const Bytes written = contents(out);
    ASSERT_GT(written.size(), 24u);
    // After FF D8 comes APP0 with length 16 and "JFIF\0"; 2 + 2 + 16 = 20 is where the FF DB
    // quantisation table marker must start.
    EXPECT_EQ(Bytes(written.begin() + 2, written.begin() + 11),
              (Bytes{0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0}));
    EXPECT_EQ(Bytes(written.begin() + 20, written.begin() + 22), (Bytes{0xFF, 0xDB}));
    EXPECT_FALSE(qtRead(written).isNull());
}

TEST(JpegRead, ColourAndGreyFromQt) {
    const QImage image = blocks(48, 32);
    CPicture colour;
    // Quality 100; only block centres (8, 24 and 40 across, 8 and 24 down) are compared, within 3.
    ASSERT_TRUE(decode(colour, qtJpeg(image, 100), IMAGE_ANY)) << colour.LastError();
    EXPECT_EQ(colour.FormatId(), static_cast<uint32_t>(IMAGE_JPG));
    EXPECT_EQ(colour.BitCount(), 24);
    EXPECT_FALSE(colour.IsIndexed());
    for (int y = 8; y < 32; y += 16)
        for (int x = 8; x < 48; x += 16) {
            // Qt row y is picture row 31 - y, as picture rows count from the bottom.
            const PictureColour c = colour.ColourAt(x, 31 - y, false);
            const QRgb q = image.pixel(x, y);
            EXPECT_NEAR(c.rgbRed, qRed(q), 3) << x << "," << y;
            EXPECT_NEAR(c.rgbGreen, qGreen(q), 3) << x << "," << y;
            EXPECT_NEAR(c.rgbBlue, qBlue(q), 3) << x << "," << y;
        }

    QImage greyImage(16, 8, QImage::Format_Grayscale8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            greyImage.setPixel(x, y, qRgb(x < 8 ? 40 : 210, x < 8 ? 40 : 210, x < 8 ? 40 : 210));
    CPicture grey;
    ASSERT_TRUE(decode(grey, qtJpeg(greyImage, 100))) << grey.LastError();
    EXPECT_EQ(grey.BitCount(), 8);
    // Grey JPEGs decode to 8 bits with a 256-entry grey palette, so an index equals its grey
    // level.
    EXPECT_EQ(grey.ColoursUsed(), 256u);
    EXPECT_TRUE(grey.HasGreyPalette());
    EXPECT_NEAR(grey.IndexAt(2, 3), 40, 2);
    EXPECT_NEAR(grey.IndexAt(12, 3), 210, 2);
}

TEST(JpegRead, AdobeCmykIsWeightedByBlack) {
    // libjpeg writes the CMYK file; values as stored by Adobe applications.
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = 16;
    cinfo.image_height = 8;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    uint8_t row[16 * 4];
    for (int x = 0; x < 16; ++x) {
        // Left and right halves as stored bytes; the expected colours follow from multiplying each
        // channel by K / 255: 200, 100, 50 on the left and 255 * 128 / 255 = 128 on the right.
        const uint8_t left[4] = {200, 100, 50, 255}, right[4] = {255, 255, 255, 128};
        std::memcpy(row + 4 * x, x < 8 ? left : right, 4);
    }
    // The same row is written 8 times.
    JSAMPROW rows[1] = {row};
    for (int y = 0; y < 8; ++y)
        jpeg_write_scanlines(&cinfo, rows, 1);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const Bytes file(out, out + size);
    // jpeg_mem_dest allocated out with malloc; it is freed once the bytes are copied.
    std::free(out);

    CPicture p;
    ASSERT_TRUE(decode(p, file)) << p.LastError();
    EXPECT_EQ(p.BitCount(), 24);
    // Picture (3, 4) lies in the left half and (12, 4) in the right.
    const PictureColour left = p.ColourAt(3, 4, false), right = p.ColourAt(12, 4, false);
    EXPECT_NEAR(left.rgbRed, 200, 3);
    EXPECT_NEAR(left.rgbGreen, 100, 3);
    EXPECT_NEAR(left.rgbBlue, 50, 3);
    EXPECT_NEAR(right.rgbRed, 128, 3);
    EXPECT_NEAR(right.rgbBlue, 128, 3);
}

TEST(JpegRead, ResolutionFromDensityOrExif) {
    QImage image = blocks(8, 8);
    image.setDotsPerMeterX(2835); // 72 dots per inch
    image.setDotsPerMeterY(2835);
    const Bytes qt = qtJpeg(image);
    // Qt puts JFIF APP0 right after FF D8; byte 13 is the density unit and bytes 14 to 17 the
    // big-endian x and y densities.
    ASSERT_EQ(Bytes(qt.begin() + 2, qt.begin() + 4), (Bytes{0xFF, 0xE0}));
    ASSERT_EQ(qt[13], 1); // dots per inch
    CPicture inch;
    ASSERT_TRUE(decode(inch, qt));
    EXPECT_EQ(inch.XResolution(), 72);
    EXPECT_EQ(inch.YResolution(), 72);

    struct Case {
        uint8_t unit;
        int xDensity, yDensity, x, y;
    };
    // Unit 2 (per centimetre) 28 gives 28 * 2.54 = 71.12, so 71; unit 0 scales the 1 : 2 ratio
    // from 96; unit 1 with densities of 0 falls back to 96.
    for (const Case& c : {Case{2, 28, 28, 71, 71}, Case{0, 1, 2, 96, 192}, Case{1, 0, 0, 96, 96}}) {
        Bytes patched = qt;
        patched[13] = c.unit;
        patched[14] = uint8_t(c.xDensity >> 8), patched[15] = uint8_t(c.xDensity);
        patched[16] = uint8_t(c.yDensity >> 8), patched[17] = uint8_t(c.yDensity);
        CPicture p;
        ASSERT_TRUE(decode(p, patched));
        EXPECT_EQ(p.XResolution(), c.x) << int(c.unit);
        EXPECT_EQ(p.YResolution(), c.y) << int(c.unit);
    }

    // An EXIF block's resolution wins over the density; centimetres are turned into inches.
    const TiffBuilder t(false);
    const Bytes app1 = section(
        0xE1,
        exifPayload(t.Build({t.Rational(282, 118, 1), t.Rational(283, 59, 1), t.Short(296, 3)})));
    CPicture exif;
    ASSERT_TRUE(decode(exif, withSections(app1, qt)));
    EXPECT_EQ(exif.XResolution(), 299);
    EXPECT_EQ(exif.YResolution(), 149);
}

TEST(JpegRead, DamagedAndTruncatedFiles) {
    const Bytes good = qtJpeg(blocks(32, 32));
    CPicture empty;
    EXPECT_FALSE(decode(empty, {}));
    EXPECT_STREQ(empty.LastError(), "Empty input file");

    CPicture text;
    EXPECT_FALSE(decode(text, {'h', 'e', 'l', 'l', 'o'}));
    // The message shows the first two bytes, 'h' and 'e', in hex.
    EXPECT_STREQ(text.LastError(), "Not a JPEG file: starts with 0x68 0x65");

    // Cut in the middle of the scan: libjpeg fills in the rest, and the picture is whole.
    size_t scan = 0;
    // Finds the first FF DA start-of-scan marker.
    while (scan + 1 < good.size() && !(good[scan] == 0xFF && good[scan + 1] == 0xDA))
        ++scan;
    ASSERT_LT(scan + 40, good.size());
    CPicture cut;
    // Keeps bytes up to halfway between the start of scan and the end of the file.
    ASSERT_TRUE(
        decode(cut, Bytes(good.begin(), good.begin() + static_cast<long>(scan + good.size()) / 2)))
        << cut.LastError();
    EXPECT_EQ(cut.GetWidth(), 32);
    EXPECT_EQ(cut.GetHeight(), 32);
    EXPECT_STREQ(cut.LastError(), "");

    // Every seventh prefix; results are ignored, only returning matters.
    for (size_t n = 0; n < good.size(); n += 7) {
        CPicture p;
        decode(p, Bytes(good.begin(), good.begin() + static_cast<long>(n)), IMAGE_ANY);
    }
}

TEST(JpegRead, EndlessProgressiveScansAreRefused) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = cinfo.image_height = 8;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    // An 8 x 8 grey picture in several progressive scans, so the first scan can be repeated.
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    uint8_t row[8] = {1, 50, 90, 120, 160, 200, 230, 255};
    JSAMPROW rows[1] = {row};
    for (int y = 0; y < 8; ++y)
        jpeg_write_scanlines(&cinfo, rows, 1);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const Bytes file(out, out + size);
    std::free(out);

    // The first scan, from its start-of-scan marker to the next marker, is repeated.
    auto marker = [&](size_t from, std::initializer_list<uint8_t> types) {
        // Returns the first FF followed by one of types at or after from, or file.size() if there
        // is none.
        for (size_t i = from; i + 1 < file.size(); ++i)
            if (file[i] == 0xFF &&
                std::find(types.begin(), types.end(), file[i + 1]) != types.end())
                return i;
        return file.size();
    };
    const size_t first = marker(0, {0xDA});
    // The first scan ends at the next start of scan, Huffman table or end of image.
    const size_t next = marker(first + 2, {0xDA, 0xC4, 0xD9});
    ASSERT_LT(next, file.size());
    Bytes repeated(file.begin(), file.begin() + static_cast<long>(first));
    // 1001 copies of the first scan exceed the reader's scan limit, whereas the untouched file
    // decodes.
    for (int i = 0; i < 1001; ++i)
        repeated.insert(repeated.end(), file.begin() + static_cast<long>(first),
                        file.begin() + static_cast<long>(next));
    repeated.insert(repeated.end(), file.begin() + static_cast<long>(next), file.end());

    CPicture fine;
    EXPECT_TRUE(decode(fine, file)) << fine.LastError();
    CPicture endless;
    EXPECT_FALSE(decode(endless, repeated));
    EXPECT_STREQ(endless.LastError(), "Too many scans in JPEG file");
}

TEST(JpegRead, SizeOnlyScaleAndCancel) {
    const Bytes bytes = qtJpeg(blocks(40, 24));
    CPicture size;
    size.SetEscape(-1);
    ASSERT_TRUE(decode(size, bytes, IMAGE_ANY));
    EXPECT_EQ(size.GetWidth(), 40);
    EXPECT_EQ(size.GetHeight(), 24);
    EXPECT_EQ(size.FormatId(), static_cast<uint32_t>(IMAGE_JPG));
    EXPECT_FALSE(size.IsValid());

    CPicture cancelled;
    // SetEscape(3) stops the decode part way: it fails with an empty error and no valid image.
    cancelled.SetEscape(3);
    EXPECT_FALSE(decode(cancelled, bytes));
    EXPECT_STREQ(cancelled.LastError(), "");
    EXPECT_FALSE(cancelled.IsValid());
}

TEST(JpegWrite, RoundTripThroughQt) {
    CPicture p;
    ASSERT_TRUE(decode(p, qtJpeg(blocks(24, 16), 100)));
    p.SetXResolution(300);
    p.SetYResolution(150);
    const Bytes written = encode(p);
    ASSERT_FALSE(written.empty()) << p.LastError();
    const QImage qt = qtRead(written);
    ASSERT_FALSE(qt.isNull());
    EXPECT_EQ(qt.size(), QSize(24, 16));
    EXPECT_FALSE(qt.isGrayscale());
    // 300 dots per inch is 300 / 0.0254 = 11811 dots per metre.
    EXPECT_EQ(qt.dotsPerMeterX(), 11811);
    // Picture (4, 12) is Qt (4, 15 - 12 = 3).
    const PictureColour c = p.ColourAt(4, 12, false);
    EXPECT_NEAR(qRed(qt.pixel(4, 3)), c.rgbRed, 6);
    EXPECT_NEAR(qBlue(qt.pixel(4, 3)), c.rgbBlue, 6);

    CPicture back;
    ASSERT_TRUE(decode(back, written));
    EXPECT_EQ(back.XResolution(), 300);
    EXPECT_EQ(back.YResolution(), 150);
    EXPECT_EQ(back.BitCount(), 24);

    // An 8-bit picture with a grey ramp palette, filled with index 77, must be written as a grey
    // JPEG.
    CPicture grey(8, 8, 8, IMAGE_BMP);
    grey.MakeGreyPalette();
    grey.Clear(77);
    const Bytes greyFile = encode(grey);
    ASSERT_FALSE(greyFile.empty());
    EXPECT_TRUE(qtRead(greyFile).isGrayscale());
}

TEST(JpegWrite, RefusedPicturesLeaveTheStreamUntouched) {
    CPicture palette(4, 4, 4, IMAGE_BMP);
    // One coloured palette entry rules out both RGB and grey.
    palette.SetPaletteEntry(3, 10, 200, 30, 0);
    // A 4-bit picture whose 16 entries are (i, i, i) is no 8-bit grey ramp either.
    CPicture darkGreys(4, 4, 4, IMAGE_BMP);
    for (uint8_t i = 0; i < 16; ++i)
        darkGreys.SetPaletteEntry(i, i, i, i, 0);
    for (CPicture* p : {&palette, &darkGreys}) {
        CPictureMemFile file;
        ASSERT_TRUE(file.OpenNew());
        EXPECT_FALSE(p->Encode(&file, IMAGE_JPG));
        EXPECT_STREQ(p->LastError(), "JPEG can save only RGB or GreyScale images");
        // A size of 0 shows the refusal came before any byte was written.
        EXPECT_EQ(file.Size(), 0);
    }

    class FullDisk : public CPictureMemFile {
    public:
        // Reports 0 bytes for every write, so libjpeg's write error is raised.
        size_t Write(const void*, size_t, size_t) override { return 0; }
    } full;
    CPicture colour(64, 64, 24, IMAGE_BMP);
    EXPECT_FALSE(colour.Encode(&full, IMAGE_JPG));
    EXPECT_STREQ(colour.LastError(), "Output file write error --- out of disk space?");
}

TEST(JpegWrite, ExifBlockOfTheFileReadIsCarriedOver) {
    const TiffBuilder t(false);
    const Bytes app1 =
        section(0xE1, exifPayload(t.Build({t.Text(272, "Model Nine"), t.Short(274, 8)})));
    Bytes sections = app1;
    const Bytes com = section(0xFE, {'n', 'o', 't', 'e'});
    sections.insert(sections.end(), com.begin(), com.end());
    CPictureJPG jpeg;
    Bytes original = withSections(sections, qtJpeg(blocks(16, 16)));
    CPictureMemFile in(original.data(), static_cast<int32_t>(original.size()));
    // CPictureJPG decoded directly keeps its EXIF reader, whose sections Encode writes out again.
    ASSERT_TRUE(jpeg.Decode(&in));
    ASSERT_NE(jpeg.ExifReader(), nullptr);
    EXPECT_STREQ(jpeg.ExifReader()->Summary().cameraModel, "Model Nine");

    CPictureMemFile out;
    ASSERT_TRUE(out.OpenNew());
    ASSERT_TRUE(jpeg.Encode(&out)) << jpeg.LastError();
    const Bytes written = contents(out);
    ASSERT_GT(written.size(), app1.size() + 2);
    // The original APP1 comes right after FF D8, then the comment section, 8 bytes: FF FE, length
    // 6, "note".
    EXPECT_EQ(Bytes(written.begin() + 2, written.begin() + 2 + app1.size()), app1);
    EXPECT_EQ(Bytes(written.begin() + 2 + app1.size(), written.begin() + 2 + app1.size() + 8), com);
    EXPECT_FALSE(qtRead(written).isNull());
    Scan again(written);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.reader.Summary().orientation, 8);
    EXPECT_EQ(again.reader.Summary().width, 16);
}

TEST(JpegDispatch, LoadingAsJpegFallsBackToTheProbe) {
    const ScratchFolder scratch;
    const std::string base = (scratch / "dispatch").string();
    auto write = [](const std::string& path, const Bytes& bytes) {
        FILE* f = std::fopen(path.c_str(), "wb");
        // ASSERT_NE inside a lambda that returns void returns only from the lambda on failure.
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    QByteArray png;
    {
        QBuffer buffer(&png);
        ASSERT_TRUE(blocks(6, 5).save(&buffer, "PNG"));
    }
    write(base + ".png", Bytes(png.begin(), png.end()));
    write(base + ".txt", {'p', 'l', 'a', 'i', 'n', ' ', 't', 'e', 'x', 't', '\n'});

    CPicture picture;
    // Asking for JPEG on a PNG file falls back to probing, which loads it as PNG.
    ASSERT_TRUE(picture.LoadFile((base + ".png").c_str(), IMAGE_JPG));
    EXPECT_EQ(picture.FormatId(), static_cast<uint32_t>(IMAGE_PNG));
    EXPECT_EQ(picture.GetWidth(), 6);

    CPicture text;
    EXPECT_FALSE(text.LoadFile((base + ".txt").c_str(), IMAGE_JPG));
    // The JPEG reader's message names the first two bytes, 'p' and 'l', in hex; under IMAGE_ANY
    // the probe's generic message is given instead.
    EXPECT_STREQ(text.LastError(), "Not a JPEG file: starts with 0x70 0x6c");
    EXPECT_FALSE(text.LoadFile((base + ".txt").c_str(), IMAGE_ANY));
    EXPECT_STREQ(text.LastError(), "Decode: Unknown or wrong format");
}
