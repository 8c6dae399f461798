/*
 * Looks up window texts in the bound language library and fills each "%s" with the given
 * arguments. When no library module is bound it uses the built-in text instead, filled the same
 * way; the OrFallback variant also does this when the lookup returns an empty string.
 */
#include "editor/language_texts.h"

#include "appcommons/guimarvane.h"

namespace {

// Replaces each "%s" of `fallback`, left to right, with the next argument. Arguments beyond the
// last "%s" are dropped, and any "%s" left after the last argument stays as written: "Zoom: %s (at
// %s)" with {"50 %"} gives "Zoom: 50 % (at %s)".
QString Filled(const char* fallback, const QStringList& arguments) {
    const QString text = QString::fromUtf8(fallback);
    QString filled;
    qsizetype from = 0;
    for (const QString& argument : arguments) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0) break;
        filled += text.mid(from, at - from) + argument;
        // The search resumes after the placeholder in the original text, so a "%s" inside an
        // argument is never filled.
        from = at + 2;
    }
    return filled + text.mid(from);
}

} // namespace

QString LanguageText(const char* section, const char* key, const char* fallback,
                     const QStringList& arguments) {
    if (!GuiMarvaneModule) return Filled(fallback, arguments);
    if (arguments.isEmpty()) return QString::fromStdU16String(MRV_LngStrW(section, key));
    // Slots past the list's size come out empty, because QStringList::value returns a default
    // string for an out-of-range index; the real count goes along as the last parameter.
    const auto argument = [&](int i) { return arguments.value(i).toStdU16String(); };
    return QString::fromStdU16String(
        MRV_LngStrW(section, key,
                    MRV_StrArgsW(argument(0), argument(1), argument(2), argument(3), argument(4),
                                 argument(5), argument(6), argument(7), argument(8)),
                    int(arguments.size())));
}

QString LanguageTextOrFallback(const char* section, const char* key, const char* fallback,
                               const QStringList& arguments) {
    const QString text = LanguageText(section, key, fallback, arguments);
    return text.isEmpty() ? Filled(fallback, arguments) : text;
}
