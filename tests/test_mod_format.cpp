// The MOD byte layout: cells, names, the header, signatures and the data area.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "support/mod_test_support.h"
#include "module/mod_format.h"

using namespace mod_fixture;

namespace {

// The song's header is encoded into a fresh MOD_HEADER_BYTES buffer, so tests can index it by byte
// offset.
std::vector<uint8_t> header_bytes(const SongRecord& song) {
    std::vector<uint8_t> out(MOD_HEADER_BYTES);
    encode_header(song, out.data());
    return out;
}

// Each case is packed and then unpacked. The 5 passed as value_code is not written into the four
// bytes, since decoding gives 0. In the 0x0FFF case, period and effect fill all twelve of their
// bits.
TEST(ModCell, PacksAndUnpacksEveryField) {
    struct Case {
        uint8_t sample;
        uint16_t period, effect;
        std::array<uint8_t, 4> bytes;
    };
    const Case cases[] = {
        {17, 428, 0x0C40, {0x11, 0xAC, 0x1C, 0x40}},
        {0, 0, 0, {0x00, 0x00, 0x00, 0x00}},
        {31, 0x0FFF, 0x0FFF, {0x1F, 0xFF, 0xFF, 0xFF}},
        {1, 856, 0x0000, {0x03, 0x58, 0x10, 0x00}},
        {16, 113, 0x0E12, {0x10, 0x71, 0x0E, 0x12}},
        {0, 0, 0x0037, {0x00, 0x00, 0x00, 0x37}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("sample " + std::to_string(c.sample) + " period " + std::to_string(c.period));
        NoteRecord cell{c.period, 5, c.sample, c.effect};
        std::array<uint8_t, 4> out{};
        encode_cell(cell, out.data());
        EXPECT_EQ(out, c.bytes);
        NoteRecord back = decode_cell(c.bytes.data());
        EXPECT_EQ(back.period, c.period);
        EXPECT_EQ(back.sample, c.sample);
        EXPECT_EQ(back.effect_word, c.effect);
        EXPECT_EQ(back.value_code, 0);
    }
}

// Only the low 12 bits of effect_word are written. 0x1C40 and 0x3C40 both encode as 0x0C40, so the
// higher bits never reach the file.
TEST(ModCell, SpellingBitsAreNotWritten) {
    std::array<uint8_t, 4> flat{}, sharp{}, plain{};
    encode_cell(NoteRecord{428, 0, 17, 0x1C40}, flat.data());
    encode_cell(NoteRecord{428, 0, 17, 0x3C40}, sharp.data());
    encode_cell(NoteRecord{428, 0, 17, 0x0C40}, plain.data());
    EXPECT_EQ(flat, plain);
    EXPECT_EQ(sharp, plain);
}

// Within a 22-byte field, zeros become spaces and trailing spaces go, while leading spaces stay.
// For example, ' ', ' ', 'x', ' ', 0, ' ' gives "  x".
TEST(ModName, ZerosBecomeSpacesAndTrailingSpacesGo) {
    struct Case {
        std::vector<uint8_t> field;
        std::string name;
    };
    auto field = [](std::initializer_list<uint8_t> head) {
        std::vector<uint8_t> f(22, 0);
        std::copy(head.begin(), head.end(), f.begin());
        return f;
    };
    // A field filled to all 22 bytes, with no zero in it, is read whole.
    std::vector<uint8_t> full(22);
    for (size_t i = 0; i < full.size(); ++i) full[i] = uint8_t('a' + i);
    const Case cases[] = {
        {field({'k', 'i', 'c', 'k'}), "kick"},
        {field({'A', 0, 'B'}), "A B"},
        {field({}), ""},
        {std::vector<uint8_t>(22, ' '), ""},
        {field({' ', ' ', 'x', ' ', 0, ' '}), "  x"},
        {field({0, 0, 'z'}), "  z"},
        {full, "abcdefghijklmnopqrstuv"},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_mod_name(c.field.data(), c.field.size()), c.name);
}

TEST(ModHeader, DecodesATrackerHeader) {
    RawModule m = foreign_module();
    // Sample 3 is 20,000 words with a loop start of 20,000 words, and both come back doubled as
    // 40,000 bytes.
    m.sample(3, "looped", 20000, 7, 33, 20000, 1);
    SongRecord song;
    decode_header(m.bytes.data(), song);
    EXPECT_EQ(song.song_name, "fixture song");
    EXPECT_EQ(song.samples[1].name, "bass");
    EXPECT_EQ(song.samples[1].length, 16u);
    EXPECT_EQ(song.samples[1].loop_length, 16u);
    // Fine tune is read as a signed value, so sample 2 gives -3.
    EXPECT_EQ(song.samples[2].fine_tune, -3);
    EXPECT_EQ(song.samples[2].volume, 40);
    EXPECT_EQ(song.samples[3].length, 40000u);
    EXPECT_EQ(song.samples[3].loop_start, 40000u);
    EXPECT_EQ(song.samples[3].fine_tune, 7);
    EXPECT_EQ(song.samples[31].name, "last");
    EXPECT_EQ(song.song_length, 2);
    EXPECT_EQ(song.order[1], 1);
    EXPECT_EQ(song.highest_pattern, 1);
}

TEST(ModHeader, RestartAndSignatureAreWrittenTheSameWhateverWasRead) {
    RawModule m;
    // The header is read with restart byte 0 and mark FLT4, yet the encoded header has 127 and
    // M.K.
    m.bytes[RESTART_AT] = 0;
    m.signature("FLT4");
    SongRecord song;
    decode_header(m.bytes.data(), song);
    std::vector<uint8_t> out = header_bytes(song);
    EXPECT_EQ(out[RESTART_AT], 127);
    EXPECT_EQ(std::string(out.begin() + SIGNATURE_AT, out.begin() + SIGNATURE_AT + 4), "M.K.");
}

// Byte lengths are halved to words and written high byte first. A loop start of 40,000 bytes is
// 20,000 words, 0x4E20, at offsets 26 and 27. A length of 100,000 bytes is 50,000 words, 0xC350.
TEST(ModHeader, WritesWordsBigEndianAndKeepsLongSamples) {
    SongRecord song;
    song.samples[1].loop_start = 40000;
    song.samples[2].length = 100000;
    song.samples[3].length = MOD_MAX_SAMPLE_BYTES;
    song.samples[3].loop_length = 65536;
    std::vector<uint8_t> out = header_bytes(song);
    EXPECT_EQ(out[sample_at(1) + 26], 0x4E);
    EXPECT_EQ(out[sample_at(1) + 27], 0x20);
    EXPECT_EQ(out[sample_at(2) + 22], 0xC3);  // 50,000 words
    EXPECT_EQ(out[sample_at(2) + 23], 0x50);
    EXPECT_EQ(out[sample_at(3) + 22], 0xFF);
    EXPECT_EQ(out[sample_at(3) + 23], 0xFF);
    EXPECT_EQ(out[sample_at(3) + 28], 0x80);  // 32,768 words: not cut modulo 65,536
    EXPECT_EQ(out[sample_at(3) + 29], 0x00);

    // Decoding doubles each word count, so all four lengths come back as set.
    SongRecord back;
    decode_header(out.data(), back);
    EXPECT_EQ(back.samples[1].loop_start, 40000u);
    EXPECT_EQ(back.samples[2].length, 100000u);
    EXPECT_EQ(back.samples[3].length, MOD_MAX_SAMPLE_BYTES);
    EXPECT_EQ(back.samples[3].loop_length, 65536u);
}

// Only the first 20 characters of the 22-character song name are written, and byte 20 is zero. A
// 22-character sample name fills its field exactly. The byte after it, the high byte of the length
// (0 here), is left alone.
TEST(ModHeader, NamesAreCutToTheirFields) {
    SongRecord song;
    song.song_name = "twenty-two characters";  // 22 with the dot below
    song.song_name += ".";
    song.samples[5].name = std::string(22, 'q');
    std::vector<uint8_t> out = header_bytes(song);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 20), song.song_name.substr(0, 20));
    EXPECT_EQ(out[20], 0) << "the song name ends at byte 20";
    EXPECT_EQ(std::string(out.begin() + sample_at(5), out.begin() + sample_at(5) + 22), std::string(22, 'q'));
    EXPECT_EQ(out[sample_at(5) + 22], 0);
}

