// A single-producer, single-consumer ring: the MIDI thread writes `tail`,
// the main loop writes `head`; neither ever waits for the other.
#include "platform/midi_queue.h"

#include <atomic>

namespace {

constexpr uint8_t NOTE_OFF = 0x80;
constexpr uint8_t NOTE_ON = 0x90;
constexpr uint8_t STATUS_KIND = 0xF0;
constexpr uint8_t DATA_LIMIT = 0x80;
constexpr size_t NOTE_MESSAGE_BYTES = 3;

struct Ring {
    MidiEvent slots[MIDI_QUEUE_CAPACITY];
    std::atomic<size_t> head{0};  // next to pop (main loop)
    std::atomic<size_t> tail{0};  // next to fill (MIDI thread)
    std::atomic<bool> wake_sent{false};
    std::atomic<uint64_t> dropped{0};
};

Ring g_ring;

}  // namespace

bool midi_message_event(const uint8_t* bytes, size_t size, uint32_t ticks, MidiEvent& out) {
    if (!bytes || size != NOTE_MESSAGE_BYTES) return false;
    // Masking off the low nibble, the channel, lets a note on any channel count.
    const uint8_t kind = bytes[0] & STATUS_KIND;
    if (kind != NOTE_ON && kind != NOTE_OFF) return false;
    if (bytes[1] >= DATA_LIMIT || bytes[2] >= DATA_LIMIT) return false;
    out.key = bytes[1];
    // A note-off's release velocity is dropped, and a note-on at velocity 0 already carries 0, so
    // both read as note-offs.
    out.velocity = kind == NOTE_ON ? bytes[2] : 0;
    out.ticks = ticks;
    return true;
}

bool midi_queue_push(const MidiEvent& event, bool& wake) {
    wake = false;
    const size_t tail = g_ring.tail.load(std::memory_order_relaxed);
    const size_t head = g_ring.head.load(std::memory_order_acquire);
    // Indices only grow and are reduced to a slot by the modulo, so the unsigned tail - head is
    // the count held, even once size_t wraps.
    if (tail - head >= MIDI_QUEUE_CAPACITY) {
        g_ring.dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    g_ring.slots[tail % MIDI_QUEUE_CAPACITY] = event;
    // Release publishes the slot's contents before the main loop can see the new tail.
    g_ring.tail.store(tail + 1, std::memory_order_release);
    // Only the first push after a rearm asks for a wake: three pushes while the loop sleeps wake
    // it once.
    wake = !g_ring.wake_sent.exchange(true, std::memory_order_acq_rel);
    return true;
}

bool midi_queue_pop(MidiEvent& event) {
    const size_t head = g_ring.head.load(std::memory_order_relaxed);
    if (head == g_ring.tail.load(std::memory_order_acquire)) return false;
    event = g_ring.slots[head % MIDI_QUEUE_CAPACITY];
    // Release lets the MIDI thread refill the slot only after it has been copied out.
    g_ring.head.store(head + 1, std::memory_order_release);
    return true;
}

bool midi_queue_waiting() {
    return g_ring.head.load(std::memory_order_relaxed) != g_ring.tail.load(std::memory_order_acquire);
}

// The main loop calls this before it drains, so a push that lands during the drain still wakes it.
void midi_queue_rearm() { g_ring.wake_sent.store(false, std::memory_order_release); }

uint64_t midi_queue_dropped() { return g_ring.dropped.load(std::memory_order_relaxed); }

void midi_queue_reset() {
    g_ring.head.store(0);
    g_ring.tail.store(0);
    g_ring.wake_sent.store(false);
    g_ring.dropped.store(0);
}
