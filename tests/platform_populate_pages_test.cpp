// Pages made present at once: the bytes stay as they were, the pages of the
// range (and only they) become present, and a read ahead of a file reads the
// same whatever size it was told the file had.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/populate_pages.h"
#include "platform/read_ahead.h"
#include "tests/temp_dir.h"

namespace {

struct Range {
    const char* name;
    std::size_t offset;
    std::size_t size;
};

// Within a buffer of four pages and a bit; none at a page boundary but one.
const Range kRanges[] = {
    {"Empty", 100, 0},
    {"OneByte", 1, 1},
    {"AcrossAPageEdge", 4095, 2},
    {"ThreePagesAndABit", 13, 3 * 4096 + 5},
    {"Whole", 0, 4 * 4096 + 77},
};

TEST(PopulatePages, LeavesEveryByteAsItWas)
{
    for (const Range& range : kRanges) {
        std::vector<char> bytes(4 * 4096 + 77);
        for (std::size_t i = 0; i < bytes.size(); i++)
            bytes[i] = static_cast<char>(i * 7 + 3);
        const std::vector<char> before = bytes;
        platform::populatePages(bytes.data() + range.offset, range.size);
        EXPECT_EQ(bytes, before) << range.name;
    }
}

// New anonymous memory: only the pages that hold the range become present.
TEST(PopulatePages, MakesPresentThePagesOfTheRangeOnly)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t pages = 16;
    void* memory = mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    char* const base = static_cast<char*>(memory);
    const auto present = [&] {
        std::vector<unsigned char> in_core(pages);
        EXPECT_EQ(mincore(memory, pages * page, in_core.data()), 0);
        std::string map;
        for (unsigned char c : in_core)
            map += (c & 1) != 0 ? '#' : '.';
        return map;
    };
    EXPECT_EQ(present(), "................");
    // From the middle of page 3 to the first byte of page 10.
    EXPECT_TRUE(platform::populatePages(base + 3 * page + 100, 7 * page - 99));
    EXPECT_EQ(present(), "...########.....");
    EXPECT_EQ(base[3 * page + 100], 0);
    munmap(memory, pages * page);
}

// A read ahead bounds the memory it makes present for a block by the size it
// is given, which a file that grew since may exceed: what it reads is the
// file's, whatever the size it was told.
TEST(PopulatePages, ReadAheadReadsTheFileWhateverSizeItIsTold)
{
    TempDir dir;
    std::string bytes;
    for (int i = 0; bytes.size() < 5000; i++)
        bytes += std::to_string(i) + " ";
    const std::string name = dir.write("data.txt", bytes).string();
    const long long size = static_cast<long long>(bytes.size());
    platform::ReadAhead::Options options;
    options.blockBytes = 1000;
    options.gapBytes = 16;
    options.slots = 3;
    options.workers = 2;
    for (const long long told : {-1LL, 0LL, 7LL, size / 2, size, 3 * size}) {
        const int fd = open(name.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        std::string read;
        {
            platform::ReadAhead ahead(fd, 0, options, told);
            for (;;) {
                platform::ReadAhead::Block& block = ahead.next();
                read.append(block.data, block.size);
                const bool last = block.last;
                ahead.release(block);
                if (last)
                    break;
            }
        }
        close(fd);
        EXPECT_EQ(read, bytes) << "told " << told;
    }
}

}  // namespace
