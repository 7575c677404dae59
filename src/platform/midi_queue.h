// Notes played on a MIDI keyboard, on their way from the MIDI system's
// thread to the main loop. The MIDI thread only pushes; the main loop pops,
// draws and edits. The ring is fixed in size: a flood fills it and the
// rest is dropped and counted, so the sender never waits and memory never
// grows.
#pragma once
#include <cstddef>
#include <cstdint>

// A note-on (velocity above 0) or a note-off; everything else a keyboard
// sends never gets this far.
struct MidiEvent {
    uint8_t key = 0;       // 0..127, 60 = middle C
    uint8_t velocity = 0;  // 0 for a note-off
    uint32_t ticks = 0;    // platform_ticks() when it arrived
};

constexpr size_t MIDI_QUEUE_CAPACITY = 512;

// A raw MIDI message as the MIDI system hands it over: a note-on or
// note-off on any channel becomes an event (a note-on at velocity 0 is a
// note-off); system-exclusive, clock, controllers and anything short or
// malformed give false.
bool midi_message_event(const uint8_t* bytes, size_t size, uint32_t ticks, MidiEvent& out);

// From the MIDI thread. False when the ring was full and the event was
// dropped. `wake`: the main loop may be asleep and must be woken (at most
// once until it next drains).
bool midi_queue_push(const MidiEvent& event, bool& wake);
// From the main loop: the next event, false when none waits.
bool midi_queue_pop(MidiEvent& event);
bool midi_queue_waiting();
// The main loop is about to drain: the next push wakes it again.
void midi_queue_rearm();
// Events dropped because the ring was full, since the start.
uint64_t midi_queue_dropped();
// Empty, nothing dropped (start-up and tests; no MIDI thread may run).
void midi_queue_reset();
