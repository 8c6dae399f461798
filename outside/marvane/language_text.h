// A language text: sections of keys and values, read from the UTF-8 form the program's language
// resources and language files use.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

struct LanguageSection {
    QString name;
    std::vector<std::pair<QString, QString>> entries; // in file order, duplicates kept
};

class LanguageText {
public:
    // An optional byte-order mark; CR LF or LF; "#" comments and empty lines skipped; "[NAME]"
    // (tabs may follow) opens a section; "key<tabs>=value" adds an entry. Trailing tabs of a
    // value are not part of it. Lines outside a section and lines without "=" are skipped.
    static LanguageText parse(const QByteArray& bytes);

    // Section and key match without regard to case; of duplicates the later entry wins.
    std::optional<QString> value(const QString& section, const QString& key) const;
    const LanguageSection* section(const QString& name) const;
    const std::vector<LanguageSection>& sections() const { return sections_; }

private:
    std::vector<LanguageSection> sections_;
};

// `text` with each "%s" replaced by the next argument; once they run out the rest stay as they
// are, so a lookup without arguments gives the text itself. Nothing else is interpreted.
QString substituteArguments(const QString& text, const std::vector<QString>& arguments);
