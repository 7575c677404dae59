// Push buttons, the red message box and the YES/NO confirm box.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/mouse.h"

constexpr int BUTTON_SLOTS = 5;

struct ButtonRecord {
    int16_t x1, y1, x2, y2;
    uint8_t colour;
    std::string caption;  // at most 25 characters; empty = free slot
};

// Buttons are addressed by slot, 1..BUTTON_SLOTS; 0 means none. The records
// live in the toolkit's context (ui/ui_context.h).
// The record in a slot (1..BUTTON_SLOTS).
const ButtonRecord& button_record(int16_t slot);

void buttons_init();
void buttons_clear();
void button_delete(int16_t slot);
int16_t button_free_slot();
void button_define(int16_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, const std::string& caption);
void button_draw(int16_t slot);
// Shows the button pressed until `mouse_button` is released.
void button_press(int16_t slot, int16_t mouse_button = BUTTON_LEFT);
int16_t button_at_pointer();
bool button_any_at_pointer();

constexpr int16_t CONFIRM_YES = 1;
constexpr int16_t CONFIRM_NO = 2;

// Modal: return when dismissed, leaving the screen, the text settings and
// the other button slots as they were. The message box uses slot 5; the
// confirm box the two lowest free slots. A key closes either box (and is
// dropped); for the confirm box Enter answers YES and any other key NO.
void message_box(const std::string& text);
// The same for news that is no error: the confirm box's colours and "OK".
void info_box(const std::string& text);
// The lines a message box shows `text` on in the current text style (one
// when it fits the screen), BOX_TEXT_LINE_PITCH apart, the box grown upwards.
std::vector<std::string> box_text_lines(const std::string& text);
constexpr int BOX_TEXT_LINE_PITCH = 14;
int16_t confirm_box(const std::string& question);  // CONFIRM_YES or CONFIRM_NO
// A question with two or three answers, their buttons side by side under
// it, in the confirm box's colours. Returns the answer's number, 1 for the
// first; Enter answers the first, Esc the last, other keys are dropped.
int16_t choice_box(const std::string& question, const std::vector<std::string>& answers);
// Pixels between a box's border and its text, left and right.
constexpr int BOX_TEXT_MARGIN = 10;

// Without a screen (the command-line conversion) nobody can answer a box:
// while a sink is set, message texts are appended to it instead of shown
// and every question is answered NO. nullptr shows boxes again.
void collect_box_messages(std::vector<std::string>* sink);

// The text split at blanks into lines no wider than max_width in the
// current text style; a word wider than that is broken inside.
std::vector<std::string> wrap_text(const std::string& text, int max_width);
