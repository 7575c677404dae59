// Swap files rewritten where they lie: the bytes come whole whichever way
// the system copies them, the old contents past the new end go, and room is
// made before anything changes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/in_place_file.h"
#include "support/mod_file_test_support.h"
#include "support/scratch_dir.h"

namespace {

std::vector<uint8_t> pattern(size_t n, int seed) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + size_t(seed) + i / 251);
    return b;
}

// A source on a file system of its own (memory) and one on the disk beside
// the target: the system copies the first through a buffer, the second
// inside itself. Both give the same file; a longer old file is cut.
TEST(InPlaceFile, CopiesWholeFromEitherKindOfSourceAndCutsTheOldRest) {
    ScratchDir dir;
    const std::vector<uint8_t> bytes = pattern(3u << 20, 5);  // three steps and more
    const int in_memory = memfd_create("source", 0);
    ASSERT_GE(in_memory, 0);
    ASSERT_EQ(write(in_memory, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    write_bytes("source.bin", bytes);
    const int on_disk = open("source.bin", O_RDONLY);
    ASSERT_GE(on_disk, 0);
    for (const int from : {in_memory, on_disk}) {
        SCOPED_TRACE(from == in_memory ? "memory" : "disk");
        write_bytes("swap.$$$", pattern(5u << 20, 9));  // longer than the new contents
        InPlaceFile swap;
        ASSERT_TRUE(in_place_open(swap, "swap.$$$", bytes.size() - 100 + 10));
        uint64_t copied = 0;
        // From offset 100 to the end, asked for more than there is.
        ASSERT_TRUE(in_place_copy(swap, from, 100, bytes.size(), copied));
        EXPECT_EQ(copied, bytes.size() - 100);
        ASSERT_TRUE(in_place_finish(swap, copied + 10));
        std::vector<uint8_t> expected(bytes.begin() + 100, bytes.end());
        expected.resize(expected.size() + 10, 0);  // the zeros after the bytes copied
        EXPECT_TRUE(file_bytes("swap.$$$") == expected);
    }
    close(in_memory);
    close(on_disk);
}

// A failure before any old byte changed gives the file back as it was
// (the room made for the new bytes too); one after says so.
TEST(InPlaceFile, AFailureSaysWhetherTheOldContentsAreWhole) {
    ScratchDir dir;
    const std::vector<uint8_t> bytes = pattern(2u << 20, 1);
    write_bytes("source.bin", bytes);
    const int from = open("source.bin", O_RDONLY);
    ASSERT_GE(from, 0);
    for (const long long budget : {0LL, 1LL << 20}) {
        SCOPED_TRACE(budget);
        write_bytes("swap.$$$", {1, 2, 3});
        InPlaceFile swap;
        ASSERT_TRUE(in_place_open(swap, "swap.$$$", bytes.size()));
        inject_write_failure(ENOSPC, budget);
        uint64_t copied = 0;
        EXPECT_FALSE(in_place_copy(swap, from, 0, bytes.size(), copied));
        inject_write_failure(0);
        EXPECT_EQ(swap.error, ENOSPC);
        EXPECT_EQ(swap.changed, budget > 0);
        in_place_close(swap);
        const std::vector<uint8_t> after = file_bytes("swap.$$$");
        if (budget == 0) {
            EXPECT_EQ(after, (std::vector<uint8_t>{1, 2, 3}));
        } else {
            ASSERT_GE(after.size(), size_t(budget));
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + budget, after.begin())) << "the step that fit";
        }
    }
    close(from);
}

}  // namespace
