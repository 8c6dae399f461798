#include "renderer/blowfish.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes encode(const Bytes& input) {
    Bytes output(input.size() + 8, 0xEE);
    const uint32_t padded = Folvane_Encode(input.data(), output.data(), uint32_t(input.size()));
    output.resize(padded);
    return output;
}

// The published Blowfish vectors, with each 32-bit half laid out little-endian.
TEST(Blowfish, PublishedVectorsWithLittleEndianHalves) {
    struct Case {
        Bytes key, plain, cipher;
    };
    const Case cases[] = {
        {Bytes(8, 0x00), Bytes(8, 0x00), {0x45, 0x97, 0xF9, 0x4E, 0x78, 0xDD, 0x98, 0x61}},
        {Bytes(8, 0xFF), Bytes(8, 0xFF), {0xD5, 0x6F, 0x86, 0x51, 0x8A, 0xCB, 0x5E, 0xB8}},
        {Bytes(8, 0x11), Bytes(8, 0x11), {0x87, 0xDD, 0x66, 0x24, 0x9D, 0x3C, 0x96, 0x8B}},
        {{0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10},
         {0x67, 0x45, 0x23, 0x01, 0xEF, 0xCD, 0xAB, 0x89},
         {0x0F, 0xAB, 0xCE, 0x0A, 0x8D, 0xA2, 0xA0, 0xC6}},
        // Key 0123456789ABCDEF, plain 1111111111111111, cipher 61F9C3802281B096.
        {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
         Bytes(8, 0x11),
         {0x80, 0xC3, 0xF9, 0x61, 0x96, 0xB0, 0x81, 0x22}},
    };
    for (const Case& c : cases) {
        Folvane_SetKey(c.key.data(), int32_t(c.key.size()));
        EXPECT_EQ(encode(c.plain), c.cipher);
        Bytes decoded(8);
        Folvane_Decode(c.cipher.data(), decoded.data(), 8);
        EXPECT_EQ(decoded, c.plain);
    }
}

