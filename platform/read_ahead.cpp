/*
 * Workers claim block numbers in order under the mutex, read the file without it, and publish each
 * result by marking its slot Ready. The reader takes blocks in the same order, and its release()
 * frees the slot that the block one lap later waits for. One condition variable serves both sides,
 * so each change of state wakes all waiters. lastIndex_ starts at the largest value and drops when
 * a worker meets the end, which stops further claims.
 */
#include "platform/read_ahead.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <limits>

#include "platform/populate_pages.h"
#include "platform/read_at.h"
#include "platform/text_mode.h"

namespace platform {

ReadAhead::ReadAhead(int fd, long long start, const Options& options, long long size)
    : fd_(fd), start_(start), size_(size), options_(options),
      slots_(static_cast<std::size_t>(std::max(2, options.slots))), lastIndex_(std::numeric_limits<long long>::max())
{
    assert(options_.blockBytes > 0);
    for (Slot& slot : slots_)
        slot.memory = std::make_unique_for_overwrite<char[]>(options_.gapBytes + options_.blockBytes + kDataAlignment);
    // The reader holds one block while it takes the next: the others are the workers'.
    const int workers = std::clamp(options_.workers, 1, static_cast<int>(slots_.size()) - 1);
    try {
        for (int i = 0; i < workers; i++)
            workers_.emplace_back([this] { work(); });
    } catch (...) {
        // The destructor does not run when the constructor throws, and destroying a joinable
        // thread would end the process, so the threads already started are joined here.
        stop();
        throw;
    }
}

ReadAhead::~ReadAhead() { stop(); }

char* ReadAhead::dataOf(Slot& slot) const
{
    // If the gap ends 16 bytes past a page boundary, the text moves up by 4080; if it ends on one,
    // the outer remainder makes the shift 0. The extra kDataAlignment bytes in each allocation
    // leave room for this.
    const auto gap_end = reinterpret_cast<std::uintptr_t>(slot.memory.get() + options_.gapBytes);
    return slot.memory.get() + options_.gapBytes + (kDataAlignment - gap_end % kDataAlignment) % kDataAlignment;
}

void ReadAhead::stop()
{
    {
        // The lock is given up before the joins, since a worker in the middle of a read needs it
        // once more to finish its block.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
}

void ReadAhead::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // Block k may be claimed once block k - slots is given back.
        changed_.wait(lock, [this] {
            return stopping_ || nextToClaim_ > lastIndex_ || slotOf(nextToClaim_).state == State::Free;
        });
        if (stopping_ || nextToClaim_ > lastIndex_)
            return;
        const long long index = nextToClaim_++;
        Slot& slot = slotOf(index);
        slot.state = State::Reading;
        slot.index = index;
        // The Reading state keeps the slot this worker's own while the lock is off, so several
        // reads can overlap.
        lock.unlock();
        Block block;
        block.data = dataOf(slot);
        populateFor(slot, block.data, index);
        readBlock(index, block);
        lock.lock();
        slot.block = block;
        slot.state = State::Ready;
        // Workers can finish out of order: if the file ends in block 4, block 5 may report an
        // empty end first, and the minimum still settles on 4.
        if (block.last)
            lastIndex_ = std::min(lastIndex_, index);
        changed_.notify_all();
    }
}

std::size_t ReadAhead::firstBlockBytes() const
{
    const std::size_t gap = options_.gapBytes;
    return gap > 0 && gap < options_.blockBytes ? gap : options_.blockBytes;
}

long long ReadAhead::blockOffset(long long index) const
{
    // With a start of 0, a gap of 64 KiB and blocks of 8 MiB, block 1 begins at 65536 and block 2
    // at 8454144.
    return start_
        + (index == 0
               ? 0
               : static_cast<long long>(firstBlockBytes()) + (index - 1) * static_cast<long long>(options_.blockBytes));
}

std::size_t ReadAhead::blockBytes(long long index) const
{
    return index == 0 ? firstBlockBytes() : options_.blockBytes;
}

// The slot's room for what block `index` will read, from its text's start
// `data`, made present in one call the first time a block needs it (the
// kernel's copy would otherwise fault the new pages in one by one). Up to
// the file's known end only.
void ReadAhead::populateFor(Slot& slot, char* data, long long index) const
{
    std::size_t bytes = blockBytes(index);
    if (size_ >= 0) {
        const long long left = std::max(0LL, size_ - blockOffset(index));
        bytes = static_cast<std::size_t>(std::min(static_cast<long long>(bytes), left));
    }
    // Slots are reused, so `populated` only grows: slot 0 may have 64 KiB present after block 0,
    // and a full block later adds just the rest.
    if (bytes > slot.populated) {
        populatePages(data + slot.populated, bytes - slot.populated);
        slot.populated = bytes;
    }
}

void ReadAhead::readBlock(long long index, Block& block) const
{
    const long long offset = blockOffset(index);
    const std::size_t bytes = blockBytes(index);
    std::size_t got = 0;
    // A read may return fewer bytes than asked, so only 0 or an error ends the data. A file that
    // ends exactly on a block boundary therefore gives one more block, empty and marked last.
    while (got < bytes) {
        const long long n = readAt(fd_, block.data + got, bytes - got, offset + static_cast<long long>(got));
        if (n <= 0) {
            if (n < 0)
                block.error = errno;
            block.last = true;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    block.rawBytes = static_cast<long long>(got);
    bool ctrl_z = false;
    block.size = keepTextModeBytes(block.data, got, ctrl_z);
    // The text ends at the Ctrl-Z, ahead of any failed read, so that error no longer matters.
    if (ctrl_z) {
        block.last = true;
        block.error = 0;
    }
}

ReadAhead::Block& ReadAhead::next()
{
    std::unique_lock lock(mutex_);
    assert(nextToTake_ <= lastIndex_);
    Slot& slot = slotOf(nextToTake_);
    const long long index = nextToTake_;
    changed_.wait(lock, [&] { return slot.state == State::Ready && slot.index == index; });
    slot.state = State::Taken;
    nextToTake_++;
    return slot.block;
}

void ReadAhead::release(Block& block)
{
    {
        std::lock_guard lock(mutex_);
        // The slot is found by the block's address, so the reference next() returned must be
        // passed; a copy would match no slot and free nothing.
        for (Slot& slot : slots_)
            if (&slot.block == &block)
                slot.state = State::Free;
    }
    changed_.notify_all();
}

}  // namespace platform
