#include "platform/utf8_text.h"

namespace {

constexpr unsigned char FIRST_PRINTABLE = 32, LAST_PRINTABLE = 126;
constexpr char NO_STAND_IN = '?';

// Latin letters with marks, U+00C0..U+017F, as the plain letter they are
// built on ('?' where there is none).
constexpr const char LATIN_BASE[] =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTs"   // U+00C0..U+00DF
    "aaaaaaaceeeeiiiidnooooo/ouuuuyty"   // U+00E0..U+00FF
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"   // U+0100..U+011F
    "GgGgHhHhIiIiIiIiIiJjJjKkkLlLlLlL"   // U+0120..U+013F
    "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSs"   // U+0140..U+015F
    "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";  // U+0160..U+017F
constexpr uint32_t LATIN_FIRST = 0xC0, LATIN_LAST = 0x17F;

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The code point of the sequence at byte i, or false when no whole, valid
// sequence starts there (overlong forms and surrogates are no characters).
bool decode(const std::string& text, size_t i, uint32_t& cp, int& n) {
    if (i >= text.size()) return false;
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    n = utf8_sequence_length(lead);
    if (n == 0 || i + size_t(n) > text.size()) return false;
    cp = lead & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
        const unsigned char b = static_cast<unsigned char>(text[i + size_t(k)]);
        if (!continuation(b)) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    constexpr uint32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < SMALLEST[n] || cp > 0x10FFFF) return false;
    return cp < 0xD800 || cp > 0xDFFF;
}

}  // namespace

int utf8_sequence_length(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

int utf8_char_bytes(const std::string& text, size_t i) {
    if (i >= text.size()) return 0;
    uint32_t cp;
    int n;
    return decode(text, i, cp, n) ? n : 1;
}

size_t utf8_prev_char(const std::string& text, size_t i) {
    if (i == 0) return 0;
    // A sequence is at most four bytes: try the starts that could end at i.
    for (size_t back = 2; back <= 4 && back <= i; ++back)
        if (utf8_char_bytes(text, i - back) == int(back)) return i - back;
    return i - 1;
}

char ascii_stand_in(const std::string& text, size_t i) {
    if (i >= text.size()) return NO_STAND_IN;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) return c >= FIRST_PRINTABLE && c <= LAST_PRINTABLE ? static_cast<char>(c) : NO_STAND_IN;
    uint32_t cp;
    int n;
    if (!decode(text, i, cp, n)) return NO_STAND_IN;
    return cp >= LATIN_FIRST && cp <= LATIN_LAST ? LATIN_BASE[cp - LATIN_FIRST] : NO_STAND_IN;
}

std::string ascii_shown(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); i += size_t(utf8_char_bytes(utf8, i))) out += ascii_stand_in(utf8, i);
    return out;
}

std::string utf8_cut(const std::string& text, size_t bytes) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t next = end + size_t(utf8_char_bytes(text, end));
        if (next > bytes) break;
        end = next;
    }
    return text.substr(0, end);
}
