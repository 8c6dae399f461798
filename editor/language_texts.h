// The windows' texts in the current language, with the program's English while no language
// library is bound.
#pragma once

#include <QString>
#include <QStringList>

// The language's text for `key` of `section`, its "%s" filled with `arguments` in order (at most
// nine); while no language library is bound, `fallback` filled the same way.
QString LanguageText(const char* section, const char* key, const char* fallback,
                     const QStringList& arguments = {});

// The same, and the filled `fallback` also where the language has no such text.
QString LanguageTextOrFallback(const char* section, const char* key, const char* fallback,
                               const QStringList& arguments = {});
