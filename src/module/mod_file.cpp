// Checking and reading module files. The header and every pattern are read
// into memory and the sample bytes into a fresh swap file before anything
// the editor holds is replaced, so a refused or broken file changes nothing.
#include "module/mod_file.h"

#include <libopenmpt/libopenmpt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "config/config.h"
#include "platform/files.h"
#include "platform/file_transfer.h"
#include "platform/in_place_file.h"

namespace {

constexpr const char* READ_MEMORY_MESSAGE = "Out of Memory Read Module, Mod is Probably Corrupt";

// SwapLost and ModuleLost: the copy failed after the old sample bytes were overwritten.
enum class ReadResult { Done, Refused, SwapFailed, SwapLost, ModuleLost, OutOfMemory };
int g_swap_error = 0;  // errno of the last SwapFailed or SwapLost

bool read_header(const std::string& path, uint8_t header[MOD_HEADER_BYTES]) {
    // Only a plain file is opened: a FIFO would wait for a writer for ever.
    if (!unreadable_file_reason(path).empty()) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = read_exactly(f, header, MOD_HEADER_BYTES);
    std::fclose(f);
    return ok;
}

// `bytes` bytes of the input from `offset`: a read at that place of the
// file (its stream position untouched), or straight from the memory.
bool read_at(const ModuleInput& input, uint64_t offset, void* buffer, size_t bytes) {
    if (input.size < 0 || offset + bytes > uint64_t(input.size)) return false;
    if (input.data) {
        std::memcpy(buffer, input.data + offset, bytes);
        return true;
    }
    uint8_t* at = static_cast<uint8_t*>(buffer);
    while (bytes > 0) {
        const ssize_t n = pread(fileno(input.file), at, bytes, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        offset += uint64_t(n);
        bytes -= size_t(n);
    }
    return true;
}

bool read_header(const ModuleInput& input, uint8_t header[MOD_HEADER_BYTES]) {
    return input.file && read_at(input, 0, header, MOD_HEADER_BYTES);
}

bool orders_below_limit(const uint8_t header[MOD_HEADER_BYTES]) {
    for (size_t i = 0; i < MAX_PATTERNS; ++i)
        if (header[MOD_ORDER_OFFSET + i] >= MAX_PATTERNS) return false;
    return true;
}

// At least the smallest module's size, song length 1..128.
bool header_is_valid(const uint8_t header[MOD_HEADER_BYTES], long long size) {
    const uint8_t song_length = header[MOD_SONG_LENGTH_OFFSET];
    return size >= static_cast<long long>(MOD_MIN_FILE_BYTES) && song_length >= 1 &&
           song_length <= MOD_MAX_SONG_LENGTH;
}

// Whether the player takes the header: libopenmpt's own test of the mark
// and of the sample headers (it refuses a module whose sample headers are
// mostly garbage), so that no module the editor opens fails to play.
bool player_takes_header(const uint8_t header[MOD_HEADER_BYTES], long long size) {
    return openmpt_probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_MODULES, header, MOD_HEADER_BYTES,
                                     static_cast<uint64_t>(size), openmpt_log_func_silent, nullptr,
                                     openmpt_error_func_ignore, nullptr, nullptr, nullptr) ==
           OPENMPT_PROBE_FILE_HEADER_RESULT_SUCCESS;
}

// The size the header's patterns (and data area) need.
long long bytes_needed(const uint8_t header[MOD_HEADER_BYTES]) {
    SongRecord song;
    decode_header(header, song);
    long long needed = static_cast<long long>(MOD_HEADER_BYTES + MOD_PATTERN_BYTES * (song.highest_pattern + 1u));
    // A module that names the data area holds samples 1..30 and the area
    // after its patterns: the area is read from the end of the file.
    if (carries_data_area(song)) needed += static_cast<long long>(sample_bytes_total(song) + DATA_AREA_BYTES);
    return needed;
}

// Why a module with this header and size is refused, or "" when it passes:
// the one check behind module_file_check, the read and the messages.
std::string header_problem(const uint8_t header[MOD_HEADER_BYTES], long long size) {
    if (size < static_cast<long long>(MOD_MIN_FILE_BYTES)) return "too short";
    const uint8_t song_length = header[MOD_SONG_LENGTH_OFFSET];
    if (song_length < 1 || song_length > MOD_MAX_SONG_LENGTH || !orders_below_limit(header)) return "not a module";
    const int channels = signature_channels(header + MOD_SIGNATURE_OFFSET);
    if (channels != MOD_CHANNELS) return std::to_string(channels) + " channels (DavaDez reads 4)";
    if (size < bytes_needed(header)) return "too short";
    if (!is_four_channel_signature(header + MOD_SIGNATURE_OFFSET)) return "a signature not read as four channels";
    if (!player_takes_header(header, size)) return "sample headers the player refuses";
    return "";
}

bool header_passes_check(const uint8_t header[MOD_HEADER_BYTES], long long size) {
    return header_problem(header, size).empty();
}

// Samples 1..30 of an own module; everything after the patterns otherwise
// (sample 31's data and any trailing bytes go along). Data cut short by the
// end of the file is filled with zeros, so the swap file always holds at
// least the bytes the sample table claims. The bytes go from the module to
// the swap file in one pass; the old swap file is rewritten in place, and
// `lost` says whether a failure came after some of its bytes were.
bool copy_sample_data(const ModuleInput& input, uint64_t samples_at, const SongRecord& song, bool& lost,
                      bool& module_failed) {
    lost = module_failed = false;
    const uint32_t claimed = sample_bytes_total(song);
    const uint64_t available = uint64_t(input.size) > samples_at ? uint64_t(input.size) - samples_at : 0;
    const uint64_t from_module = carries_data_area(song) ? std::min<uint64_t>(available, claimed) : available;
    InPlaceFile swap;
    if (!in_place_open(swap, swap_file_path(SAMPLE_SWAP_FILE), std::max<uint64_t>(from_module, claimed))) {
        g_swap_error = swap.error;
        return false;
    }
    uint64_t copied = from_module;
    bool ok = input.data ? in_place_write(swap, input.data + samples_at, size_t(from_module))
                         : in_place_copy(swap, fileno(input.file), samples_at, from_module, copied);
    // A module that cannot be read further is the file's fault; else the swap file's.
    module_failed = !ok && swap.source_failed;
    ok = ok && in_place_finish(swap, std::max<uint64_t>(copied, claimed));
    if (ok) return true;
    in_place_close(swap);
    g_swap_error = swap.error;
    lost = swap.changed;
    return false;
}

// Fills `song` (a fresh record) from the module input, which passes the
// whole check first. The header and the patterns are read once each, the
// sample bytes are never held here.
ReadResult read_into(const ModuleInput& input, SongRecord& song) {
    uint8_t header[MOD_HEADER_BYTES];
    if (!read_at(input, 0, header, MOD_HEADER_BYTES) || !header_passes_check(header, input.size))
        return ReadResult::Refused;
    decode_header(header, song);
    const size_t pattern_count = size_t(song.highest_pattern) + 1;
    std::vector<uint8_t> bytes(pattern_count * MOD_PATTERN_BYTES);
    if (!read_at(input, MOD_HEADER_BYTES, bytes.data(), bytes.size())) return ReadResult::Refused;
    for (size_t p = 0; p < pattern_count; ++p) {
        song.patterns[p] = new_pattern_block();
        if (!song.patterns[p]) return ReadResult::OutOfMemory;
        decode_pattern(bytes.data() + p * MOD_PATTERN_BYTES, *song.patterns[p]);
    }
    if (carries_data_area(song)) song.samples[SAMPLE_COUNT].length = 0;  // its bytes stay in the module

    bool lost = false, module_failed = false;
    if (copy_sample_data(input, MOD_HEADER_BYTES + bytes.size(), song, lost, module_failed)) return ReadResult::Done;
    if (lost) return module_failed ? ReadResult::ModuleLost : ReadResult::SwapLost;
    return module_failed ? ReadResult::Refused : ReadResult::SwapFailed;
}

}  // namespace

