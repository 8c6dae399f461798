// Metafiles built byte by byte: placeable Windows metafiles and enhanced metafiles read into
// pictures, their canvas sizes, the pixels drawn on the magenta canvas, and the refusals.
#include "picture/picture.h"
#include "picture/streams.h"
#include "picture/tests/codec_test_support.h"
#include "picture/wmf.h"
#include "platform/gdi_types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

constexpr win::COLORREF red = 0x0000FF;

void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, static_cast<uint16_t>(v));
    put16(b, static_cast<uint16_t>(v >> 16));
}
void patch32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A placeable Windows metafile: the 22-byte header with a correct checksum unless told
// otherwise, the 18-byte metafile header and the records.
class Wmf {
public:
    Wmf(int left, int top, int right, int bottom, int unitsPerInch) {
        put32(b_, 0x9AC6CDD7);
        put16(b_, 0);
        for (int v : {left, top, right, bottom, unitsPerInch})
            put16(b_, static_cast<uint16_t>(v));
        put32(b_, 0);
        uint16_t sum = 0;
        for (size_t i = 0; i < 20; i += 2)
            sum ^= static_cast<uint16_t>(b_[i] | (b_[i + 1] << 8));
        put16(b_, sum);
        put16(b_, 1);     // in memory
        put16(b_, 9);     // header size in words
        put16(b_, 0x300); // version
        put32(b_, 0);     // size in words, patched
        put16(b_, 2);     // objects
        put32(b_, 0);
        put16(b_, 0);
    }
    Wmf& add(uint16_t function, std::initializer_list<int> params) {
        put32(b_, static_cast<uint32_t>(3 + params.size()));
        put16(b_, function);
        for (int p : params)
            put16(b_, static_cast<uint16_t>(p));
        return *this;
    }
    // Window 0..extent in both directions; a red brush and no outline.
    Wmf& redFill(int extent) {
        add(win::META_SETWINDOWORG, {0, 0});
        add(win::META_SETWINDOWEXT, {extent, extent});
        add(win::META_CREATEBRUSHINDIRECT, {win::BS_SOLID, int(red & 0xFFFF), int(red >> 16), 0});
        add(win::META_CREATEPENINDIRECT, {win::PS_NULL, 0, 0, 0, 0});
        return add(win::META_SELECTOBJECT, {0}).add(win::META_SELECTOBJECT, {1});
    }
    Wmf& rectangle(int l, int t, int r, int b) { return add(win::META_RECTANGLE, {b, r, t, l}); }
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out = b_;
        put32(out, 3);
        put16(out, win::META_EOF);
        patch32(out, 22 + 6, static_cast<uint32_t>((out.size() - 22) / 2));
        return out;
    }

private:
    std::vector<uint8_t> b_;
};

// An enhanced metafile whose bounds are the given device pixels; its frame maps one logical
// unit to one pixel of a canvas of the bounds' size.
class Emf {
public:
    Emf(int left, int top, int right, int bottom) {
        put32(b_, win::EMR_HEADER);
        put32(b_, 108);
        for (int v : {left, top, right, bottom})
            put32(b_, static_cast<uint32_t>(v));
        for (int v : {left * 10, top * 10, right * 10, bottom * 10})
            put32(b_, static_cast<uint32_t>(v));
        put32(b_, win::ENHMETA_SIGNATURE);
        put32(b_, 0x10000);
        put32(b_, 0); // bytes, patched
        put32(b_, 0); // records, patched
        put16(b_, 4); // handles
        put16(b_, 0);
        for (uint32_t v : {0u, 0u, 0u, 1000u, 1000u, 100u, 100u, 0u, 0u, 0u, 0u, 0u})
            put32(b_, v);
        records_ = 1;
    }
    Emf& add(uint32_t type, std::initializer_list<uint32_t> words) {
        put32(b_, type);
        put32(b_, static_cast<uint32_t>(8 + 4 * words.size()));
        for (uint32_t w : words)
            put32(b_, w);
        ++records_;
        return *this;
    }
    Emf& redFill() {
        add(win::EMR_CREATEBRUSHINDIRECT, {1, win::BS_SOLID, red, 0});
        return add(win::EMR_SELECTOBJECT, {1})
            .add(win::EMR_SELECTOBJECT, {0x80000000 | win::NULL_PEN});
    }
    Emf& rectangle(int l, int t, int r, int b) {
        return add(win::EMR_RECTANGLE, {uint32_t(l), uint32_t(t), uint32_t(r), uint32_t(b)});
    }
    std::vector<uint8_t> bytes(const std::vector<uint32_t>& palette = {}) const {
        std::vector<uint8_t> out = b_;
        const auto eofSize = static_cast<uint32_t>(20 + 4 * palette.size());
        put32(out, win::EMR_EOF);
        put32(out, eofSize);
        put32(out, static_cast<uint32_t>(palette.size()));
        put32(out, 16);
        for (uint32_t entry : palette)
            put32(out, entry);
        put32(out, eofSize);
        patch32(out, 48, static_cast<uint32_t>(out.size()));
        patch32(out, 52, records_ + 1);
        return out;
    }

private:
    std::vector<uint8_t> b_;
    uint32_t records_ = 0;
};

