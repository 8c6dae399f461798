#include "xml/find_byte.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// The word-at-a-time search must answer what the library search answers from every start: the
// byte in every lane of a word, at and around the word and near-range boundaries, and next to
// bytes whose subtraction borrows into the lane above (0x00, 0x01, 0x80, 0xff around the wanted
// byte).
TEST(FindByte, AnswersTheLibrarySearchFromEveryStart) {
    const std::string fillers[] = {std::string(1, '\0'), "\x01", "\x80", "\xff", "a", "="};
    for (const char wanted : {'<', '\0', '\x01', '\x80', '\xff'}) {
        for (const std::string& filler : fillers) {
            for (std::size_t size = 0; size <= 80; ++size) {
                for (std::size_t at = 0; at <= size; at += (at < 20 || at + 20 > size) ? 1 : 7) {
                    std::string text;
                    for (std::size_t i = 0; i < size; ++i)
                        text += filler;
                    if (text.size() > size) text.resize(size);
                    if (at < size) text[at] = wanted;
                    if (at + 9 < size) text[at + 9] = wanted;
                    const std::string_view view = text;
                    for (std::size_t from = 0; from <= size + 1; ++from)
                        ASSERT_EQ(xml::findByte(view, wanted, from), view.find(wanted, from))
                            << "size " << size << " at " << at << " from " << from;
                }
            }
        }
    }
}

} // namespace
