// Project files: the exact bytes of a new project, round trips, foreign signs, and damaged files
// that are refused without a half-read project.
#include "editor/project_file.h"

#include "editor/inscription_editor.h"

#include "appcommons/appcommons.h"
#include "platform/tests/unprivileged_scope.h"
#include "platform/vcl_exception.h"
#include "test_catalogue.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

class ProjectFile : public ::testing::Test {
protected:
    void SetUp() override { test_catalogue::Install(); }
    std::string Path(const char* name) const { return dir_.path().toStdString() + "/" + name; }
    QTemporaryDir dir_;
};

TEST_F(ProjectFile, NewProjectIsTheExact161Bytes) {
    const std::string path = Path("new.ltp");
    WriteProjectFile(path, *NewScriptProject(), MyApp()->VersionSign);

    Bytes expected(161, 0);
    Put32(expected, 0, 10);
    std::memcpy(expected.data() + 4, "LTR310TSM4", 10);
    Put32(expected, 18, test_catalogue::MixedFaceId);
    Put32(expected, 29, 8);
    EXPECT_EQ(ReadBytes(path), expected);
}

TEST_F(ProjectFile, LettersAndSettingsSurviveARoundTripWithTheirIds) {
    auto project = NewScriptProject();
    project->FontFaceId.SetValue(test_catalogue::CapitalsFaceId);
    project->Alignment.SetValue(2);
    project->Outline.SetValue(true);
    project->FixedSpacingOn.SetValue(true);
    project->FixedSpacing.SetValue(-12);
    project->ObjectId = 77;
    TTextLine* line = project->Lines->ItemT(3);
    line->LineSpacing.SetValue(4.5);
    for (char code : {'A', 'V'}) {
        TCharacter* c = line->Characters->NewItemT();
        c->Code.SetValue(static_cast<unsigned char>(code));
        c->Size.SetValue(40);
        c->SpaceBefore.SetValue(1.25);
        c->SpaceAfter.SetValue(-0.5);
        c->Flag.SetValue(true);
    }
    const std::string path = Path("letters.ltp");
    WriteProjectFile(path, *project, "LTR310TSM4");
    EXPECT_EQ(ReadBytes(path).size(), 161u + 2 * 27);

    auto loaded = ReadProjectFile(path);
    EXPECT_EQ(loaded->ObjectId, 77);
    EXPECT_EQ(loaded->FontFaceId.GetValue(), test_catalogue::CapitalsFaceId);
    EXPECT_EQ(loaded->Alignment.GetValue(), 2);
    EXPECT_TRUE(loaded->Outline.GetValue());
    EXPECT_TRUE(loaded->FixedSpacingOn.GetValue());
    EXPECT_EQ(loaded->FixedSpacing.GetValue(), -12);
    ASSERT_EQ(loaded->Lines->GetCount(), 8);
    TTextLine* back = loaded->Lines->ItemT(3);
    EXPECT_EQ(back->LineSpacing.GetValue(), 4.5);
    EXPECT_EQ(back->GetText(), "AV");
    EXPECT_EQ(back->Characters->ItemT(1)->Size.GetValue(), 40u);
    EXPECT_EQ(back->Characters->ItemT(1)->SpaceBefore.GetValue(), 1.25);
    EXPECT_EQ(back->Characters->ItemT(1)->SpaceAfter.GetValue(), -0.5);
    EXPECT_EQ(loaded->GetUndoLimit(), 50);
    EXPECT_EQ(loaded->GetUndoCount(), 0);

    // Written again, the file is byte for byte the same.
    const std::string again = Path("again.ltp");
    WriteProjectFile(again, *loaded, "LTR310TSM4");
    EXPECT_EQ(ReadBytes(again), ReadBytes(path));
}

