/*
 * Tests the two ini file classes against files in a scratch folder: TMemIniFile keeps an image
 * that changes only in memory until UpdateFile writes it, while TIniFile reads the file on each
 * lookup and writes on each change. The fixture writes and reads the file byte for byte and counts
 * visible directory entries, which shows whether a temporary file was left behind. The cases cover
 * lookup ignoring case, fallback on bad numbers, CRLF output, a byte order mark, pipes, the size
 * limit, links and refused writes. Some cases run under UnprivilegedScope so that root's override
 * cannot hide a permission failure.
 */
#include "platform/tests/unprivileged_scope.h"
#include "platform/vcl_exception.h"
#include "platform/vcl_ini_file.h"
#include "testsupport/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace vcl;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // Binary mode stops newline translation, so the bytes land exactly as given; the temporary
    // stream flushes and closes at the end of the statement, before the code under test opens the
    // file.
    void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    // A missing file reads as an empty string.
    std::string read() const {
        std::ifstream file(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    // Any name starting with '.' is skipped, which leaves out the "." and ".." entries, so an
    // empty folder counts 0.
    int filesInDir() const {
        int count = 0;
        DIR* dir = ::opendir(dir_.c_str());
        while (dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        ::closedir(dir);
        return count;
    }

    // Members initialise in declaration order, so scratch_ must stay first: dir_ and path_ are
    // built from its path.
    const ScratchFolder scratch_;
    const std::string dir_ = scratch_.path().string() + "/";
    const std::string path_ = dir_ + "settings.ini";
};

} // namespace

TEST_F(IniFileTest, MemIniKeepsWhatItDoesNotKnow) {
    // The input mixes case in names, has a space after "red", a line without '=', blank lines and
    // LF line ends.
    write("; made by hand\n[Other]\nColour = red \nnot a pair\n\n[SETTINGS]\nLanguage=3\n\n"
          "[Last]\nx=1\n");
    TMemIniFile ini(path_);
    // Section and key match ignoring case, and the trailing space is not part of the value.
    EXPECT_EQ(ini.ReadString("other", "COLOUR", "?"), "red");
    EXPECT_EQ(ini.ReadInteger("Settings", "language", -1), 3);
    ini.WriteInteger("SETTINGS", "Language", 1);
    ini.WriteBool("SETTINGS", "ShowRulers", true);
    ini.WriteBool("New", "Flag", false);
    EXPECT_EQ(read().substr(0, 16), "; made by hand\n["); // nothing written before UpdateFile
    ini.UpdateFile();
    // Every line is rewritten with CRLF and without blanks around '='. Lines that are not pairs
    // are kept, a new key goes after the last pair of its section and before the blank line, and a
    // new section is added at the end.
    EXPECT_EQ(read(), "; made by hand\r\n[Other]\r\nColour=red\r\nnot a pair\r\n\r\n[SETTINGS]\r\n"
                      "Language=1\r\nShowRulers=1\r\n\r\n[Last]\r\nx=1\r\n[New]\r\nFlag=0\r\n");
    EXPECT_EQ(filesInDir(), 1); // the temporary file was renamed, not left behind
}

TEST_F(IniFileTest, NumbersAndBooleansFallBackOnBadText) {
    write("[S]\na=12\nb=-7\nc=12x\nd=\ne=99999999999\nf=+5\ng=0\nh=2\n");
    TIniFile ini(path_);
    const struct {
        const char* key;
        int expected;
    } cases[] = {{"a", 12}, {"b", -7}, {"c", 42}, {"d", 42}, {"e", 42}, {"f", 5}, {"zz", 42}};
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadInteger("S", c.key, 42), c.expected) << c.key;
    EXPECT_FALSE(ini.ReadBool("S", "g", true));
    // Any number other than 0 reads as true, as 2 does here.
    EXPECT_TRUE(ini.ReadBool("S", "h", false));
    EXPECT_TRUE(ini.ReadBool("S", "missing", true));
    // "12x" is not a number, so the default is returned rather than a truthy value.
    EXPECT_FALSE(ini.ReadBool("S", "c", false));
}

