// The pieces of the data-file tool; each writes its files into `dir`.
#pragma once
#include <cstddef>
#include <string>

void make_font_files(const std::string& dir);      // Font1.Siz, Font2.Siz
void make_period_table(const std::string& dir);    // Note.Val
void make_title_picture(const std::string& dir);   // ZUZUVUZA.001
void make_palette_pictures(const std::string& dir); // ZUZUVUZA.002

// Writes `bytes` as the file `name` in `dir`; a failure ends the tool with
// the run-time error line.
void write_data_file(const std::string& dir, const std::string& name, const void* bytes, size_t size);
