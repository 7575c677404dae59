// Text the user types and the names read from disk are UTF-8; the fonts
// hold printable ASCII only. These walk a string by whole characters and
// give each character the ASCII letter it is drawn as, so nothing shows as
// a blank and a caret never lands inside a character.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Bytes of the character starting at byte i: 1 for ASCII and for a byte
// that starts no valid sequence (it stands alone), 2..4 for a whole UTF-8
// sequence; 0 at or past the end.
int utf8_char_bytes(const std::string& text, size_t i);
// Start of the character before byte i (0 when i is 0).
size_t utf8_prev_char(const std::string& text, size_t i);
// Bytes a sequence led by this byte has: 2..4, or 0 for a byte that leads
// none (ASCII, a continuation byte, or a byte UTF-8 never uses).
int utf8_sequence_length(uint8_t lead);
// The character at byte i as drawn: printable ASCII as it is, a Latin
// letter with a mark as its plain letter, anything else '?'.
char ascii_stand_in(const std::string& text, size_t i);
// The whole text as drawn, one ASCII character per character.
std::string ascii_shown(const std::string& utf8);
// The longest start of the text of at most `bytes` bytes that does not cut
// a character in two.
std::string utf8_cut(const std::string& text, size_t bytes);
