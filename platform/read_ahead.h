// A regular file read ahead of its use: its blocks are read on threads of
// their own, several at once, and handed over in file order, each already in
// text mode (cut at a Ctrl-Z, CRs dropped), so that reading the next block
// overlaps parsing this one.
//
//   blocks in file order:  0 1 2 3 4 5 ...
//   slots (the ring):      block k lives in slot k % slots
//   a worker claims the next block once its slot is free, reads it with
//   readAt (the slot's new pages made present first, in one call), and
//   marks it ready; the reader takes the blocks in order with next() and
//   gives each back with release().
//
// Block 0 is as large as the gap in front of a block (where that is smaller
// than a block), and the others are blockBytes long: the first bytes of the
// file, where a data file's count is, come at once, and what the reader
// leaves of them fits in front of block 1.
//
// The first block that ends short (the end of the file), holds a Ctrl-Z or
// meets a read error is the last: no worker claims one after it. A file that
// grows meanwhile reads as if its reading had stopped there.
#ifndef GAUSSCO1_PLATFORM_READ_AHEAD_H
#define GAUSSCO1_PLATFORM_READ_AHEAD_H

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class ReadAhead {
public:
    struct Options {
        std::size_t blockBytes = std::size_t(8) << 20;
        std::size_t gapBytes = std::size_t(64) << 10;  // free room in front of each block's text
        // One reading thread and three slots: the block in view, the next
        // one ready, and the one being read. A run of many threads reads
        // with two (readAheadFor).
        int slots = 3;
        int workers = 1;
    };

    struct Block {
        char* data = nullptr;    // the text; the gapBytes before it are the reader's to write
        std::size_t size = 0;    // bytes of text
        long long rawBytes = 0;  // bytes of the file it came from
        bool last = false;       // the data ends with it
        int error = 0;           // the errno of the read that ended it, or 0
    };

    // Starts the workers at `start` of fd, which must stay open until the
    // object is gone; `size` is the file's size where known (else -1), which
    // bounds the memory made present for a block. Throws std::bad_alloc or
    // std::system_error when the memory or the threads cannot be had.
    ReadAhead(int fd, long long start, const Options& options, long long size = -1);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    std::size_t gapBytes() const { return options_.gapBytes; }
    int workers() const { return static_cast<int>(workers_.size()); }

    // The next block, waiting until it is read; the reader's until released.
    // Not to be called after the last block.
    Block& next();
    void release(Block& block);

private:
    enum class State { Free, Reading, Ready, Taken };
    struct Slot {
        std::unique_ptr<char[]> memory;
        Block block;
        State state = State::Free;
        long long index = -1;
        std::size_t populated = 0;  // bytes of text room made present so far
    };

    // Where a slot's text starts: past its gap, at a page boundary. The
    // kernel's copy of a read runs at a quarter of the speed into memory
    // 16 bytes past a cache line, where malloc's blocks start.
    static constexpr std::size_t kDataAlignment = 4096;
    char* dataOf(Slot& slot) const;

    Slot& slotOf(long long index) { return slots_[static_cast<std::size_t>(index) % slots_.size()]; }
    std::size_t firstBlockBytes() const;
    long long blockOffset(long long index) const;
    std::size_t blockBytes(long long index) const;
    void populateFor(Slot& slot, char* data, long long index) const;
    void work();
    void readBlock(long long index, Block& block) const;
    void stop();

    const int fd_;
    const long long start_;
    const long long size_;
    const Options options_;
    std::vector<Slot> slots_;

    std::mutex mutex_;
    std::condition_variable changed_;
    long long nextToClaim_ = 0;
    long long nextToTake_ = 0;
    long long lastIndex_;  // of the last block, once a worker has found it
    bool stopping_ = false;

    std::vector<std::thread> workers_;
};

}  // namespace platform

#endif
