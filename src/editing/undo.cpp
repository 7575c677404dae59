// The edit history: snapshots before commands, differences after them.
#include "editing/undo.h"

#include <cstring>
#include <deque>
#include <memory>

#include "score/track_storage.h"

namespace {

struct WatchedBytes {
    uint8_t* data;
    size_t size;
    std::vector<uint8_t> snapshot;
};

struct History {
    std::deque<UndoStep> done;   // oldest first
    std::deque<uint64_t> done_ids, undone_ids;  // the state after each step, beside the lists
    uint64_t base_id = 0;        // the state before the oldest step kept
    uint64_t next_id = 1;
    std::deque<UndoStep> undone;  // most recently undone last
    size_t bytes = 0;             // record bytes of both lists
    bool pending = false;         // a snapshot waits for its commit
    std::unique_ptr<TrackBuffer[]> images;  // tracks 1..4 at the snapshot, [0] unused
    ScoreFields fields{};
    std::vector<WatchedBytes> watched;
};

History g_history;

// The score's fields a step keeps, one list for both ways: ScoreStore to
// ScoreFields and back.
template <typename To, typename From>
void copy_score_fields(To& to, const From& from) {
    std::memcpy(to.next_index, from.next_index, sizeof ScoreFields::next_index);
    std::memcpy(to.sheet_first, from.sheet_first, sizeof ScoreFields::sheet_first);
    std::memcpy(to.sheet_offset, from.sheet_offset, sizeof ScoreFields::sheet_offset);
    std::memcpy(to.track_length, from.track_length, sizeof ScoreFields::track_length);
    to.current_sheet = from.current_sheet;
    to.key_flats = from.key_flats;
    to.key_sharps = from.key_sharps;
    std::memcpy(to.sample_colour, from.sample_colour, sizeof ScoreFields::sample_colour);
}

ScoreFields fields_of(const ScoreStore& s, const std::string& song_name) {
    ScoreFields f{};
    copy_score_fields(f, s);
    f.song_name = song_name;
    return f;
}

void apply_fields(ScoreStore& s, std::string& song_name, const ScoreFields& f) {
    copy_score_fields(s, f);
    song_name = f.song_name;
}

// Fields that make a change worth a step: moving to another sheet alone is
// not an edit.
bool same_content(const ScoreFields& a, const ScoreFields& b) {
    return std::memcmp(a.next_index, b.next_index, sizeof a.next_index) == 0 &&
           std::memcmp(a.track_length, b.track_length, sizeof a.track_length) == 0 &&
           a.key_flats == b.key_flats && a.key_sharps == b.key_sharps && a.song_name == b.song_name &&
           std::memcmp(a.sample_colour, b.sample_colour, sizeof a.sample_colour) == 0;
}

bool same_record(const NoteRecord& a, const NoteRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

size_t step_bytes(const UndoStep& s) {
    size_t n = sizeof s + s.label.size() + s.before.song_name.size() + s.after.song_name.size();
    for (const TrackPatch& p : s.tracks) n += sizeof p + (p.before.size() + p.after.size()) * sizeof(NoteRecord);
    for (const BytePatch& p : s.bytes) n += sizeof p + p.before.size() + p.after.size();
    return n;
}

// The one run of slots that differs between two images, if any.
bool diff_track(uint8_t track, const TrackBuffer& before, const TrackBuffer& after, TrackPatch& out) {
    int first = 0;
    while (first < TRACK_SLOTS && same_record(before.slots[first], after.slots[first])) ++first;
    if (first == TRACK_SLOTS) return false;
    int last = TRACK_SLOTS - 1;
    while (last > first && same_record(before.slots[last], after.slots[last])) --last;
    out.track = track;
    out.first = int16_t(first + 1);
    out.before.assign(before.slots + first, before.slots + last + 1);
    out.after.assign(after.slots + first, after.slots + last + 1);
    return true;
}

bool diff_bytes(uint8_t area, const std::vector<uint8_t>& before, const uint8_t* after, BytePatch& out) {
    size_t first = 0, n = before.size();
    while (first < n && before[first] == after[first]) ++first;
    if (first == n) return false;
    size_t last = n - 1;
    while (last > first && before[last] == after[last]) --last;
    out.area = area;
    out.offset = uint32_t(first);
    out.before.assign(before.begin() + long(first), before.begin() + long(last) + 1);
    out.after.assign(after + first, after + last + 1);
    return true;
}

// Writes one side of a step back into the score.
void apply_step(ScoreStore& score, std::string& song_name, const UndoStep& step, bool forward) {
    TrackBuffer& image = g_history.images[0];  // scratch
    for (const TrackPatch& p : step.tracks) {
        const std::vector<NoteRecord>& runs = forward ? p.after : p.before;
        if (p.track == score.resident_track) {
            std::memcpy(&edit_track_records(score, p.track).slot(p.first), runs.data(), runs.size() * sizeof(NoteRecord));
            continue;
        }
        read_track_image(score, p.track, image);
        std::memcpy(&image.slot(p.first), runs.data(), runs.size() * sizeof(NoteRecord));
        write_track_image(score, p.track, image);
    }
    for (const BytePatch& p : step.bytes) {
        const std::vector<uint8_t>& runs = forward ? p.after : p.before;
        std::memcpy(g_history.watched[p.area].data + p.offset, runs.data(), runs.size());
    }
    apply_fields(score, song_name, forward ? step.after : step.before);
}

// Oldest steps go when there are too many or they take too much room,
// but never below the guaranteed number.
void trim_history() {
    History& h = g_history;
    while (!h.done.empty() && (int(h.done.size()) > UNDO_MAX_STEPS ||
                               (h.bytes > UNDO_MAX_BYTES && int(h.done.size()) > UNDO_MIN_STEPS))) {
        h.bytes -= step_bytes(h.done.front());
        h.done.pop_front();
        h.base_id = h.done_ids.front();
        h.done_ids.pop_front();
    }
}

void clear_redo() {
    for (const UndoStep& s : g_history.undone) g_history.bytes -= step_bytes(s);
    g_history.undone.clear();
    g_history.undone_ids.clear();
}

// Undo and Redo alike: the newest step of `from` written back into the score
// (its after side when `forward`) and moved onto `to`; its label, or ""
// when `from` is empty.
std::string move_step(ScoreStore& score, std::string& song_name, std::deque<UndoStep>& from,
                      std::deque<UndoStep>& to, bool forward) {
    History& h = g_history;
    if (from.empty()) return "";
    if (!h.images) h.images = std::make_unique<TrackBuffer[]>(TRACK_COUNT + 1);
    h.pending = false;
    apply_step(score, song_name, from.back(), forward);
    to.push_back(std::move(from.back()));
    from.pop_back();
    // An id names the state after its step: undone, the step takes the id
    // of the state it leads to along.
    if (forward) {
        h.done_ids.push_back(h.undone_ids.back());
        h.undone_ids.pop_back();
    } else {
        h.undone_ids.push_back(h.done_ids.back());
        h.done_ids.pop_back();
    }
    return to.back().label;
}

}  // namespace

int undo_watch_bytes(void* data, size_t size) {
    g_history.watched.push_back(WatchedBytes{static_cast<uint8_t*>(data), size, {}});
    return int(g_history.watched.size()) - 1;
}

void undo_reset() {
    History& h = g_history;
    h.done.clear();
    h.undone.clear();
    h.done_ids.clear();
    h.undone_ids.clear();
    h.base_id = h.next_id++;
    h.bytes = 0;
    h.pending = false;
}

void undo_begin(ScoreStore& score, const std::string& song_name) {
    History& h = g_history;
    // Five images: the four tracks and a scratch one for applying steps.
    if (!h.images) h.images = std::make_unique<TrackBuffer[]>(TRACK_COUNT + 1);
    for (int t = 1; t <= TRACK_COUNT; ++t) read_track_image(score, t, h.images[t]);
    h.fields = fields_of(score, song_name);
    for (WatchedBytes& w : h.watched) w.snapshot.assign(w.data, w.data + w.size);
    h.pending = true;
}

bool undo_commit(ScoreStore& score, const std::string& song_name, const std::string& label) {
    History& h = g_history;
    if (!h.pending) return false;
    h.pending = false;
    UndoStep step;
    step.label = label;
    step.before = h.fields;
    step.after = fields_of(score, song_name);
    TrackBuffer& now = h.images[0];
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        read_track_image(score, t, now);
        TrackPatch p;
        if (diff_track(uint8_t(t), h.images[t], now, p)) step.tracks.push_back(std::move(p));
    }
    for (size_t a = 0; a < h.watched.size(); ++a) {
        BytePatch p;
        if (diff_bytes(uint8_t(a), h.watched[a].snapshot, h.watched[a].data, p)) step.bytes.push_back(std::move(p));
    }
    if (step.tracks.empty() && step.bytes.empty() && same_content(step.before, step.after)) return false;
    clear_redo();
    h.bytes += step_bytes(step);
    h.done.push_back(std::move(step));
    h.done_ids.push_back(h.next_id++);
    trim_history();
    return true;
}

