// The shared library's interface as outside callers see it: exactly the 48 names, and the C
// calling convention from C code.
#include "geometry/tests/c_caller.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// One name per line, skipping empty lines and those starting with '#'; a missing file gives an
// empty set, which the size assertion then rejects.
std::set<std::string> ListedExports() {
    std::ifstream file(std::string(LETTORA_TEST_DATA) + "../vavazedada.exports");
    std::set<std::string> names;
    std::string line;
    while (std::getline(file, line))
        if (!line.empty() && line[0] != '#') names.insert(line);
    return names;
}

// Every defined symbol of the library's dynamic symbol table.
std::set<std::string> DynamicSymbols(const std::string& library) {
    // With --defined-only each line is address, type and name, and the name is the third field.
    const std::string command = "nm -D --defined-only '" + library + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::set<std::string> names;
    // A failed popen yields an empty set, so the comparison below fails.
    if (!pipe) return names;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) {
        std::istringstream fields(buffer);
        std::string address, type, name;
        if (fields >> address >> type >> name) names.insert(name);
    }
    return names;
}

TEST(Exports, TheLibraryExportsExactlyTheListedNames) {
    const std::set<std::string> listed = ListedExports();
    // ASSERT stops the test when the list itself is wrong, before the library is compared with it.
    ASSERT_EQ(listed.size(), 48u);
    EXPECT_EQ(DynamicSymbols(VAVAZEDADA_PATH), listed);
}

TEST(Exports, CallableFromC) {
    // 100 x 50 shrinks to 50 x 25 in 50 x 50, and the spare 25 halves to 12.5, rounded to 13.
    int32_t box[4] = {0, 0, 99, 49};
    CCallerFitCentered(50, 50, box);
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[1], 13);
    EXPECT_EQ(box[2], 49);
    EXPECT_EQ(box[3], 37);

    // (10, 10) is the far corner and counts inside; (15, 5) lies past the right edge.
    EXPECT_EQ(CCallerPointInSquare(10, 5, 5), 1);
    EXPECT_EQ(CCallerPointInSquare(10, 10, 10), 1);
    EXPECT_EQ(CCallerPointInSquare(10, 15, 5), 0);
}

} // namespace
