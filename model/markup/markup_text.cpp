/*
 * Holds one process-wide set of text services for the markup generators and fills each empty
 * member with its default. current() keeps the set in a function-local static, built from an empty
 * record on its first call. MarkupTextServices reads that set, and SetMarkupTextServices replaces
 * the whole of it. The defaults forward to the conversion and language library calls, or format
 * the system locale's short date and time.
 */
#include "model/markup/markup_text.h"

#include "appcommons/guimarvane.h"
#include "appcommons/wexmoor.h"

#include <QDateTime>
#include <QLocale>

#include <utility>

namespace {

// Only the XML group; no other entity group is ever asked for.
constexpr uint8_t kXmlEntitiesOnly = 0;

// Each member is checked on its own, so a caller may replace just one service and keep the rest.
TMarkupTextServices withDefaults(TMarkupTextServices services) {
    if (!services.FilterEntities) services.FilterEntities = DefaultFilterEntities;
    if (!services.ToUTF8) services.ToUTF8 = DefaultToUTF8;
    if (!services.LocalizedText) services.LocalizedText = DefaultLocalizedText;
    if (!services.DateTimeText) services.DateTimeText = DefaultDateTimeText;
    return services;
}

TMarkupTextServices& current() {
    static TMarkupTextServices services = withDefaults({});
    return services;
}

} // namespace

const TMarkupTextServices& MarkupTextServices() {
    return current();
}

void SetMarkupTextServices(TMarkupTextServices services) {
    // The whole set is replaced, so an earlier override is lost unless it is passed again.
    current() = withDefaults(std::move(services));
}

std::u16string DefaultFilterEntities(const std::u16string& text) {
    return FilterEntitiesIn_2(text, kXmlEntitiesOnly);
}

std::string DefaultToUTF8(const std::u16string& text) {
    return UnicodeToUTF8_2(text);
}

std::u16string DefaultLocalizedText(const std::string& section, const std::string& key,
                                    const std::u16string& argument) {
    return MRV_LngStrW(section, key, argument);
}

std::u16string DefaultDateTimeText() {
    const QString text =
        QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    return text.toStdU16String();
}
