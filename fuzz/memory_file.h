// A file that lives in memory only (memfd), rewritten for every fuzz input.
// It has a name under /proc/self/fd, so code that opens files by name (the
// text-mode data file reader) reads it through the ordinary open/read path,
// and its descriptor can stand in for standard input.
#ifndef GAUSSCO1_FUZZ_MEMORY_FILE_H
#define GAUSSCO1_FUZZ_MEMORY_FILE_H

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

class MemoryFile {
public:
    MemoryFile() : fd_(::memfd_create("gaussco1-fuzz", MFD_CLOEXEC))
    {
        if (fd_ < 0) {
            std::perror("memfd_create");
            std::abort();
        }
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    int fd() const { return fd_; }
    std::string name() const { return "/proc/self/fd/" + std::to_string(fd_); }

    // Replaces the content; the descriptor's offset is left at 0.
    void assign(const void* data, std::size_t size)
    {
        if (::ftruncate(fd_, 0) != 0)
            std::abort();
        append(data, size);
    }

    // Adds to the end; the descriptor's offset is left at 0.
    void append(const void* data, std::size_t size)
    {
        if (::lseek(fd_, 0, SEEK_END) < 0)
            std::abort();
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(fd_, p, size);
            if (n <= 0)
                std::abort();
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        ::lseek(fd_, 0, SEEK_SET);
    }

private:
    int fd_;
};

#endif