uint64_t undo_state_id() {
    const History& h = g_history;
    return h.done_ids.empty() ? h.base_id : h.done_ids.back();
}

void undo_mark_view_only() {
    if (!g_history.done.empty()) g_history.done.back().changes_score = false;
}

bool undo_changed_since(uint64_t state) {
    const History& h = g_history;
    if (state == undo_state_id()) return false;
    const auto changes = [](const std::deque<UndoStep>& steps, size_t from) {
        for (size_t i = from; i < steps.size(); ++i)
            if (steps[i].changes_score) return true;
        return false;
    };
    // Behind: the steps done since it; ahead: the steps Redo would take to it.
    if (state == h.base_id) return changes(h.done, 0);
    for (size_t i = 0; i < h.done_ids.size(); ++i)
        if (h.done_ids[i] == state) return changes(h.done, i + 1);
    for (size_t i = 0; i < h.undone_ids.size(); ++i)
        if (h.undone_ids[i] == state) return changes(h.undone, i);
    return true;
}

bool can_undo() { return !g_history.done.empty(); }

bool can_redo() { return !g_history.undone.empty(); }

std::string undo_step(ScoreStore& score, std::string& song_name) {
    return move_step(score, song_name, g_history.done, g_history.undone, false);
}

std::string redo_step(ScoreStore& score, std::string& song_name) {
    return move_step(score, song_name, g_history.undone, g_history.done, true);
}

int undo_step_count() { return int(g_history.done.size()); }


size_t undo_history_bytes() { return g_history.bytes; }
