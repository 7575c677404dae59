// Writes the program's data files. Everything is drawn or computed by the
// program's own code, so the files always match the build that reads them.
#include <cstdio>

#include "make_data.h"

#include "platform/files.h"

void write_data_file(const std::string& dir, const std::string& name, const void* bytes, size_t size) {
    std::string path = join_path(dir, name);
    FILE* f = checked_open(path, "wb");
    checked_write(f, bytes, size, path);
    checked_close(f, path);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_data OUTPUT_DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    make_font_files(dir);
    make_period_table(dir);
    make_title_picture(dir);
    make_palette_pictures(dir);
    return 0;
}
