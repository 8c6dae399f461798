// The text services the markup generators call: the entity filter and the UTF-8 conversion of
// the text conversion library, the localised texts, and the date and time of printing. By
// default they go to the application services; a caller may install others (for instance fixed
// texts in tests, so that nothing has to be loaded). Also the system code page conversions of
// 8-bit texts.
#pragma once

#include <functional>
#include <string>

struct TMarkupTextServices {
    // Replaces the double quote, '&', '<', '>' and the apostrophe by their entities.
    std::function<std::u16string(const std::u16string&)> FilterEntities;
    std::function<std::string(const std::u16string&)> ToUTF8;
    // The localised text of section and key with one argument.
    std::function<std::u16string(const std::string& section, const std::string& key,
                                 const std::u16string& argument)>
        LocalizedText;
    // The current date and time as the locale writes them by default.
    std::function<std::u16string()> DateTimeText;
};

// The services in use: the installed ones, each empty member falling back to its default.
const TMarkupTextServices& MarkupTextServices();
// Installs services; members left empty use the defaults. An empty record restores them all.
void SetMarkupTextServices(TMarkupTextServices services);

// The defaults: the bound text conversion library (groups 0) and language library, and the
// system locale's short date and time.
std::u16string DefaultFilterEntities(const std::u16string& text);
std::string DefaultToUTF8(const std::u16string& text);
std::u16string DefaultLocalizedText(const std::string& section, const std::string& key,
                                    const std::u16string& argument);
std::u16string DefaultDateTimeText();
