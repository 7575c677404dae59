// Walking UTF-8 by whole characters and the ASCII stand-ins drawn for what
// the fonts lack: broken, overlong and surrogate sequences are single
// bytes that stand alone, never a character that swallows its neighbours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf8_text.h"

namespace {

TEST(Utf8Text, CharactersAreWalkedWholeAndBrokenBytesStandAlone) {
    const struct {
        const char* what;
        std::string text;
        std::vector<int> lengths;  // of each character from the start
        const char* shown;
    } cases[] = {
        {"ASCII", "ab", {1, 1}, "ab"},
        {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e", {2, 3, 4}, "e??"},
        {"a lead byte cut short", "\xc3" "a", {1, 1}, "?a"},
        {"a stray continuation byte", "\xa9z", {1, 1}, "?z"},
        {"an overlong slash", "\xc0\xaf", {1, 1}, "??"},
        {"an overlong three-byte form", "\xe0\x80\xaf", {1, 1, 1}, "???"},
        {"a surrogate", "\xed\xa0\x80", {1, 1, 1}, "???"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", {1, 1, 1, 1}, "????"},
        {"a control code", "\x01", {1}, "?"},
        {"Latin letters with marks", "\xc5\x81\xc3\xb3\x64\xc5\xba", {2, 2, 1, 2}, "Lodz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> lengths;
        for (size_t i = 0; i < c.text.size(); i += size_t(utf8_char_bytes(c.text, i))) {
            lengths.push_back(utf8_char_bytes(c.text, i));
            // Back from the next character lands on this one.
            EXPECT_EQ(utf8_prev_char(c.text, i + size_t(lengths.back())), i);
        }
        EXPECT_EQ(lengths, c.lengths);
        EXPECT_EQ(ascii_shown(c.text), c.shown);
    }
    EXPECT_EQ(utf8_char_bytes("a", 1), 0) << "past the end";
    EXPECT_EQ(utf8_prev_char("a", 0), 0u);
}

TEST(Utf8Text, ACutNeverSplitsACharacter) {
    const std::string text = "ab\xe2\x82\xac" "c";
    const struct {
        size_t bytes;
        const char* want;
    } cases[] = {{0, ""}, {2, "ab"}, {3, "ab"}, {4, "ab"}, {5, "ab\xe2\x82\xac"}, {6, "ab\xe2\x82\xac" "c"}, {99, "ab\xe2\x82\xac" "c"}};
    for (const auto& c : cases) EXPECT_EQ(utf8_cut(text, c.bytes), c.want) << c.bytes;
}

}  // namespace
