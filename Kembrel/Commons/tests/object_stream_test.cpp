/*
 * Tests how data objects are written to and read back from a stream. A hand-made byte layout is
 * checked both ways, saving and loading. Further tests cover round trips that keep object ids, the
 * file-version hook that skips properties and named lists, and the refusal of truncated, oversized
 * or invalid input. Before each test, SetUp installs the test model's factory and clears the hook.
 * The save and load helpers wrap an in-memory stream.
 */
#include "Kembrel/Commons/tests/test_model.h"
#include "platform/vcl_streams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace testmodel;

namespace {

// What a Record with Size 258, Height 1.5, Name "Ab" and three items, the middle one deleted,
// saves to: 258 is 0x0102, stored low byte first as 02 01, and the deleted item is not written, so
// the count is 2.
const std::vector<std::uint8_t> worked = {
    0x00, 0x00, 0x00, 0x00,                         // object id
    0x02, 0x01,                                     // Word 258
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F, // Double 1.5
    0x02, 0x41, 0x62,                               // Varchar "Ab"
    0x02, 0x00, 0x00, 0x00,                         // two visible items
    0x00, 0x00, 0x00, 0x00, 0x01,                   // id, true
    0x00, 0x00, 0x00, 0x00, 0x00,                   // id, false
};

class ObjectStreamTest : public ::testing::Test {
protected:
    void SetUp() override { install(); }

    // EXPECT rather than ASSERT is used here because gtest's ASSERT macros can only sit in
    // functions returning void.
    static std::vector<std::uint8_t> save(const TBasicDataObject& object) {
        vcl::TMemoryStream stream;
        EXPECT_TRUE(object.SaveToStream(stream));
        return stream.Bytes();
    }
    static bool load(TBasicDataObject& object, const std::vector<std::uint8_t>& bytes) {
        vcl::TMemoryStream stream;
        stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        // Writing leaves the position at the end, so it is set back to 0 or the load would start
        // with no bytes left to read.
        stream.SetPosition(0);
        return object.LoadFromStream(stream, "LTR310TSM4");
    }
};

} // namespace

TEST_F(ObjectStreamTest, WorkedExampleByteForByte) {
    Record record;
    record.Size.SetValue(258);
    record.Height.SetValue(1.5);
    record.Name.AssignText(u"Ab");
    record.Items->NewItemT()->Flag.SetValue(true);
    // This item is deleted, so it is left out of the bytes; the loaded list therefore has two
    // items, and its second one is the third created here.
    record.Items->NewItemT()->IsDeleted = true;
    record.Items->NewItemT()->Flag.SetValue(false);
    EXPECT_EQ(save(record), worked);

    Record loaded;
    ASSERT_TRUE(load(loaded, worked));
    EXPECT_EQ(loaded.Size.GetValue(), 258);
    EXPECT_EQ(loaded.Height.GetValue(), 1.5);
    EXPECT_EQ(loaded.Name.GetAsText(), u"Ab");
    ASSERT_EQ(loaded.Items->GetCount(), 2);
    EXPECT_TRUE(loaded.Items->ItemT(0)->Flag.GetValue());
    EXPECT_FALSE(loaded.Items->ItemT(1)->IsDeleted);
    // Saving what was loaded must give the same bytes again, so nothing is lost or added on the
    // way through.
    EXPECT_EQ(save(loaded), worked);
}

TEST_F(ObjectStreamTest, RoundTripKeepsIdsAndReplacesItems) {
    Project project;
    project.ObjectId = -5;
    project.Counter.SetValue(123456);
    Record* first = project.Records->NewItemT();
    first->ObjectId = 10;
    first->Name.AssignText(u"Zażółć");
    first->Items->NewItemT()->ObjectId = 11;
    project.Records->NewItemT()->ObjectId = 20; // an empty list inside writes its count 0

    Project loaded;
    // An item already in the list before loading, to show that loading replaces the visible items
    // rather than appending to them.
    Record* stale = loaded.Records->NewItemT();
    ASSERT_TRUE(load(loaded, save(project)));
    EXPECT_EQ(loaded.ObjectId, -5);
    EXPECT_EQ(loaded.Counter.GetValue(), 123456);
    ASSERT_EQ(loaded.Records->GetCount(), 2);
    EXPECT_NE(loaded.Records->ItemT(0), stale); // the old item stays a child only
    // The stale child plus the two loaded records.
    EXPECT_EQ(loaded.Records->GetChildCount(), 3);
    EXPECT_EQ(loaded.Records->ItemT(0)->Name.GetAsText(), u"Zażółć");
    EXPECT_EQ(loaded.Records->ItemT(0)->Items->ItemT(0)->ObjectId, 11);
    EXPECT_EQ(loaded.Records->ItemT(1)->Items->GetCount(), 0);
    EXPECT_EQ(save(loaded), save(project));
}