TEST_F(ProjectFile, FieldsLieAtTheirOffsetsInFileOrder) {
    auto project = NewScriptProject();
    project->Alignment.SetValue(1);
    project->Outline.SetValue(true);
    project->FixedSpacing.SetValue(-5);
    TTextLine* line = project->Lines->ItemT(0);
    line->LineSpacing.SetValue(3.0);
    TCharacter* c = line->Characters->NewItemT();
    c->Code.SetValue(0xB3);
    c->Size.SetValue(30);
    c->Flag.SetValue(true);
    c->SpaceBefore.SetValue(1.5);
    c->SpaceAfter.SetValue(-2.0);
    const std::string path = Path("fields.ltp");
    WriteProjectFile(path, *project, "LTR310TSM4");
    const Bytes bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 161u + 27);

    auto at = [&](std::size_t offset, const auto& value) {
        Bytes expected(sizeof value);
        std::memcpy(expected.data(), &value, sizeof value);
        return Bytes(bytes.begin() + std::ptrdiff_t(offset),
                     bytes.begin() + std::ptrdiff_t(offset + sizeof value)) == expected;
    };
    EXPECT_TRUE(at(14, std::uint32_t(0))); // project id
    EXPECT_TRUE(at(18, std::uint32_t(test_catalogue::MixedFaceId)));
    EXPECT_TRUE(at(22, std::uint8_t(1)));     // alignment
    EXPECT_TRUE(at(23, std::uint8_t(1)));     // outline
    EXPECT_TRUE(at(24, std::uint8_t(0)));     // fixed spacing on
    EXPECT_TRUE(at(25, std::int32_t(-5)));    // fixed spacing
    EXPECT_TRUE(at(29, std::uint32_t(8)));    // lines
    EXPECT_TRUE(at(33, std::uint32_t(0)));    // first line's id
    EXPECT_TRUE(at(37, 3.0));                 // its spacing
    EXPECT_TRUE(at(45, std::uint32_t(1)));    // its letters
    EXPECT_TRUE(at(49, std::uint32_t(0)));    // the letter's id
    EXPECT_TRUE(at(53, std::uint16_t(0xB3))); // code
    EXPECT_TRUE(at(55, std::uint32_t(30)));   // size
    EXPECT_TRUE(at(59, std::uint8_t(1)));     // flag
    EXPECT_TRUE(at(60, 1.5));                 // space before
    EXPECT_TRUE(at(68, -2.0));                // space after
    EXPECT_TRUE(at(76, std::uint32_t(0)));    // second line's id
    EXPECT_TRUE(at(84, std::uint32_t(0)));    // its letters
}

TEST_F(ProjectFile, AnotherSignOfAnotherLengthLoads) {
    const std::string path = Path("sign.ltp");
    WriteProjectFile(path, *NewScriptProject(), "OLDER-SIGN-2");
    EXPECT_EQ(ReadBytes(path).size(), 163u);
    EXPECT_EQ(ReadProjectFile(path)->Lines->GetCount(), 8);
}

TEST_F(ProjectFile, DamagedFilesAreRefused) {
    const std::string good = Path("good.ltp");
    auto project = NewScriptProject();
    project->Lines->ItemT(0)->Characters->NewItemT()->Code.SetValue('A');
    WriteProjectFile(good, *project, "LTR310TSM4");
    const Bytes bytes = ReadBytes(good);

    struct Case {
        const char* name;
        Bytes data;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"ends inside the sign", Bytes(bytes.begin(), bytes.begin() + 9)});
    cases.push_back({"ends inside a letter", Bytes(bytes.begin(), bytes.end() - 40)});
    cases.push_back({"ends before the last line", Bytes(bytes.begin(), bytes.end() - 16)});
    Bytes trailing = bytes;
    trailing.push_back(0);
    cases.push_back({"trailing bytes", trailing});
    Bytes negativeSign = bytes;
    Put32(negativeSign, 0, 0xFFFFFFF0u);
    cases.push_back({"negative sign length", negativeSign});
    Bytes hugeSign = bytes;
    Put32(hugeSign, 0, 0x7FFFFFFFu);
    cases.push_back({"huge sign length", hugeSign});
    Bytes sevenLines = bytes;
    Put32(sevenLines, 29, 7);
    sevenLines.resize(sevenLines.size() - 16);
    cases.push_back({"seven lines", sevenLines});
    Bytes hugeCount = bytes;
    Put32(hugeCount, 29 + 4 + 8 + 4, 0xFFFFFFFFu); // letters of the first line
    cases.push_back({"huge letter count", hugeCount});
    Bytes notANumber = bytes;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(notANumber.data() + 37, &nan, 8); // the first line's spacing
    cases.push_back({"spacing that is not a number", notANumber});

    for (const Case& c : cases) {
        const std::string path = Path("damaged.ltp");
        WriteBytes(path, c.data);
        EXPECT_THROW(ReadProjectFile(path), vcl::EReadError) << c.name;
    }
}

// Lengths no gravestone comes near, letters beyond what a line editor holds, and a file far
// larger than any project: each would make printing, the preview or the reading itself run away.
static_assert(ProjectLineLength == MaxLineLength, "a file's line must fit its line editor");

