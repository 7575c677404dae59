// Pixel metrics of one line of text, by face and size, used to stack lines
// in the option selector's pop-up list and in the list box.
#pragma once

// Height of one line of text in the face and size; 0 for unlisted ones.
int line_height(int font, int size);
// How far above the wanted top a line is drawn (left/top justified) so that
// its letters start at that top; 0 for unlisted faces and sizes.
int line_offset(int font, int size);
