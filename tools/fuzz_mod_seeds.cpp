// Writes the test fixture modules into a directory, as the seed corpus of
// the module reader's fuzz target: fuzz_mod_seeds <directory>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/mod_test_support.h"

using namespace mod_fixture;

// Writes five seed modules, the two stock fixtures and three altered ones (a changed order, a
// changed signature and a long sample), each as a file named after its case in the given
// directory; it returns 1 on a wrong argument count or on the first file that cannot be written,
// and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 1;
    }
    // A directory that already exists is accepted, and the "wb" opens below replace any earlier
    // seed files of the same name.
    std::filesystem::create_directories(argv[1]);
    RawModule far_order(2, 10);
    far_order.order(40, 9);
    far_order.append(pattern_bytes(64, 2));
    RawModule other_signature = foreign_module();
    other_signature.signature("FLT4");
    RawModule long_sample(1, 1);
    long_sample.sample(1, "long", 40000, 5, 64, 1000, 39000);
    long_sample.append(pattern_bytes(80000, 4));
    const std::vector<std::pair<std::string, RawModule>> seeds = {
        {"foreign.mod", foreign_module()},   {"own.mod", own_module()},
        {"far_order.mod", far_order},        {"flt4.mod", other_signature},
        {"long_sample.mod", long_sample},
    };
    for (const auto& [name, module] : seeds) {
        std::string path = std::string(argv[1]) + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        // The fclose result is checked too, because buffered bytes may only fail to reach the disk
        // when the file is closed.
        if (!f || std::fwrite(module.bytes.data(), 1, module.bytes.size(), f) != module.bytes.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
