// The script-font file reader: one XML file per face, `font` > `size` > `letter` > any-named
// point elements. Elements of other names are skipped with what they hold; a size, letter or
// point that lacks a required attribute is skipped the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TFontFacesList;

// Reads the file and appends its face. Throws vcl::EFOpenError when the file cannot be opened;
// answers false, adding nothing, when its text is not a script-font file (see ReadFontText).
bool ReadFontFile(TFontFacesList& faces, const std::string& path);

// Appends the face the document text describes (the text ends at its first zero byte). Adds
// nothing and answers false when the XML is broken, the root is not `font` with `name`,
// `alias`, `type` and a bare file name in `file`, or a number is not finite, beyond
// 10000 mm either way, or a negative letter height or width.
bool ReadFontText(TFontFacesList& faces, std::string_view text);

// The letter code of a decoded `char` value: a single byte as it is (0 for an empty value),
// anything longer as UTF-8 whose first character is looked up in the system code page (at most
// the first 7 bytes count). None when that character has no byte in the code page.
std::optional<std::uint8_t> ReadLetterCode(std::string_view value);

// A file name with no directory part: not empty, no '/' or '\\', no "..".
bool IsBareFileName(std::string_view name);
