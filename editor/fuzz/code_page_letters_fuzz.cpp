// Text from outside (the clipboard, an input method) read letter by letter in the system code
// page, which the first byte picks: the letters together are the whole text, and a letter that
// is given bytes reads back from them as itself, so no letter becomes another.
#include "editor/code_page_letters.h"

#include "platform/codepage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const win::UINT codePages[] = {1250, 1252, 1258};
    platform::setCodePageForTesting(codePages[data[0] % 3]);
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    QString letters;
    for (CodePageLetterReader reader(text); !reader.AtEnd();) {
        const CodePageLetter letter = reader.Next();
        if (letter.letter.isEmpty()) std::abort();
        letters += letter.letter;
        const QString composed = letter.letter.normalized(QString::NormalizationForm_C);
        if (!letter.bytes.empty() &&
            FromCodePage(letter.bytes).normalized(QString::NormalizationForm_C) != composed)
            std::abort();
        // A character of the code page is never left out.
        if (letter.bytes.empty() && CodePageByte(composed)) std::abort();
    }
    if (letters != text.normalized(QString::NormalizationForm_C)) std::abort();
    return 0;
}