TEST_F(IniFileTest, DirectIniWritesAtOnceAndReadsFreshContent) {
    TIniFile ini(path_);
    EXPECT_FALSE(ini.SectionExists("S"));
    ini.WriteString("S", "Key", "v1");
    // The file exists and holds CRLF text right after the first write, with no UpdateFile.
    EXPECT_EQ(read(), "[S]\r\nKey=v1\r\n");
    write("[S]\r\nKey=changed\r\nOther=1\r\n");
    // The change made behind the object's back is seen, so nothing is cached between calls.
    EXPECT_EQ(ini.ReadString("s", "key", ""), "changed");
    ini.DeleteKey("S", "KEY");
    EXPECT_FALSE(ini.ValueExists("S", "Key"));
    EXPECT_TRUE(ini.ValueExists("S", "Other"));
    ini.EraseSection("S");
    // Erasing the only section leaves a file of zero bytes.
    EXPECT_EQ(read(), "");
}

TEST_F(IniFileTest, FailedWriteThrowsAndLeavesNothingBehind) {
    // A directory in the file's place makes the final rename fail, for root as well.
    const std::string blocked = dir_ + "blocked.ini";
    ::mkdir(blocked.c_str(), 0755);
    TMemIniFile ini(blocked);
    ini.WriteString("S", "Key", "new");
    EXPECT_THROW(ini.UpdateFile(), EIniFileException);
    EXPECT_EQ(filesInDir(), 1); // only the directory: the temporary file is gone
    ::rmdir(blocked.c_str());
    // A parent folder that does not exist makes the direct write throw.
    EXPECT_THROW(TIniFile(dir_ + "no/such/dir.ini").WriteString("S", "K", "v"), EIniFileException);
}

TEST_F(IniFileTest, MissingFileIsAnEmptyImage) {
    TMemIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("S", "K", "dflt"), "dflt");
    // Reading alone creates no file.
    EXPECT_EQ(filesInDir(), 0);
}

TEST_F(IniFileTest, LeadingByteOrderMarkIsNoPartOfTheFirstSection) {
    write("\xEF\xBB\xBF[SETTINGS]\r\nLanguage=3\r\n");
    TMemIniFile ini(path_);
    EXPECT_EQ(ini.ReadInteger("SETTINGS", "Language", -1), 3);
    ini.WriteInteger("SETTINGS", "Language", 4);
    ini.UpdateFile();
    // The mark stays in front of the header instead of opening a section of its own.
    EXPECT_EQ(read(), "\xEF\xBB\xBF[SETTINGS]\r\nLanguage=4\r\n"); // one section, mark kept
}

TEST_F(IniFileTest, SomethingOtherThanAFileReadsAsEmptyWithoutWaiting) {
    ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    // Opening a pipe for reading waits for a writer; the alarm ends such a wait as a failure.
    ::alarm(10);
    // Both constructors must return without waiting for a writer on the pipe; alarm(0) below
    // cancels the alarm once they have.
    TIniFile ini(path_);
    TMemIniFile image(path_);
    EXPECT_EQ(ini.ReadString("S", "K", "dflt"), "dflt");
    EXPECT_EQ(image.ReadString("S", "K", "dflt"), "dflt");
    ::alarm(0);
}

TEST_F(IniFileTest, AFileOverTheSizeLimitIsRefusedUnreadAndKept) {
    // Short lines, as they cost the most to keep.
    std::string text = "[S]\r\nK=v\r\n";
    // The loop stops at the first size above MaxIniFileBytes, so the file is over the limit by 1
    // to 5 bytes.
    while (text.size() <= std::size_t(MaxIniFileBytes))
        text += "x=1\r\n";
    write(text);
    EXPECT_THROW(TIniFile(path_).ReadString("S", "K", "dflt"), EIniFileException);
    EXPECT_THROW(TIniFile(path_).WriteString("S", "K", "w"), EIniFileException);
    // All three ways of opening refuse the file, and the write on the line above leaves it
    // unchanged.
    EXPECT_THROW(TMemIniFile{path_}, EIniFileException);
    EXPECT_EQ(read(), text);
    // At the limit it is still read.
    write(text.substr(text.size() - std::size_t(MaxIniFileBytes)));
    EXPECT_NO_THROW(TIniFile(path_).ReadString("S", "K", "dflt"));
}

TEST_F(IniFileTest, FileThatCannotBeReadIsNotOverwritten) {
    write("[Other]\r\nx=1\r\n");
    ::chmod(path_.c_str(), 0);
    ::chmod(dir_.c_str(), 0777); // the directory still lets the file be replaced
    {
        UnprivilegedScope unprivileged;
        TMemIniFile ini(path_);
        ini.WriteString("S", "Key", "v");
        EXPECT_THROW(ini.UpdateFile(), EIniFileException);
        EXPECT_THROW(TIniFile(path_).WriteString("S", "Key", "v"), EIniFileException);
    }
    ::chmod(path_.c_str(), 0644);
    EXPECT_EQ(read(), "[Other]\r\nx=1\r\n");
    EXPECT_EQ(filesInDir(), 1);
}