TEST_F(ObjectStreamTest, VersionHookSkipsPropertiesAndNamedLists) {
    // The hook decides by name whether a property or list is read at all; here only the name
    // "Kept" is, so every property is skipped.
    SetFileVersionHook([](const std::string& name, const std::string& sign) {
        EXPECT_EQ(sign, "LTR310TSM4");
        return name == "Kept";
    });
    Record record;
    record.Size.SetValue(7);
    // id 5, then the list's count 2 and two item ids; no property bytes at all.
    const std::vector<std::uint8_t> bytes = {5, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0};
    ASSERT_TRUE(load(record, bytes));
    EXPECT_EQ(record.ObjectId, 5);
    // Size was not read, so it keeps the value set before loading.
    EXPECT_EQ(record.Size.GetValue(), 7);
    ASSERT_EQ(record.Items->GetCount(), 2);
    EXPECT_EQ(record.Items->ItemT(1)->ObjectId, 8);

    record.Items->ListName = "Skipped";
    // The hook skips a list named "Skipped", so the four id bytes suffice and the list ends with
    // no items.
    ASSERT_TRUE(load(record, {9, 0, 0, 0}));
    EXPECT_EQ(record.Items->GetCount(), 0);
    record.Items->ListName = "Kept";
    EXPECT_FALSE(load(record, {9, 0, 0, 0})); // a list it keeps needs its count
}

TEST_F(ObjectStreamTest, DamagedStreamsFailToLoad) {
    // Every strict prefix of the worked bytes, from empty up to one byte short, must be refused.
    for (std::size_t length = 0; length < worked.size(); ++length) {
        Record record;
        EXPECT_FALSE(load(record, {worked.begin(), worked.begin() + length})) << length;
    }

    // A count beyond what the bytes that follow could hold is refused once the first item
    // tells the least an item takes: 4 bytes for an item, 4 + 2 + 8 + 1 + 4 for a record.
    std::vector<std::uint8_t> huge(worked.begin(), worked.begin() + 17);
    // The 17 bytes are the id, Word, Double and Varchar; then a count of 0xFFFFFFFF and one item
    // of id 0 with flag 1.
    huge.insert(huge.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1});
    int built = 0;
    SetDataObjectFactory([&](std::uint16_t typeId, bool withoutChildren) {
        ++built;
        return create(typeId, withoutChildren);
    });
    Record record;
    EXPECT_FALSE(load(record, huge));
    // Only the first item is built before the count is refused, and nothing is left in the list.
    EXPECT_EQ(built, 1);
    EXPECT_EQ(record.Items->GetChildCount(), 0);

    std::vector<std::uint8_t> twoRecords = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
    // Two records at 19 bytes each take 38 bytes, so 37 leaves the second one a byte short.
    twoRecords.resize(twoRecords.size() + 37); // one byte short of two records
    built = 0;
    Project project;
    EXPECT_FALSE(load(project, twoRecords));
    EXPECT_EQ(built, 1);
    twoRecords.push_back(0);
    EXPECT_TRUE(load(project, twoRecords));
    EXPECT_EQ(project.Records->GetCount(), 2);

    std::vector<std::uint8_t> notANumber = worked;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The Double starts at offset 6, after the 4-byte id and the 2-byte Word.
    std::memcpy(notANumber.data() + 6, &nan, 8);
    Record untouched;
    untouched.Height.SetValue(4.0);
    EXPECT_FALSE(load(untouched, notANumber));
    // A refused load leaves the property at the value it had before.
    EXPECT_EQ(untouched.Height.GetValue(), 4.0);

    SetDataObjectFactory({}); // nothing to build the items with
    EXPECT_FALSE(load(record, worked));
}

// Loads each seed file of the fuzz corpus into a fresh Project and checks whether it loads or is
// refused.
TEST_F(ObjectStreamTest, FuzzSeedsLoadOrFailAsExpected) {
    const struct {
        const char* file;
        bool loads;
    } cases[] = {
        {"project_valid.bin", true},         {"project_truncated.bin", false},
        {"project_huge_count.bin", false},   {"project_nan_height.bin", false},
        {"project_long_varchar.bin", false},
    };
    for (const auto& c : cases) {
        vcl::TMemoryStream stream;
        stream.LoadFromFile(std::string(LETTORA_TEST_DATA) + "../fuzz/corpus/" + c.file);
        Project project;
        EXPECT_EQ(project.LoadFromStream(stream, "LTR310TSM4"), c.loads) << c.file;
    }
}
