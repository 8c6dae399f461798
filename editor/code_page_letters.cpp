#include "editor/code_page_letters.h"

#include "platform/codepage.h"

#include <algorithm>
#include <climits>

std::optional<std::uint8_t> CodePageByte(const QString& text) {
    if (text.size() != 1 && !(text.size() == 2 && text.at(0).isHighSurrogate())) return {};
    char byte = 0;
    win::BOOL usedDefault = 0;
    const int written =
        win::WideCharToMultiByte(win::CP_ACP, 0, reinterpret_cast<win::LPCWSTR>(text.utf16()),
                                 int(text.size()), &byte, 1, nullptr, &usedDefault);
    if (written != 1 || usedDefault) return {};
    return static_cast<std::uint8_t>(byte);
}

QString FromCodePage(const std::string& text) {
    return QString::fromStdU16String(platform::fromSystemCodePage(text));
}

std::optional<std::uint8_t> OtherCase(std::uint8_t code) {
    const QString character = FromCodePage(std::string(1, static_cast<char>(code)));
    if (character.size() != 1) return {};
    const QChar c = character.at(0);
    QString other;
    if (c.isLower())
        other = c.toUpper();
    else if (c.isUpper())
        other = c.toLower();
    else
        return {};
    if (other == character) return {};
    return CodePageByte(other);
}

namespace {

std::optional<std::uint8_t> CharacterByte(char32_t character) {
    return CodePageByte(QString::fromUcs4(&character, 1));
}

// `letter` with `mark` joined to it, where that is one character of the code page.
std::optional<char32_t> JoinedInCodePage(char32_t letter, char32_t mark) {
    const char32_t pair[] = {letter, mark};
    const QList<uint> joined =
        QString::fromUcs4(pair, 2).normalized(QString::NormalizationForm_C).toUcs4();
    if (joined.size() != 1 || !CharacterByte(char32_t(joined.front()))) return {};
    return char32_t(joined.front());
}

// The bytes of one letter: each mark joins the letter where the code page has the joined letter
// and no mark left beside the letter stands between them (a mark of the same or a higher class,
// or of class 0, by the rule of Unicode composition); the marks that do not join need bytes of
// their own. Empty when some part has no byte: the letter without that mark would be another
// letter.
std::string LetterBytes(const QString& letter) {
    const QList<uint> characters = letter.normalized(QString::NormalizationForm_D).toUcs4();
    std::string bytes;
    for (qsizetype i = 0; i < characters.size();) {
        char32_t base = characters[i++];
        std::string apart;
        int blockingClass = -1;
        while (i < characters.size() && QChar::isMark(characters[i])) {
            const char32_t mark = characters[i++];
            const int markClass = QChar::combiningClass(mark);
            if (blockingClass < markClass) {
                if (const auto joined = JoinedInCodePage(base, mark)) {
                    base = *joined;
                    continue;
                }
            }
            const auto markByte = CharacterByte(mark);
            if (!markByte) return {};
            apart += static_cast<char>(*markByte);
            blockingClass = std::max(blockingClass, markClass == 0 ? INT_MAX : markClass);
        }
        const auto baseByte = CharacterByte(base);
        if (!baseByte) return {};
        bytes += static_cast<char>(*baseByte);
        bytes += apart;
    }
    return bytes;
}

} // namespace

CodePageLetterReader::CodePageLetterReader(const QString& text)
    : characters_(text.normalized(QString::NormalizationForm_C).toUcs4()) {}

CodePageLetter CodePageLetterReader::Next() {
    const qsizetype start = next_;
    if (next_ < characters_.size()) ++next_;
    while (next_ < characters_.size() && QChar::isMark(characters_[next_]))
        ++next_;
    CodePageLetter result;
    result.letter = QString::fromUcs4(
        reinterpret_cast<const char32_t*>(characters_.constData()) + start, next_ - start);
    result.bytes = LetterBytes(result.letter);
    return result;
}
