/*
 * Parses language text into an ordered list of sections holding key/value pairs, and answers
 * lookups by scanning that list from the end, so later sections and later entries win over earlier
 * ones of the same name. substituteArguments then fills the "%s" places of a found text.
 */
#include "outside/marvane/language_text.h"

#include <QList>

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString withoutTrailing(QString text, const char* characters) {
    int end = int(text.size());
    const QString trailing = QString::fromLatin1(characters);
    while (end > 0 && trailing.contains(text[end - 1]))
        --end;
    text.truncate(end);
    return text;
}

} // namespace

LanguageText LanguageText::parse(const QByteArray& bytes) {
    LanguageText text;
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    LanguageSection* current = nullptr;
    for (const QByteArray& rawLine : data.split('\n')) {
        const QString line = withoutTrailing(QString::fromUtf8(rawLine), "\r");
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#')) continue;
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            text.sections_.push_back({trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            // Keeping this pointer is sound: sections_ only grows here, and the pointer is taken
            // anew right after each push_back.
            current = &text.sections_.back();
            continue;
        }
        // The first '=' splits key and value, so "b=x=y" gives value "x=y"; leading spaces of the
        // value are kept.
        const qsizetype equals = line.indexOf('=');
        if (current == nullptr || equals < 0) continue;
        const QString key = line.left(equals).trimmed();
        if (key.isEmpty()) continue;
        current->entries.emplace_back(key, withoutTrailing(line.mid(equals + 1), "\t"));
    }
    return text;
}

const LanguageSection* LanguageText::section(const QString& name) const {
    // A section name given twice continues the earlier one: look from the end.
    for (auto it = sections_.rbegin(); it != sections_.rend(); ++it)
        if (sameName(it->name, name)) return &*it;
    return nullptr;
}

std::optional<QString> LanguageText::value(const QString& sectionName, const QString& key) const {
    // A later section of the same name that lacks the key falls through to the earlier one, so
    // duplicate sections act as one merged section.
    for (auto s = sections_.rbegin(); s != sections_.rend(); ++s) {
        if (!sameName(s->name, sectionName)) continue;
        for (auto e = s->entries.rbegin(); e != s->entries.rend(); ++e)
            if (sameName(e->first, key)) return e->second;
    }
    return std::nullopt;
}

QString substituteArguments(const QString& text, const std::vector<QString>& arguments) {
    QString result;
    size_t next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Inserted arguments are never rescanned, and a '%' at the end or before anything but a
        // lowercase 's' is copied as is. For example "Page %s out of %s" with {"2"} gives "Page 2
        // out of %s".
        if (next < arguments.size() && text[i] == '%' && i + 1 < text.size() &&
            text[i + 1] == 's') {
            result += arguments[next++];
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}
