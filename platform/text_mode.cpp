/*
 * Filters the bytes of one read in place, cutting at Ctrl-Z first so that CRs behind it are never
 * looked at.
 */
#include "platform/text_mode.h"

#include <cstring>

namespace platform {

namespace {

const char kCtrlZ = 26;

// Removes the CR bytes of [data, data + size) in place; returns the new size.
std::size_t dropCarriageReturns(char* data, std::size_t size)
{
    char* cr = static_cast<char*>(std::memchr(data, '\r', size));
    if (!cr)
        return size;
    char* out = cr;
    const char* in = cr + 1;
    const char* const end = data + size;
    // Each run between CRs moves down over the gap: for the 6 bytes "a\r\nb\r\n", out goes 1, 3,
    // 4.
    while (in < end) {
        const void* next = std::memchr(in, '\r', static_cast<std::size_t>(end - in));
        const char* stop = next ? static_cast<const char*>(next) : end;
        const std::size_t n = static_cast<std::size_t>(stop - in);
        std::memmove(out, in, n);
        out += n;
        in = stop + 1;
    }
    return static_cast<std::size_t>(out - data);
}

}  // namespace

std::size_t keepTextModeBytes(char* data, std::size_t size, bool& ended)
{
    // Without a Ctrl-Z, ended keeps the caller's value; size 0 alone does not mean the end.
    if (const void* z = std::memchr(data, kCtrlZ, size)) {
        size = static_cast<std::size_t>(static_cast<const char*>(z) - data);
        ended = true;
    }
    return dropCarriageReturns(data, size);
}

}  // namespace platform
