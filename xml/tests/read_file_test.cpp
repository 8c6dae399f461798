// Reading documents from paths that are not regular files: a device never ends, a pipe waits for
// a writer and a directory has no text. Each must read as a file that cannot be opened.
#include "xml/tests/test_files.h"
#include "xml/tests/tree_text.h"
#include "xml/xml.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ReadFile = TempDirTest;

const std::string kDefaultDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";

// Runs `read` on a thread; when that has not ended after a while, a writer opens and closes the
// pipe at `path` so that a reader blocked on it sees its end, and the test fails instead of
// hanging.
template <typename Read> auto withoutWaiting(const std::string& path, Read read) {
    auto result = std::async(std::launch::async, read);
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << path << ": reading did not end";
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    return result.get();
}

TEST_F(ReadFile, DevicesPipesAndDirectoriesReadAsMissingFiles) {
    ASSERT_EQ(::mkfifo(path("pipe.xml").c_str(), 0600), 0);
    for (const std::string& notAFile :
         {path("pipe.xml"), dir_.string(), std::string("/dev/zero")}) {
        const auto [status, text] = withoutWaiting(notAFile, [&] {
            XML doc(notAFile.c_str(), 0);
            return std::make_pair(doc.ParseStatus(), treeText(*doc.GetRoot()) + "|" +
                                                         doc.GetHeader()->GetDeclaration());
        });
        EXPECT_EQ(status, XML::kParsed) << notAFile;
        EXPECT_EQ(text, "root|" + kDefaultDeclaration) << notAFile;
        EXPECT_FALSE(withoutWaiting(notAFile, [&] {
            return XMLReadFile(notAFile.c_str(), nullptr).has_value();
        })) << notAFile;
    }
}

TEST_F(ReadFile, APipeInPlaceOfASwapFileIsNotReloaded) {
    XMLElement root(nullptr, "<r>", 0);
    root.AddElement(nullptr);
    ASSERT_EQ(::mkfifo(path("0.xmltmp").c_str(), 0600), 0);
    EXPECT_EQ(withoutWaiting(path("0.xmltmp"), [&] { return root.ReloadElement(0); }), 0);
    EXPECT_EQ(root.GetChildElements()[0], nullptr);
}

TEST_F(ReadFile, RegularFilesAndLinksToThemAreRead) {
    writeFile(path("doc.xml"), "<?xml version=\"1.0\"?><a b=\"1\">x</a>");
    ASSERT_EQ(::symlink(path("doc.xml").c_str(), path("link.xml").c_str()), 0);
    for (const char* name : {"doc.xml", "link.xml"}) {
        XML doc(path(name).c_str(), 0);
        EXPECT_EQ(doc.ParseStatus(), XML::kParsed);
        EXPECT_EQ(treeText(*doc.GetRoot()), "a[b=1]{0:x}");
    }
    EXPECT_EQ(XMLReadFile(path("doc.xml").c_str(), nullptr),
              std::optional<std::string>("<?xml version=\"1.0\"?><a b=\"1\">x</a>"));
}

} // namespace