// With song length 2, entries 40 and 127 still count, so the highest pattern is 9.
TEST(ModHeader, HighestPatternCountsEveryOrderEntry) {
    RawModule m(2);
    m.order(0, 1);
    m.order(1, 2);
    m.order(40, 9);
    m.order(127, 4);
    SongRecord song;
    decode_header(m.bytes.data(), song);
    EXPECT_EQ(song.highest_pattern, 9);
    // On a raw order table, 200 must come out as 200, which a signed byte would turn negative.
    std::array<uint8_t, MAX_PATTERNS> order{};
    order[127] = 200;
    EXPECT_EQ(highest_order_entry(order), 200) << "compared unsigned";
}

TEST(ModSignature, OnlyTheFourChannelMarksOfThisLayoutAreTaken) {
    // Thirteen marks are taken. Other channel counts of the same families, such as FLT8, EXO8,
    // TDZ1 and FA06, are refused.
    const char* four[] = {"M.K.", "M!K!", "M&K!", "N.T.", "FEST", "NSMS", "LARD", "PATT", "FLT4", "EXO4", "4CHN",
                          "TDZ4", "FA04"};
    const char* other[] = {"2CHN", "6CHN", "8CHN", "9CHN", "10CH", "16CH", "32CH", "12CN", "FLT8", "EXO8",
                           "OCTA", "OKTA", "CD81", "CD61", "TDZ1", "TDZ3", "FA06", "FA08", "04CH", "ABCD"};
    for (const char* s : four) EXPECT_TRUE(is_four_channel_signature(reinterpret_cast<const uint8_t*>(s))) << s;
    for (const char* s : other) EXPECT_FALSE(is_four_channel_signature(reinterpret_cast<const uint8_t*>(s))) << s;
    const uint8_t zeros[4] = {0, 0, 0, 0};
    EXPECT_FALSE(is_four_channel_signature(zeros)) << "no mark: a 15-sample module to the player";
    const uint8_t inconexia[4] = {'M', 0, 0, 0};
    EXPECT_FALSE(is_four_channel_signature(inconexia)) << "delta samples";
}

