// Bytes that come from outside the program (a file name, an option's value,
// a word of a data file), made safe to echo in a message: a terminal must
// show them, never obey them.
#ifndef GAUSSCO1_BASE_ECHOED_BYTES_H
#define GAUSSCO1_BASE_ECHOED_BYTES_H

#include <string>
#include <string_view>

#include "base/utf8.h"

// The bytes in the screen's character set, each one that is a control there
// or no character at all written as \xNN (a zero byte as \0), every other as
// it is:
// - UTF-8 (cp866 false): C0, DEL, the C1 controls U+0080..U+009F (an 8-bit
//   terminal takes the byte 0x9B as ESC [), and every byte of a sequence that
//   is not valid UTF-8; valid letters stay;
// - code page 866: C0 and DEL; 0x80..0xFF are its letters and signs and stay.
// A backslash stays as it is: it is in every Windows path.
inline std::string escapedEchoedBytes(std::string_view bytes, bool cp866)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size());
    const auto escape = [&text](unsigned char byte) {
        if (byte == 0) {
            text += "\\0";
            return;
        }
        text += "\\x";
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    };
    const auto* const s = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char byte = s[i];
        if (byte < 0x20 || byte == 0x7F) {
            escape(byte);
            ++i;
        } else if (byte < 0x80 || cp866) {
            text += static_cast<char>(byte);
            ++i;
        } else if (std::size_t length = 0; classifyUtf8(s + i, bytes.size() - i, length) == Utf8Sequence::Complete
                   && !(byte == 0xC2 && s[i + 1] < 0xA0)) {  // C2 80 .. C2 9F: U+0080 .. U+009F
            text.append(bytes.substr(i, length));
            i += length;
        } else {
            escape(byte);
            ++i;
        }
    }
    return text;
}

#endif