TEST_F(IniFileTest, WritingThroughALinkUpdatesTheFileItPointsTo) {
    write("[S]\r\nK=old\r\n");
    const std::string link = dir_ + "link.ini";
    ASSERT_EQ(::symlink(path_.c_str(), link.c_str()), 0);
    TMemIniFile ini(link);
    ini.WriteString("S", "K", "new");
    ini.UpdateFile();
    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    // lstat looks at the link itself, so this shows that the link was not replaced by a regular
    // file.
    EXPECT_TRUE(S_ISLNK(info.st_mode)); // still a link, not a file in its place
    EXPECT_EQ(read(), "[S]\r\nK=new\r\n");
    // Two entries remain, the link and its target, and no temporary file.
    EXPECT_EQ(filesInDir(), 2);
}

TEST_F(IniFileTest, ADanglingLinkCreatesTheFileItNames) {
    const std::string link = dir_ + "link.ini";
    // The relative target resolves against the link's own folder, which is why made.ini is
    // expected in dir_.
    ASSERT_EQ(::symlink("made.ini", link.c_str()), 0);
    TMemIniFile ini(link);
    ini.WriteString("S", "K", "new");
    ini.UpdateFile();
    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    std::ifstream made(dir_ + "made.ini", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(made), {}), "[S]\r\nK=new\r\n");
    EXPECT_EQ(filesInDir(), 2);
}

TEST_F(IniFileTest, AWriteProtectedFileIsRefusedByNameAndKept) {
    write("[S]\r\nK=old\r\n");
    ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
    if (::geteuid() == 0) {
        // Under root the file is handed to the user the scope switches to, so the refusal comes
        // from mode 0444 and not from ownership.
        ASSERT_EQ(::chown(path_.c_str(), UnprivilegedScope::User, UnprivilegedScope::User), 0);
    }
    ::chmod(dir_.c_str(), 0777); // the directory would let the file be replaced
    {
        UnprivilegedScope unprivileged;
        ASSERT_TRUE(unprivileged.Unprivileged()) << "cannot leave root's override";
        TMemIniFile ini(path_);
        ini.WriteString("S", "K", "new");
        try {
            ini.UpdateFile();
            ADD_FAILURE() << "a write-protected file was replaced";
        } catch (const EIniFileException& error) {
            // The message names the path in quotes and then gives the system's error text.
            EXPECT_EQ(std::string(error.what()),
                      "Cannot write file \"" + path_ + "\". Permission denied");
        }
    }
    EXPECT_EQ(read(), "[S]\r\nK=old\r\n");
    EXPECT_EQ(filesInDir(), 1);
}

TEST_F(IniFileTest, OneSaveIsAFixedPoint) {
    // Each case's saved text must survive both saves unchanged. Mark bytes that do not start the
    // file stay as text, and surrounding blanks are trimmed. CR, LF and CRLF each end a line, and
    // the last line gains CRLF. The second case splits its literal so that "\xBF" is not read
    // together with the 'a' as one hex escape.
    const struct {
        const char* name;
        std::string text;
        std::string saved;
    } cases[] = {
        // A tab, the mark's bytes inside the first key, a tab: written back as read.
        {"the mark's bytes first in a key", std::string("\t\xEF\xBB\xBF\t\xBB=\xEF\xBF==", 11),
         std::string("\t\xEF\xBB\xBF\t\xBB=\xEF\xBF==\r\n")},
        {"a mark, then the mark's bytes",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "a = b",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "a=b\r\n"},
        {"blanks around a key", " a = b \n", "a=b\r\n"},
        {"line ends of every kind", "[S]\rx=1\n\r\ny", "[S]\r\nx=1\r\n\r\ny\r\n"},
    };
    for (const auto& c : cases) {
        write(c.text);
        TMemIniFile(path_).UpdateFile();
        EXPECT_EQ(read(), c.saved) << c.name;
        // The second save starts from what the first one wrote and must give the same bytes.
        TMemIniFile(path_).UpdateFile();
        EXPECT_EQ(read(), c.saved) << c.name;
    }
}