namespace {
constexpr const char* NO_SUCH_FILE_REASON = "No such file";
// Why a file cannot be opened, said as a person would.
std::string unopenable_text(const std::string& reason) {
    if (reason == "Is a folder") return "it is a folder, not a file";
    if (reason == NO_SUCH_FILE_REASON) return "there is no such file";
    return "cannot open: " + reason;
}
}  // namespace

std::string read_error_text(const std::string& reason, const std::string& path) {
    const std::string head = path.empty() ? std::string(READ_ERROR_MESSAGE)
                                          : std::string(READ_ERROR_MESSAGE) + " " + file_name_of(path);
    return reason.empty() ? head : head + ": " + reason;
}

std::string swap_failure_text(int error_number, bool kept) {
    return "Cannot load: the swap file " + swap_file_path(SAMPLE_SWAP_FILE) + " cannot be written (" +
           file_error_text(error_number) + (kept ? "). The score was kept." : "). The score was emptied.");
}

std::string module_file_problem(const std::string& path) {
    const std::string unreadable = unreadable_file_reason(path);
    if (!unreadable.empty()) return unopenable_text(unreadable);
    uint8_t header[MOD_HEADER_BYTES];
    if (!read_header(path, header)) return "too short";
    return header_problem(header, file_size_of(path));
}