// The key bytes wrap round at the key's length, so a key repeated to 72 bytes schedules the
// same tables; bytes past the 72nd have no effect.
TEST(Blowfish, KeyWrapsAndOnlyTheFirst72BytesCount) {
    const Bytes plain = {1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes shortKey = {0xA1, 0xB2, 0xC3};
    Folvane_SetKey(shortKey.data(), 3);
    const Bytes expected = encode(plain);

    Bytes repeated;
    for (int i = 0; i < 72; ++i)
        repeated.push_back(shortKey[i % 3]);
    Folvane_SetKey(repeated.data(), 72);
    EXPECT_EQ(encode(plain), expected);

    repeated.push_back(0x5A);
    Folvane_SetKey(repeated.data(), 73);
    EXPECT_EQ(encode(plain), expected);

    repeated[71] ^= 1;
    Folvane_SetKey(repeated.data(), 72);
    EXPECT_NE(encode(plain), expected);
}

TEST(Blowfish, KeyLengthBelowOneKeepsTheKey) {
    const Bytes key = {'k', 'e', 'y'};
    const Bytes plain = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    Folvane_SetKey(key.data(), 3);
    const Bytes expected = encode(plain);
    const Bytes other = {'z'};
    Folvane_SetKey(other.data(), 0);
    Folvane_SetKey(other.data(), -5);
    Folvane_SetKey(nullptr, 8);
    EXPECT_EQ(encode(plain), expected);
}

TEST(Blowfish, PaddingWithZerosAndRoundTrip) {
    const Bytes key = {'s', 'e', 'c', 'r', 'e', 't'};
    Folvane_SetKey(key.data(), 6);

    uint8_t untouched = 0xEE;
    EXPECT_EQ(Folvane_Encode("x", &untouched, 0), 0u);
    EXPECT_EQ(untouched, 0xEE);

    const Bytes five = {'h', 'e', 'l', 'l', 'o'};
    const Bytes cipher = encode(five);
    ASSERT_EQ(cipher.size(), 8u);
    Bytes plain(8, 0xEE);
    Folvane_Decode(cipher.data(), plain.data(), 8);
    EXPECT_EQ(plain, (Bytes{'h', 'e', 'l', 'l', 'o', 0, 0, 0}));

    Bytes longer(100);
    for (std::size_t i = 0; i < longer.size(); ++i)
        longer[i] = uint8_t(i * 7);
    const Bytes longCipher = encode(longer);
    ASSERT_EQ(longCipher.size(), 104u);
    Bytes back(104);
    Folvane_Decode(longCipher.data(), back.data(), 104);
    back.resize(100);
    EXPECT_EQ(back, longer);
}

TEST(Blowfish, InPlaceMatchesSeparateBuffers) {
    const Bytes key = {9, 8, 7, 6, 5};
    Folvane_SetKey(key.data(), 5);
    const std::string text = "Exactness is the product.";
    const Bytes input(text.begin(), text.end());
    const Bytes separate = encode(input);

    // The trailing bytes of the buffer are not zero: in-place padding must clear them.
    Bytes buffer = input;
    buffer.resize(separate.size(), 0xCC);
    EXPECT_EQ(Folvane_Encode(buffer.data(), buffer.data(), uint32_t(input.size())),
              separate.size());
    EXPECT_EQ(buffer, separate);

    Folvane_Decode(buffer.data(), buffer.data(), uint32_t(buffer.size()));
    buffer.resize(input.size());
    EXPECT_EQ(buffer, input);
}

// An output that starts inside the input still encodes the original bytes.
TEST(Blowfish, PartlyOverlappingBuffersEncodeTheInput) {
    const Bytes key = {1, 2, 3, 4};
    Folvane_SetKey(key.data(), 4);
    const Bytes input = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    const Bytes expected = encode(input);
    Bytes buffer(32, 0);
    std::memcpy(buffer.data(), input.data(), input.size());
    EXPECT_EQ(Folvane_Encode(buffer.data(), buffer.data() + 4, 16), 16u);
    EXPECT_EQ(Bytes(buffer.begin() + 4, buffer.begin() + 20), expected);
}

TEST(Blowfish, DecodingWithAnotherKeyGivesOtherBytes) {
    const Bytes key = {'o', 'n', 'e'};
    const Bytes otherKey = {'t', 'w', 'o'};
    const Bytes plain = {'p', 'l', 'a', 'i', 'n', 't', 'x', 't'};
    Folvane_SetKey(key.data(), 3);
    const Bytes cipher = encode(plain);
    Folvane_SetKey(otherKey.data(), 3);
    Bytes decoded(8);
    Folvane_Decode(cipher.data(), decoded.data(), 8);
    EXPECT_NE(decoded, plain);
}

// A size that is not a whole number of blocks decodes every block it starts whole, so the length
// before padding gives back the text that was encoded.
TEST(Blowfish, DecodingTheLengthBeforePaddingGivesTheText) {
    const std::string key = "secret key";
    Folvane_SetKey(key.data(), int32_t(key.size()));
    const Bytes hello = {'h', 'e', 'l', 'l', 'o'};
    const Bytes cipher = encode(hello);
    ASSERT_EQ(cipher.size(), 8u);
    Bytes plain(8, 0xEE);
    Folvane_Decode(cipher.data(), plain.data(), 5);
    EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 5), hello);

    Bytes inPlace = cipher;
    Folvane_Decode(inPlace.data(), inPlace.data(), 5);
    EXPECT_EQ(inPlace, (Bytes{'h', 'e', 'l', 'l', 'o', 0, 0, 0}));

    Bytes longer(13, 'x');
    const Bytes longCipher = encode(longer);
    ASSERT_EQ(longCipher.size(), 16u);
    Bytes back(16, 0xEE);
    Folvane_Decode(longCipher.data(), back.data(), 13);
    EXPECT_EQ(Bytes(back.begin(), back.begin() + 13), longer);
}

// A size whose padding does not fit 32 bits is refused before anything is touched, and decoding
// stays within the size rounded up to whole blocks.
TEST(Blowfish, BoundsOfSizesAndBuffers) {
    const Bytes key = {42};
    Folvane_SetKey(key.data(), 1);
    uint8_t byte = 0xEE;
    EXPECT_EQ(Folvane_Encode(&byte, &byte, 0xFFFFFFFFu), 0u);
    EXPECT_EQ(byte, 0xEE);
    EXPECT_EQ(Folvane_Encode(nullptr, &byte, 4), 0u);
    EXPECT_EQ(Folvane_Encode(&byte, nullptr, 4), 0u);
    Folvane_Decode(nullptr, &byte, 8);
    EXPECT_EQ(byte, 0xEE);

    // Heap buffers of exactly one block for a size of 5: the sanitizer catches any access past
    // them.
    std::unique_ptr<uint8_t[]> in(new uint8_t[8]{1, 2, 3, 4, 5, 6, 7, 8});
    std::unique_ptr<uint8_t[]> out(new uint8_t[8]{});
    Folvane_Decode(in.get(), out.get(), 5);
    Folvane_Decode(in.get(), in.get(), 5);
    EXPECT_EQ(std::memcmp(in.get(), out.get(), 8), 0);
}

TEST(Blowfish, NothingHappensBeforeAKeyIsSet) {
    const CBlowfishCipher fresh;
    EXPECT_FALSE(fresh.HasKey());
    Bytes input(8, 3), output(8, 0xEE);
    EXPECT_EQ(fresh.Encode(input.data(), output.data(), 8), 0u);
    fresh.Decode(input.data(), output.data(), 8);
    EXPECT_EQ(output, Bytes(8, 0xEE));
}

} // namespace
