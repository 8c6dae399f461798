/*
 * Checks the parser against the shipped language files under LANGUAGE_DIR and against hand-written
 * text. Each file must have the same section order and its own HEAD values, and must match the
 * English file key for key, with as many "%s" places and the same "@" marking. Further tests pin
 * case-insensitive lookup, the skipping of malformed lines, later-wins duplicates and the rule
 * that only "%s" is replaced.
 */
#include "outside/marvane/language_text.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray languageFile(const char* name) {
    QFile file(QString(LANGUAGE_DIR) + name);
    // EXPECT rather than ASSERT: a missing file is reported and gives empty bytes, so the test
    // goes on and its later checks fail as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Names in file order with duplicates kept, so comparing the lists checks order and count too.
QStringList sectionNames(const LanguageText& text) {
    QStringList names;
    for (const LanguageSection& section : text.sections())
        names << section.name;
    return names;
}

TEST(LanguageText, TheFiveResourcesShareSectionsAndCarryTheirHeaders) {
    const struct {
        const char* file;
        const char* symbol;
        const char* name;
        const char* help;
        bool bomAndCrLf;
    } resources[] = {
        {"pl.txt", "PL", "Polski", "Lettora_PL.chm", true},
        {"en.txt", "EN", "English", "Lettora_EN.chm", true},
        {"it.txt", "IT", "Italiano", "Lettora_IT.chm", true},
        {"de.txt", "DE", "Deutch", "Lettora_DE.chm", true},
        {"fi.txt", "FI", "Suomi", "Lettora_EN.chm", false},
    };
    // The exact section order every file must have; a repeated or missing section fails the
    // comparison.
    const QStringList expectedSections = {"HEAD",     "GENERAL",   "MAINWND",   "PRINTPREVIEWWND",
                                          "LANGWND2", "UPDATEWND", "SPLASHWND", "ABOUTWND"};
    const LanguageText english = LanguageText::parse(languageFile("en.txt"));
    for (const auto& r : resources) {
        const QByteArray bytes = languageFile(r.file);
        // Four files carry a byte-order mark and CR LF and one has neither, so both forms run
        // through the same parser.
        EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), r.bomAndCrLf) << r.file;
        EXPECT_EQ(bytes.contains("\r\n"), r.bomAndCrLf) << r.file;
        const LanguageText text = LanguageText::parse(bytes);
        EXPECT_EQ(sectionNames(text), expectedSections) << r.file;
        EXPECT_EQ(text.value("HEAD", "Symbol"), r.symbol);
        EXPECT_EQ(text.value("HEAD", "Name"), r.name);
        EXPECT_EQ(text.value("GENERAL", "HelpFile"), r.help);
        EXPECT_EQ(text.value("SPLASHWND", "Logo"), "LOGO_IT");
        // Every key of the English text is translated (LoadError is extra in two of them).
        for (const LanguageSection& section : english.sections())
            for (const auto& [key, entry] : section.entries) {
                // Dereferenced directly because the key was just read from the English text
                // itself.
                const QString value = *english.value(section.name, key);
                const auto translated = text.value(section.name, key);
                ASSERT_TRUE(translated.has_value()) << r.file << " " << key.toStdString();
                // Each translation needs as many "%s" places as the English text, since the same
                // arguments fill both.
                EXPECT_EQ(translated->count("%s"), value.count("%s"))
                    << r.file << " " << key.toStdString();
                // A tool tip in English must stay one in each translation, or the form would show
                // it as a caption.
                EXPECT_EQ(translated->startsWith('@'), value.startsWith('@'))
                    << r.file << " " << key.toStdString();
            }
    }
}

TEST(LanguageText, EnglishValuesAndTheLaterDuplicate) {
    const LanguageText text = LanguageText::parse(languageFile("en.txt"));
    EXPECT_EQ(text.value("PRINTPREVIEWWND", "Caption"), "Print preview [%s]");
    EXPECT_EQ(text.value("PrintPreviewWnd", "page"), "Page %s out of %s");
    EXPECT_EQ(text.value("MAINWND", "MainWnd"),
              "Lettora - gravestone letters installation utility");
    // The '@' stays in the stored value; turning it into a tool tip is left to the form code.
    EXPECT_EQ(text.value("MAINWND", "PLineHeight8"), "@Text width");
    EXPECT_EQ(text.value("MAINWND", "EFixedSpacing"), "@Fixed spacing");
    EXPECT_EQ(text.value("UPDATEWND", "ErrorCantConnect"), "Can't connect to update server.");
    EXPECT_FALSE(text.value("MAINWND", "Missing").has_value());
    // INIT is not among the file's sections, so the lookup finds nothing.
    EXPECT_FALSE(text.value("INIT", "ErrorCantLoadLibrary").has_value());
}

TEST(LanguageText, MalformedLinesAreSkipped) {
    const LanguageText text = LanguageText::parse("key\t=outside any section\n"
                                                  "[S]\t\t\r\n"
                                                  "#comment=no\n"
                                                  "no equals sign\n"
                                                  "\t=no key\n"
                                                  "a\t=first\n"
                                                  "A\t\t=second\t\t\n"
                                                  "b=x=y\n"
                                                  "[broken\n"
                                                  "c\t=\n"
                                                  "[s]\n"
                                                  "d\t=later section of the same name\n");
    // Both "a" entries sit in a section whose header line ends in tabs and CR; the later one wins
    // regardless of case and loses its trailing tabs.
    EXPECT_EQ(text.value("s", "a"), "second");
    EXPECT_EQ(text.value("S", "b"), "x=y");
    EXPECT_EQ(text.value("S", "c"), "");
    EXPECT_EQ(text.value("S", "d"), "later section of the same name");
    EXPECT_FALSE(text.value("S", "#comment").has_value());
    EXPECT_FALSE(text.value("S", "no equals sign").has_value());
    // Only "[S]" and "[s]" open sections; "[broken" has no closing bracket and no '=', so it is
    // dropped.
    EXPECT_EQ(text.sections().size(), 2u);
    EXPECT_TRUE(LanguageText::parse("").sections().empty());
    // A text of nothing but the byte-order mark has no sections.
    EXPECT_TRUE(LanguageText::parse(QByteArray("\xEF\xBB\xBF", 3)).sections().empty());
}

TEST(LanguageText, OnlyPercentSIsReplaced) {
    const struct {
        const char* text;
        std::vector<QString> arguments;
        const char* expected;
    } cases[] = {
        {"Page %s out of %s", {"2", "5"}, "Page 2 out of 5"},
        {"Page %s out of %s", {"2"}, "Page 2 out of %s"},
        {"Page %s out of %s", {}, "Page %s out of %s"},
        {"%d %n %% %x", {"1"}, "%d %n %% %x"},
        {"%s", {"%s"}, "%s"},
        {"100%", {}, "100%"},
        {"%S %s", {"a"}, "%S a"},
    };
    // In the "%s" case the inserted argument is not scanned again, so it stays literal; a lone
    // trailing '%' and "%S" are copied unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(substituteArguments(c.text, c.arguments), c.expected) << c.text;
}

} // namespace
