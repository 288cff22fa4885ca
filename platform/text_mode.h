// What reading in text mode makes of the bytes of one read.
#ifndef GAUSSCO1_PLATFORM_TEXT_MODE_H
#define GAUSSCO1_PLATFORM_TEXT_MODE_H

#include <cstddef>

namespace platform {

// Cuts [data, data + size) at its first Ctrl-Z (byte 26), setting `ended`
// when there is one, and drops its CR bytes, in place; returns the new size.
std::size_t keepTextModeBytes(char* data, std::size_t size, bool& ended);

}  // namespace platform

#endif