TEST_F(ProjectFile, OutsizedProjectsAreRefused) {
    struct Case {
        const char* name;
        std::function<void(TScriptProject&)> change;
        bool loads;
    };
    const auto letter = [](TScriptProject& project, int line) {
        TCharacter* c = project.Lines->ItemT(line)->Characters->NewItemT();
        c->Code.SetValue('A');
        c->Size.SetValue(30);
        return c;
    };
    const Case cases[] = {
        {"space before of 1e9 mm", [&](auto& p) { letter(p, 0)->SpaceBefore.SetValue(1e9); },
         false},
        {"space after of -10001 mm", [&](auto& p) { letter(p, 7)->SpaceAfter.SetValue(-10000.5); },
         false},
        {"line spacing of 20000 mm", [](auto& p) { p.Lines->ItemT(2)->LineSpacing.SetValue(2e4); },
         false},
        {"fixed spacing of 10001 mm", [](auto& p) { p.FixedSpacing.SetValue(10001); }, false},
        {"lengths of exactly 10000 mm",
         [&](auto& p) {
             letter(p, 0)->SpaceBefore.SetValue(-10000);
             p.Lines->ItemT(1)->LineSpacing.SetValue(10000);
             p.FixedSpacing.SetValue(-10000);
         },
         true},
        {"101 letters on a line",
         [&](auto& p) {
             for (int i = 0; i < 101; ++i)
                 letter(p, 4);
         },
         false},
        {"100 letters on a line",
         [&](auto& p) {
             for (int i = 0; i < 100; ++i)
                 letter(p, 4);
         },
         true},
    };
    for (const Case& c : cases) {
        auto project = NewScriptProject();
        c.change(*project);
        const std::string path = Path("outsized.ltp");
        WriteProjectFile(path, *project, "LTR310TSM4");
        if (c.loads)
            EXPECT_NO_THROW(ReadProjectFile(path)) << c.name;
        else
            EXPECT_THROW(ReadProjectFile(path), vcl::EReadError) << c.name;
    }
}

TEST_F(ProjectFile, AFileFarLargerThanAProjectIsRefusedUnread) {
    // A sparse file of a terabyte, taking no room on disk: read whole, as if it might be a
    // project, it could not even be held in memory.
    const std::string path = Path("huge.ltp");
    WriteProjectFile(path, *NewScriptProject(), "LTR310TSM4");
    ASSERT_EQ(::truncate(path.c_str(), std::int64_t(1) << 40), 0);
    EXPECT_THROW(ReadProjectFile(path), vcl::EReadError);
}

TEST_F(ProjectFile, WhatCannotBeOpenedIsNamedInTheError) {
    const std::string fifo = Path("pipe.ltp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = Path("folder.ltp");
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder)));
    // A pipe nobody writes must not be waited on; the alarm ends such a wait as a failure.
    ::alarm(10);
    for (const std::string& path : {Path("none.ltp"), fifo, folder}) {
        try {
            ReadProjectFile(path);
            ADD_FAILURE() << path << " was read";
        } catch (const vcl::EFOpenError& error) {
            EXPECT_NE(std::string(error.what()).find("\"" + path + "\""), std::string::npos)
                << error.what();
        }
    }
    ::alarm(0);
}

TEST_F(ProjectFile, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    // A directory in the file's place: the temporary file is written but cannot replace it.
    const std::string path = Path("taken.ltp");
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(path)));
    EXPECT_THROW(WriteProjectFile(path, *NewScriptProject(), "LTR310TSM4"), vcl::EWriteError);
    EXPECT_TRUE(QDir(QString::fromStdString(path)).exists());
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());

    EXPECT_THROW(WriteProjectFile(Path("no/such/dir.ltp"), *NewScriptProject(), "LTR310TSM4"),
                 vcl::EFCreateError);
}

TEST_F(ProjectFile, ARefusedSaveNamesWhatRefusesIt) {
    auto refusal = [](const std::string& path) -> std::string {
        try {
            WriteProjectFile(path, *NewScriptProject(), "LTR310TSM4");
        } catch (const vcl::EFCreateError& error) {
            return error.what();
        }
        return "saved";
    };

    // A pipe in the project's place stays a pipe, as Open refuses it.
    const std::string pipe = Path("pipe.ltp");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    EXPECT_EQ(refusal(pipe), "Cannot create file \"" + pipe + "\". It is not a regular file.");
    struct stat info {};
    ASSERT_EQ(::stat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    // A project that may be written in a folder that takes no new files: the folder is named.
    const std::string folder = Path("ro");
    const std::string project = folder + "/ro.ltp";
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder)));
    WriteProjectFile(project, *NewScriptProject(), "LTR310TSM4");
    ASSERT_EQ(::chmod(project.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(dir_.path().toLocal8Bit().constData(), 0755), 0);
    {
        UnprivilegedScope unprivileged;
        ASSERT_TRUE(unprivileged.Unprivileged()) << "cannot leave root's override";
        EXPECT_EQ(refusal(project), "Cannot create file \"" + project + "\". The folder \"" +
                                        folder + "\" does not allow new files. " +
                                        std::strerror(EACCES));
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
}

} // namespace