bool is_foreign_module(const std::string& path) {
    uint8_t header[MOD_HEADER_BYTES];
    if (!module_file_check(path) || !read_header(path, header)) return false;
    const auto song = std::make_unique<SongRecord>();
    decode_header(header, *song);
    return !carries_data_area(*song);
}

// A size of -1 (not a regular file) fails every size test.
bool module_file_is_valid(const std::string& path) {
    uint8_t header[MOD_HEADER_BYTES];
    return read_header(path, header) && header_is_valid(header, file_size_of(path));
}

bool module_file_check(const std::string& path) {
    uint8_t header[MOD_HEADER_BYTES];
    return read_header(path, header) && header_passes_check(header, file_size_of(path));
}

ModuleInput module_input_from_file(const std::string& path) {
    ModuleInput input;
    input.path = path;
    // Only a plain file is opened: a FIFO would wait for a writer for ever.
    if (!unreadable_file_reason(path).empty()) return input;
    FILE* f = std::fopen(path.c_str(), "rb");
    struct stat st {};
    if (!f || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (f) std::fclose(f);
        return input;
    }
    input.file = f;
    input.size = static_cast<long long>(st.st_size);
    return input;
}

ModuleInput module_input_from_memory(const uint8_t* data, size_t size) {
    ModuleInput input;
    if (size == 0) return input;
    input.file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (input.file) {
        input.size = static_cast<long long>(size);
        input.data = data;
    }
    return input;
}

void close_module_input(ModuleInput& input) {
    if (input.file) std::fclose(input.file);
    input.file = nullptr;
}

std::string module_input_problem(const ModuleInput& input) {
    if (!input.file) {
        const std::string unreadable = input.path.empty() ? std::string() : unreadable_file_reason(input.path);
        return unopenable_text(unreadable.empty() ? std::string(NO_SUCH_FILE_REASON) : unreadable);
    }
    uint8_t header[MOD_HEADER_BYTES];
    if (!read_header(input, header)) return "too short";
    return header_problem(header, input.size);
}

Outcome read_module(const ModuleInput& input, SongRecord& song) {
    // Why the input fails.
    auto file_problem = [&input](OutcomeCode code) {
        const std::string problem = module_input_problem(input);
        return Outcome::failed(
            code, read_error_text(problem.empty() ? "the file cannot be read to its end" : problem, input.path));
    };
    if (!input.file) return file_problem(OutcomeCode::CannotOpen);
    SongRecord read;
    ReadResult result = read_into(input, read);
    if (result != ReadResult::Done) {
        free_patterns(read);
        const bool lost = result == ReadResult::SwapLost || result == ReadResult::ModuleLost;
        if (result == ReadResult::OutOfMemory || lost) {
            // The record cannot stay: memory ran out, or its sample bytes are gone.
            clear_song(song);
            if (result == ReadResult::SwapLost)
                return Outcome::failed(OutcomeCode::Lost, swap_failure_text(g_swap_error, false), g_swap_error);
            if (result == ReadResult::ModuleLost) return file_problem(OutcomeCode::Lost);
            return Outcome::failed(OutcomeCode::NoMemory, READ_MEMORY_MESSAGE);
        }
        if (result == ReadResult::SwapFailed)
            return Outcome::failed(write_failure_code(g_swap_error), swap_failure_text(g_swap_error), g_swap_error);
        return file_problem(OutcomeCode::BadData);
    }
    read.module_path = input.path;
    read.sample_data_file = song.sample_data_file;
    free_patterns(song);
    song = std::move(read);  // the pattern blocks pass to `song`
    return {};
}

Outcome read_module(const std::string& path, SongRecord& song) {
    // One open for the check and the read: the bytes checked are the bytes read.
    ModuleInput input = module_input_from_file(path);
    Outcome outcome = read_module(input, song);
    close_module_input(input);
    return outcome;
}

Outcome read_data_area(const ModuleInput& input, DataArea& area) {
    uint8_t tail[DATA_AREA_TAIL_BYTES];
    const long long size = input.size;
    const bool ok = input.file && size >= static_cast<long long>(DATA_AREA_TAIL_BYTES) &&
                    read_at(input, uint64_t(size) - DATA_AREA_TAIL_BYTES, tail, DATA_AREA_TAIL_BYTES);
    if (!ok) return Outcome::failed(OutcomeCode::BadData, read_error_text("its data area is cut short"));
    decode_data_area_tail(tail, area);
    return {};
}

Outcome read_data_area(const std::string& path, DataArea& area) {
    ModuleInput input = module_input_from_file(path);
    Outcome outcome = read_data_area(input, area);
    close_module_input(input);
    return outcome;
}
