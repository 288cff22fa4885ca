// What the terminal shows since the screen was last cleared, as the bytes
// that were written to it, so that the screen can be drawn again after the
// program has been stopped and continued (Ctrl-Z, fg).
#ifndef GAUSSCO1_PLATFORM_SCREEN_RECORD_H
#define GAUSSCO1_PLATFORM_SCREEN_RECORD_H

#include <cstddef>
#include <string>

namespace platform {

// Keeps at most about `limit` bytes: a screen full of a large matrix keeps
// its last lines only, which are the ones the terminal still shows.
class ScreenRecord {
public:
    explicit ScreenRecord(std::size_t limit = std::size_t(64) << 10) : limit_(limit) {}

    void clear() { bytes_.clear(); }
    void append(const char* data, std::size_t size);
    const std::string& bytes() const { return bytes_; }

private:
    std::size_t limit_;
    std::string bytes_;
};

}  // namespace platform

#endif
