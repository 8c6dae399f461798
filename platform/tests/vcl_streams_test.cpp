/*
 * Tests memory and file streams and string lists: positions, sizes and seeking, which error type
 * each failure throws, how text splits into lines, and CRLF saving. It also covers
 * case-insensitive search, conversion of wide lines through the system code page, and refusing a
 * directory or pipe where a file is expected.
 */
#include "platform/codepage.h"
#include "platform/vcl_exception.h"
#include "platform/vcl_streams.h"
#include "platform/vcl_string_list.h"
#include "testsupport/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace vcl;

TEST(VclMemoryStream, ReadsWritesAndSeeks) {
    TMemoryStream stream;
    stream.WriteBuffer("abcdef", 6);
    EXPECT_EQ(stream.GetSize(), 6);
    // Seek returns the new position: 6 minus 2 gives 4.
    EXPECT_EQ(stream.Seek(-2, SeekOrigin::End), 4);
    char two[3] = {};
    EXPECT_EQ(stream.Read(two, 5), 2); // only what is left
    EXPECT_STREQ(two, "ef");
    EXPECT_EQ(stream.Read(two, 1), 0);
    // A target before the start is refused, and the return value is the unchanged position 6.
    EXPECT_EQ(stream.Seek(-1, SeekOrigin::Beginning), 6); // refused, position kept
    stream.SetPosition(1);
    // Written from position 1, the 7 bytes replace "bcdef" and extend the stream from 6 to 8
    // bytes.
    stream.WriteBuffer("XYZ0123", 7); // overwrites and grows
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Memory()), 8), "aXYZ0123");
    EXPECT_EQ(stream.GetRemaining(), 0);
}

TEST(VclMemoryStream, ReadBufferThrowsOnShortRead) {
    TMemoryStream stream;
    stream.WriteBuffer("ab", 2);
    stream.SetPosition(0);
    char buffer[4];
    // Only 2 of the 3 bytes asked for are there, so ReadBuffer throws, while Read would return the
    // short count.
    EXPECT_THROW(stream.ReadBuffer(buffer, 3), EReadError);
    EXPECT_NO_THROW(stream.ReadBuffer(buffer, 0));
}

TEST(VclFileStream, RoundTripAndErrors) {
    const ScratchFolder scratch;
    const std::string path = (scratch / "file.bin").string();
    {
        TFileStream file(path, fmCreate);
        file.WriteBuffer("hello", 5);
        // SetSize truncates the file to 4 bytes, dropping the "o".
        file.SetSize(4);
        EXPECT_EQ(file.GetSize(), 4);
    }
    {
        TFileStream file(path, fmOpenRead);
        TMemoryStream copy;
        // A count of 0 copies from the current position to the end, here all 4 bytes.
        EXPECT_EQ(copy.CopyFrom(file, 0), 4);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.Memory()), 4), "hell");
        char byte;
        // The copy left the file at its end, so a 1-byte read comes up short.
        EXPECT_THROW(file.ReadBuffer(&byte, 1), EReadError);
        // A read-only file takes no bytes.
        EXPECT_THROW(file.WriteBuffer("x", 1), EWriteError);
    }
    std::remove(path.c_str());
    EXPECT_THROW(TFileStream(path, fmOpenRead), EFOpenError);
    // A missing parent folder makes creation fail with EFCreateError rather than EFOpenError.
    EXPECT_THROW(TFileStream("/nonexistent-dir/x.bin", fmCreate), EFCreateError);

    // A directory is no file: refused when opened, rather than read with the size its
    // directory offsets suggest.
    const std::string dir = ::testing::TempDir();
    EXPECT_THROW(TFileStream(dir, fmOpenRead), EFOpenError);
    TMemoryStream memory;
    EXPECT_THROW(memory.LoadFromFile(dir), EFOpenError);
    TStringList lines;
    EXPECT_THROW(lines.LoadFromFile(dir), EFOpenError);
}

TEST(VclStringList, SplitsLinesAndSavesWithCrLf) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // A line end after the last line adds no empty line, but a lone "\n" still gives one empty
    // line; an empty string gives none.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\n", {""}},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetText(c.text);
        ASSERT_EQ(list.Count(), static_cast<int>(c.lines.size())) << c.text;
        for (int i = 0; i < list.Count(); ++i)
            EXPECT_EQ(list.Get(i), c.lines[i]) << c.text;
    }
    TStringList list;
    list.Add("one");
    list.Add("Two");
    TMemoryStream stream;
    list.SaveToStream(stream);
    // The last line also gets CRLF.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Memory()), stream.GetSize()),
              "one\r\nTwo\r\n");
}

TEST(VclStringList, FindsIgnoringCaseAndKeepsDuplicates) {
    TStringList list;
    list.Add("localhost");
    list.Add("Example");
    list.Add("example");
    EXPECT_EQ(list.IndexOf("LOCALHOST"), 0);
    // Of two entries that match ignoring case, the first is found.
    EXPECT_EQ(list.IndexOf("EXAMPLE"), 1);
    EXPECT_EQ(list.IndexOf("other"), -1);
    EXPECT_EQ(list.Count(), 3);
    // An index out of range reads as an empty string instead of throwing.
    EXPECT_EQ(list.Get(-1), "");
    EXPECT_EQ(list.Get(3), "");
    EXPECT_FALSE(list.Delete(3));
    // A negative index appends at the end, here as index 3.
    list.Insert(-5, "last");
    EXPECT_EQ(list.Get(3), "last");
}

TEST(VclStringList, WideLinesAreStoredInTheSystemCodePage) {
    platform::setCodePageForTesting(1250);
    TWideStringList list;
    list.Add(u"Zażółć");
    list.Add(u"x");
    // The search ignores case, as the upper-case 'A' shows.
    EXPECT_EQ(list.IndexOf(u"ZAżółć"), 0);
    TMemoryStream stream;
    list.SaveToStream(stream);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Memory()), stream.GetSize()),
              "Za\xBF\xF3\xB3\xE6\r\nx\r\n");
    stream.SetPosition(0);
    TWideStringList again;
    again.LoadFromStream(stream);
    ASSERT_EQ(again.Count(), 2);
    EXPECT_EQ(again.Get(0), u"Zażółć");
    // Other tests in the same process see this setting, so it is set back to 0.
    platform::setCodePageForTesting(0);
}

TEST(VclFileStream, PipeInAFilesPlaceEndsInsteadOfWaiting) {
    const ScratchFolder scratch;
    const std::string path = (scratch / "pipe").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Opening a pipe waits for its other end; the alarm ends such a wait as a failure.
    ::alarm(10);
    {
        // Opening the pipe for reading returns without a writer.
        TFileStream pipe(path, fmOpenRead);
        char byte;
        EXPECT_EQ(pipe.Read(&byte, 1), 0); // nobody writes: the end of the data
    }
    TMemoryStream copy;
    EXPECT_THROW(copy.LoadFromFile(path), EReadError);        // no size to read, not a huge buffer
    // Opening for creation fails because no process has the pipe open for reading.
    EXPECT_THROW(TFileStream(path, fmCreate), EFCreateError); // nobody reads
    ::alarm(0);
}