bool decode(CPicture& picture, std::vector<uint8_t> bytes, int formatId = IMAGE_WMF) {
    return decodeBytes(picture, std::move(bytes), formatId);
}

bool isRed(const PictureColour& c) {
    return c.rgbRed == 255 && c.rgbGreen == 0 && c.rgbBlue == 0;
}
bool isMagenta(const PictureColour& c) {
    return c.rgbRed == 255 && c.rgbGreen == 0 && c.rgbBlue == 255;
}

} // namespace

TEST(WmfRead, PlaceableCanvasFromBoundingBoxAndUnitsPerInch) {
    struct Case {
        int left, top, right, bottom, unitsPerInch, width, height;
    };
    // The screen has 96 pixels per inch; sizes are divided down, never rounded up.
    const Case cases[] = {
        {0, 0, 1440, 1440, 1440, 96, 96},  {0, 0, 720, 2880, 1440, 48, 192},
        {-100, -50, 100, 50, 200, 96, 48}, {0, 0, 1000, 1000, 2540, 37, 37},
        {0, 0, 3, 1, 1, 288, 96},
    };
    for (const Case& c : cases) {
        CPicture p;
        ASSERT_TRUE(decode(p, Wmf(c.left, c.top, c.right, c.bottom, c.unitsPerInch).bytes()))
            << p.LastError();
        EXPECT_EQ(p.GetWidth(), c.width) << c.right;
        EXPECT_EQ(p.GetHeight(), c.height) << c.right;
        EXPECT_EQ(p.FormatId(), static_cast<uint32_t>(IMAGE_WMF));
        EXPECT_EQ(p.BitCount(), 24);
    }
}

TEST(WmfRead, DrawnPixelsOnMagentaCanvasFoundByProbing) {
    // A red square over the top-left quarter of a 1-inch picture.
    Wmf wmf(0, 0, 1440, 1440, 1440);
    wmf.redFill(1440).rectangle(0, 0, 720, 720);
    CPicture p;
    ASSERT_TRUE(decode(p, wmf.bytes(), IMAGE_ANY)) << p.LastError();
    EXPECT_EQ(p.FormatId(), static_cast<uint32_t>(IMAGE_WMF));
    ASSERT_EQ(p.GetWidth(), 96);
    ASSERT_EQ(p.GetHeight(), 96);
    // Picture rows count from the bottom: y 95 is the top row. Edges may be off by a pixel.
    EXPECT_TRUE(isRed(p.ColourAt(2, 93, false)));
    EXPECT_TRUE(isRed(p.ColourAt(45, 50, false)));
    EXPECT_TRUE(isMagenta(p.ColourAt(50, 93, false)));
    EXPECT_TRUE(isMagenta(p.ColourAt(2, 45, false)));
    EXPECT_TRUE(isMagenta(p.ColourAt(95, 0, false)));
    // Magenta names the unpainted area but, as for every 24-bit picture, no index is keyed.
    EXPECT_TRUE(isMagenta(p.TransparentColour()));
    EXPECT_EQ(p.TransparentIndex(), -1);
}