// Sharps go in the low nibble and flats in the high one. So (0, 2) gives 0x20 = 32, and (0, 5)
// gives 0x50.
TEST(ModDataArea, KeySignatureByte) {
    EXPECT_EQ(key_signature_byte(3, 0), 3);
    EXPECT_EQ(key_signature_byte(0, 2), 32);
    EXPECT_EQ(key_signature_byte(0, 0), 0);
    EXPECT_EQ(key_signature_byte(5, 0), 5);
    EXPECT_EQ(key_signature_byte(0, 5), 0x50);

    struct Case {
        uint8_t byte;
        int sharps, flats;
    };
    // When read back, a nibble of 9 or 15 comes out as 5, as the 0x09 and 0xF0 cases show. Both
    // outputs start at -1, so a value left unset would fail.
    const Case cases[] = {{3, 3, 0}, {32, 0, 2}, {0, 0, 0}, {0x09, 5, 0}, {0xF0, 0, 5}, {0x50, 0, 5}};
    for (const Case& c : cases) {
        int sharps = -1, flats = -1;
        key_signature_from_byte(c.byte, sharps, flats);
        EXPECT_EQ(sharps, c.sharps) << int(c.byte);
        EXPECT_EQ(flats, c.flats) << int(c.byte);
    }
}

// Units 1 to 4096 sit four to a byte, two bits each, lowest first. Unit 1 is bits 0–1 of byte 0,
// unit 4 is bits 6–7, unit 5 starts byte 1, and unit 4096 is bits 6–7 of byte 1023. Byte 0 is
// therefore 0x01 | 0x08 | 0xC0: unit 1's 1, unit 2's 2 shifted by 2, and unit 4's 3 shifted by 6.
TEST(ModDataArea, FlagEntriesSitTwoBitsAUnitLowestFirst) {
    FlagMap map{};
    add_flag(map, 1, FLAG_REST_BEGINS);
    add_flag(map, 2, FLAG_SPELLED_FLAT);
    add_flag(map, 4, FLAG_REST_BEGINS | FLAG_SPELLED_FLAT);
    add_flag(map, 5, FLAG_SPELLED_FLAT);
    add_flag(map, 4096, FLAG_REST_BEGINS);
    add_flag(map, 0, 3);     // outside: ignored
    add_flag(map, 4097, 3);  // outside: ignored
    EXPECT_EQ(map[0], 0x01 | 0x08 | 0xC0);
    EXPECT_EQ(map[1], 0x02);
    EXPECT_EQ(map[1023], 0x40);
    add_flag(map, 1, FLAG_SPELLED_FLAT);  // adds to what is there
    EXPECT_EQ(flag_entry(map, 1), 3);
    EXPECT_EQ(flag_entry(map, 2), 2);
    EXPECT_EQ(flag_entry(map, 3), 0);
    EXPECT_EQ(flag_entry(map, 5), 2);
    EXPECT_EQ(flag_entry(map, 4096), 1);
    EXPECT_EQ(flag_entry(map, 4097), 0);
    // Only bytes 0, 1 and 1023 are non-zero, so units 0 and 4097 wrote nothing.
    size_t set = 0;
    for (uint8_t b : map) set += b != 0;
    EXPECT_EQ(set, 3u);
}

