// The five GUI language texts as the program embeds them: every translation has exactly the
// English keys, and each of its values takes the same arguments as the English one.
#include "outside/marvane/language_text.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

LanguageText embedded(int resId) {
    QFile file(QStringLiteral(":/rcdata/%1").arg(resId));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << resId;
    return LanguageText::parse(file.readAll());
}

// Section name -> key names, both upper-cased.
std::map<std::string, std::set<std::string>> keySets(const LanguageText& text) {
    std::map<std::string, std::set<std::string>> keys;
    for (const LanguageSection& section : text.sections())
        for (const auto& entry : section.entries)
            keys[section.name.toUpper().toStdString()].insert(entry.first.toUpper().toStdString());
    return keys;
}

// Every "%" with the character after it, in order: "%s" and anything a translator might have
// mistaken for a placeholder.
std::vector<std::string> placeholders(const QString& value) {
    std::vector<std::string> found;
    static const QRegularExpression marker(QStringLiteral("%.?"));
    for (auto it = marker.globalMatch(value); it.hasNext();)
        found.push_back(it.next().captured().toStdString());
    return found;
}

TEST(GuiLanguages, TranslationsHaveTheEnglishKeysAndArguments) {
    const LanguageText english = embedded(10003);
    const auto englishKeys = keySets(english);
    ASSERT_EQ(englishKeys.size(), 8u);
    const struct {
        int resId;
        bool loadError; // the language dialog's extra text
    } translations[] = {{10002, false}, {10004, true}, {10005, true}, {10006, false}};
    for (const auto& t : translations) {
        const LanguageText text = embedded(t.resId);
        auto expected = englishKeys;
        if (t.loadError) expected["LANGWND2"].insert("LOADERROR");
        EXPECT_EQ(keySets(text), expected) << t.resId;
        for (const auto& [section, keys] : englishKeys)
            for (const std::string& key : keys) {
                if (section == "HEAD" || section == "GENERAL") continue; // fixed values
                const QString s = QString::fromStdString(section);
                const QString k = QString::fromStdString(key);
                const QString source = english.value(s, k).value_or(QString());
                const QString translated = text.value(s, k).value_or(QString());
                const std::string where = std::to_string(t.resId) + " " + section + "/" + key;
                EXPECT_EQ(placeholders(translated), placeholders(source)) << where;
                EXPECT_EQ(translated.startsWith('@'), source.startsWith('@')) << where;
                EXPECT_EQ(translated.isEmpty(), source.isEmpty()) << where;
            }
    }
}

} // namespace