TEST(WmfRead, EnhancedMetafileCanvasIsItsBounds) {
    Emf emf(0, 0, 40, 30);
    emf.redFill().rectangle(0, 0, 20, 30);
    CPicture p;
    ASSERT_TRUE(decode(p, emf.bytes())) << p.LastError();
    ASSERT_EQ(p.GetWidth(), 40);
    ASSERT_EQ(p.GetHeight(), 30);
    EXPECT_TRUE(isRed(p.ColourAt(5, 15, false)));
    EXPECT_TRUE(isMagenta(p.ColourAt(30, 15, false)));

    // A palette in the metafile is realised for the play and changes nothing on a true-colour
    // canvas.
    CPicture withPalette;
    ASSERT_TRUE(decode(withPalette, emf.bytes({0x0000FF, 0x00FF00}))) << withPalette.LastError();
    EXPECT_TRUE(isRed(withPalette.ColourAt(5, 15, false)));
    EXPECT_TRUE(isMagenta(withPalette.ColourAt(30, 15, false)));
}

TEST(WmfRead, WideCanvasGoesThroughTheOffScreenBitmap) {
    Emf emf(0, 0, 3000, 100);
    emf.redFill().rectangle(2900, 0, 3000, 100);
    CPicture p;
    ASSERT_TRUE(decode(p, emf.bytes())) << p.LastError();
    ASSERT_EQ(p.GetWidth(), 3000);
    ASSERT_EQ(p.GetHeight(), 100);
    EXPECT_TRUE(isMagenta(p.ColourAt(0, 50, false)));
    EXPECT_TRUE(isMagenta(p.ColourAt(2800, 99, false)));
    EXPECT_TRUE(isRed(p.ColourAt(2950, 50, false)));
}

TEST(WmfRead, MetafileAfterOtherBytesInTheStream) {
    // Only the bytes from the stream's position on belong to the metafile.
    for (const std::vector<uint8_t>& metafile :
         {Wmf(0, 0, 1440, 720, 1440).bytes(), Emf(0, 0, 12, 8).bytes()}) {
        std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
        bytes.insert(bytes.end(), metafile.begin(), metafile.end());
        CPictureMemFile file(bytes.data(), static_cast<int32_t>(bytes.size()));
        ASSERT_TRUE(file.Seek(5, 0));
        CPictureWMF p;
        ASSERT_TRUE(p.Decode(&file)) << p.LastError();
        EXPECT_GT(p.GetWidth(), 0);
    }
}

