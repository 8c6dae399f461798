// Letters in the system code page, the 8-bit codes that inscription lines hold. Typed and pasted
// text is read letter by letter, each a character with the combining marks after it, so that a
// letter the code page cannot hold whole is left out whole rather than cut into another letter.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// The 8-bit code of `text` (one character) in the system code page; none when the code page has
// no byte for it.
std::optional<std::uint8_t> CodePageByte(const QString& text);
// The 8-bit text as Unicode.
QString FromCodePage(const std::string& text);
// The other case of an 8-bit letter in the system code page; none for a character without one.
std::optional<std::uint8_t> OtherCase(std::uint8_t code);

struct CodePageLetter {
    // The letter as written, composed.
    QString letter;
    // Its bytes: one for a letter the code page has ready-made, else the letter's and its marks'
    // own (Vietnamese code pages write most toned letters as a letter and a combining mark).
    // Empty when the code page cannot hold the letter whole.
    std::string bytes;
};

// Reads a text letter by letter, converting each only when it is asked for, so that a long
// clipboard costs no more than the letters a line takes from it.
class CodePageLetterReader {
public:
    explicit CodePageLetterReader(const QString& text);
    bool AtEnd() const { return next_ >= characters_.size(); }
    // The next letter; an empty one at the end.
    CodePageLetter Next();

private:
    QList<uint> characters_;
    qsizetype next_ = 0;
};