// The encoded area holds seven mark bytes, the key signature byte at offset 7 and colour bytes
// starting at offset 8, the thirtieth (colours[29]) at 37. From offset 38 comes one 1024-byte flag
// map per track.
TEST(ModDataArea, LayoutAndTailRoundTrip) {
    DataArea area;
    area.key_signature_byte = 0x30;
    for (int i = 0; i < SCORE_SAMPLES; ++i) area.colours[i] = uint8_t(15 - i % 16);
    for (int t = 0; t < MOD_CHANNELS; ++t) add_flag(area.flags[t], 1 + 1000 * t, uint8_t(1 + t % 3));
    std::vector<uint8_t> out(DATA_AREA_BYTES);
    encode_data_area(area, out.data());
    EXPECT_EQ(std::string(out.begin(), out.begin() + 7), "DAvaDez");
    EXPECT_EQ(out[7], 0x30);
    EXPECT_EQ(out[8], 15);
    EXPECT_EQ(out[37], uint8_t(15 - 29 % 16));
    for (int t = 0; t < MOD_CHANNELS; ++t) {
        // Track t's flag at unit 1 + 1000t lands in byte (1000t)/4 of its map. For track 2 that is
        // 38 + 2048 + 500 = 2586.
        size_t at = 38 + 1024 * t + (1000 * t) / 4;
        EXPECT_NE(out[at], 0) << "track " << t + 1;
    }

    DataArea back;
    // The tail is the last DATA_AREA_TAIL_BYTES of the area, and those bytes alone bring back the
    // key, the colours and the flags.
    decode_data_area_tail(out.data() + (DATA_AREA_BYTES - DATA_AREA_TAIL_BYTES), back);
    EXPECT_EQ(back.key_signature_byte, area.key_signature_byte);
    EXPECT_EQ(back.colours, area.colours);
    EXPECT_EQ(back.flags, area.flags);
}

}  // namespace
