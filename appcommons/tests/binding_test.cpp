/*
 * Checks each of the five library bindings against three fixture libraries per binding: one that
 * does not load, one lacking a single export, and a complete one. One Binding record per library
 * lets every test run the same steps in a loop. Each step calls init with a path from fixturePath,
 * captures any Exception text with messageOf, and then reads the module handle and the two probe
 * lambdas. The last test shows that the framework's text conversion goes through the wexmoor
 * library only while it is bound.
 */
#include "appcommons/folvaneer.h"
#include "appcommons/guimarvane.h"
#include "appcommons/vavazedadalib.h"
#include "appcommons/wexmoor.h"
#include "appcommons/zolvex.h"

#include "Kembrel/Commons/utf8_seam.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// One binding's hooks. The module field is a reference to the binding's own global handle, so a
// test sees init and free change it. The two strings are the exact Exception texts expected for a
// load failure and for a missing export.
struct Binding {
    const char* fixture;
    std::function<void(const std::string&)> init;
    std::function<void()> free;
    win::HMODULE& module;
    const char* loadFailure;
    const char* missingExport;
    // The first and the last pointer of the list, and the one the missing fixture lacks.
    std::function<bool()> firstBound;
    std::function<bool()> lastBound;
};

// Built fresh on every call, so nothing is bound here. For folvane, zolvex and vavazedada the two
// expected texts differ only in a final period; marvane and wexmoor expect the same text for both
// failures.
std::vector<Binding> bindings() {
    return {
        {"marvane", InitGuiMarvane, FreeGuiMarvane, GuiMarvaneModule,
         "Cannot initialize libmarvane.so.", "Cannot initialize libmarvane.so.",
         [] { return MRV_SetAppObject != nullptr; },
         [] { return MRV_SetValueFromRawW != nullptr; }},
        {"wexmoor", InitWexmoor, FreeWexmoor, WexmoorModule, "Cannot initialize libwexmoor.so",
         "Cannot initialize libwexmoor.so", [] { return Wexmoor_UTF8ToUnicode != nullptr; },
         [] { return Wexmoor_FreeMemory != nullptr; }},
        {"folvane", InitFolvaneer, FreeFolvaneer, FolvaneModule, "Cannot initialize libfolvane.so",
         "Cannot initialize libfolvane.so.", [] { return Folvane_CreateObject != nullptr; },
         [] { return Folvane_FindPropertyIndex != nullptr; }},
        {"zolvex", InitZolvex, FreeZolvex, ZolvexModule, "Cannot initialize libzolvex.so",
         "Cannot initialize libzolvex.so.", [] { return Zolvex_ContextBitmap_Create != nullptr; },
         [] { return Zolvex_ContextBitmap_GetDC != nullptr && Zolvex_FreeMemory != nullptr; }},
        {"vavazedada", InitVavazedadaLib, FreeVavazedada, VavazedadaModule,
         "Cannot initialize libvavazedada.so", "Cannot initialize libvavazedada.so.",
         [] { return Geom_CenterRectangle != nullptr; },
         [] { return Geom_PtInRotRect != nullptr && Geom_NormalizeDoublePrecisionSet != nullptr; }},
    };
}

// Example: "zolvex" with "missing" gives FIXTURE_DIR + "fixture_zolvex_missing.so". Nothing is
// inserted between the parts, so FIXTURE_DIR must end with a separator.
std::string fixturePath(const char* lib, const char* kind) {
    return std::string(FIXTURE_DIR) + "fixture_" + lib + "_" + kind + ".so";
}

// Gives success and failure one string to compare: the Exception's Message(), or "(no exception)".
// An exception of any other type propagates and fails the test.
std::string messageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(no exception)";
}

TEST(Binding, LibraryThatDoesNotLoad) {
    for (Binding& b : bindings()) {
        EXPECT_EQ(messageOf([&] { b.init(fixturePath(b.fixture, "absent")); }), b.loadFailure);
        EXPECT_EQ(b.module, nullptr) << b.fixture;
        // Only a full path loads: a bare file name is not looked up anywhere.
        EXPECT_EQ(messageOf([&] { b.init("libc.so.6"); }), b.loadFailure);
    }
}

// A single absent name must undo the whole binding: the handle is released, and both probes at the
// two ends of the list read null.
TEST(Binding, OneMissingExportFailsTheWholeBinding) {
    for (Binding& b : bindings()) {
        EXPECT_EQ(messageOf([&] { b.init(fixturePath(b.fixture, "missing")); }), b.missingExport);
        EXPECT_EQ(b.module, nullptr) << b.fixture;
        EXPECT_FALSE(b.firstBound()) << b.fixture; // nothing left pointing into the freed library
        EXPECT_FALSE(b.lastBound()) << b.fixture;
    }
}

// Each iteration frees what it bound, so the next binding and the next test start with nothing
// loaded. After free, the handle and the pointers must be null again.
TEST(Binding, CompleteLibraryBindsEveryExportUntilFreed) {
    for (Binding& b : bindings()) {
        EXPECT_EQ(messageOf([&] { b.init(fixturePath(b.fixture, "complete")); }), "(no exception)");
        EXPECT_NE(b.module, nullptr) << b.fixture;
        EXPECT_TRUE(b.firstBound()) << b.fixture;
        EXPECT_TRUE(b.lastBound()) << b.fixture;
        b.free();
        EXPECT_EQ(b.module, nullptr) << b.fixture;
        EXPECT_FALSE(b.firstBound()) << b.fixture;
    }
}

// The fixture's exports write nothing, so a conversion that goes through the library comes back
// empty.
TEST(Binding, FrameworkConvertsThroughTheBoundTextLibrary) {
    // Before binding, the framework converts on its own.
    EXPECT_EQ(kembrel::UTF8ToUnicode("abc"), u"abc");
    InitWexmoor(fixturePath("wexmoor", "complete"));
    EXPECT_EQ(kembrel::UTF8ToUnicode("abc"), u"");
    EXPECT_EQ(kembrel::UnicodeToUTF8(u"abc"), "");
    FreeWexmoor();
    // Freeing restores the built-in conversion in both directions.
    EXPECT_EQ(kembrel::UTF8ToUnicode("abc"), u"abc");
    EXPECT_EQ(kembrel::UnicodeToUTF8(u"abc"), "abc");
}

} // namespace