TEST(WmfRead, ForcedSizesReplaceTheMetafilesOwn) {
    const std::vector<uint8_t> bytes = Wmf(0, 0, 1440, 1440, 1440).bytes();
    CPictureMemFile file(const_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
    CPictureWMF p;
    ASSERT_TRUE(p.Decode(&file, 50, 0)) << p.LastError();
    EXPECT_EQ(p.GetWidth(), 50);
    EXPECT_EQ(p.GetHeight(), 96);
}

TEST(WmfRead, RefusalsWithTheirTexts) {
    auto patched = [](std::vector<uint8_t> b, size_t at, uint8_t value) {
        b[at] = value;
        return b;
    };
    const std::vector<uint8_t> good = Wmf(0, 0, 1440, 1440, 1440).bytes();
    // The checksum no longer matches after any header byte changes, so each patch below also
    // rewrites the checksum to isolate the rule it tests.
    auto withChecksum = [](std::vector<uint8_t> b) {
        uint16_t sum = 0;
        for (size_t i = 0; i < 20; i += 2)
            sum ^= static_cast<uint16_t>(b[i] | (b[i + 1] << 8));
        b[20] = static_cast<uint8_t>(sum);
        b[21] = static_cast<uint8_t>(sum >> 8);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* text;
    };
    const Case cases[] = {
        {"wrong checksum", patched(good, 20, good[20] ^ 1), "corrupted WMF"},
        {"wrong key", withChecksum(patched(good, 0, 0xD6)), "corrupted WMF"},
        {"0 units per inch", withChecksum(patched(patched(good, 14, 0), 15, 0)), "corrupted WMF"},
        {"2541 units per inch", withChecksum(patched(patched(good, 14, 0xED), 15, 0x09)),
         "corrupted WMF"},
        {"metafile type 3", patched(good, 22, 3), "corrupted WMF"},
        {"records beyond the end", patched(good, 22 + 9, 0x10), "corrupted WMF"},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 30),
         "corrupted WMF"},
        {"nothing", {}, "corrupted WMF"},
        {"empty bounding box", Wmf(0, 0, 0, 0, 1440).bytes(), "empty WMF"},
        {"flat bounding box", Wmf(0, 0, 1440, 0, 1440).bytes(), "empty WMF"},
        {"reversed bounding box", Wmf(1440, 0, 0, 1440, 1440).bytes(), "empty WMF"},
        {"box under one pixel", Wmf(0, 0, 10, 10, 1440).bytes(), "empty WMF"},
        {"empty EMF bounds", Emf(0, 0, 0, 30).bytes(), "empty WMF"},
        {"reversed EMF bounds", Emf(0, 30, 40, 0).bytes(), "empty WMF"},
        // Bounds that would need gigabytes fail before any surface is made.
        {"huge EMF bounds", Emf(0, 0, 100000, 100000).bytes(), "PICTURE_MAX_MEMORY exceeded"},
        {"widest EMF bounds", Emf(INT32_MIN / 10, 0, INT32_MAX / 10, 1).bytes(),
         "PICTURE_MAX_MEMORY exceeded"},
    };
    for (const Case& c : cases) {
        CPictureWMF p;
        CPictureMemFile file(const_cast<uint8_t*>(c.bytes.data()),
                             static_cast<int32_t>(c.bytes.size()));
        EXPECT_FALSE(p.Decode(&file)) << c.what;
        EXPECT_STREQ(p.LastError(), c.text) << c.what;
        EXPECT_FALSE(p.IsValid()) << c.what;
    }
    CPictureWMF none;
    EXPECT_FALSE(none.Decode(nullptr));
}

TEST(WmfRead, EscapeValueCancelsOrAsksForTheSizeOnly) {
    for (int escape : {1, 2}) {
        CPicture p;
        p.SetEscape(escape);
        EXPECT_FALSE(decode(p, Wmf(0, 0, 1440, 1440, 1440).bytes())) << escape;
        EXPECT_STREQ(p.LastError(), "Cancelled") << escape;
        EXPECT_FALSE(p.IsValid());
    }
    for (const std::vector<uint8_t>& bytes :
         {Wmf(0, 0, 2880, 1440, 1440).bytes(), Emf(0, 0, 192, 96).bytes()}) {
        CPicture sized;
        sized.SetEscape(-1);
        ASSERT_TRUE(decode(sized, bytes, IMAGE_ANY)) << sized.LastError();
        EXPECT_EQ(sized.FormatId(), static_cast<uint32_t>(IMAGE_WMF));
        EXPECT_EQ(sized.GetWidth(), 192);
        EXPECT_EQ(sized.GetHeight(), 96);
        EXPECT_FALSE(sized.IsValid());
    }
    // The size of a metafile too large to draw is still told; an empty one is refused.
    CPicture huge;
    huge.SetEscape(-1);
    ASSERT_TRUE(decode(huge, Emf(0, 0, 100000, 100000).bytes()));
    EXPECT_EQ(huge.GetWidth(), 100000);
    CPicture empty;
    empty.SetEscape(-1);
    EXPECT_FALSE(decode(empty, Emf(0, 0, 0, 10).bytes()));
    EXPECT_STREQ(empty.LastError(), "empty WMF");
}

TEST(WmfWrite, SavingIsRefused) {
    CPicture p(4, 4, 24, IMAGE_BMP);
    CPictureMemFile file;
    file.OpenNew();
    EXPECT_FALSE(p.Encode(&file, IMAGE_WMF));
    EXPECT_STREQ(p.LastError(), "Save WMF not supported");
    EXPECT_EQ(file.Size(), 0);

    CPictureWMF empty;
    EXPECT_FALSE(empty.Encode(&file));
    EXPECT_STREQ(empty.LastError(), "Save WMF not supported");
    EXPECT_FALSE(empty.Encode(nullptr));
}
