// UTF-8 to code page 866, the single-byte Cyrillic code page of the PC text
// console. The program's texts are UTF-8; the result file always gets CP866,
// the screen only when the terminal's character set is CP866.
#ifndef GAUSSCO1_PLATFORM_CP866_H
#define GAUSSCO1_PLATFORM_CP866_H

#include <cstddef>
#include <string>
#include <string_view>

#include <iconv.h>

namespace platform {

// True when a locale's character set name (as nl_langinfo(CODESET) gives it)
// is code page 866: "CP866", "IBM866", "IBM-866", "csIBM866", "866".
bool isCp866Codeset(std::string_view codeset);

// True when the locale's character set (LC_CTYPE, already taken from the
// environment) is code page 866, so that the screen gets CP866.
bool screenIsCp866();

// Takes the character set from the environment (LC_CTYPE only, so that
// numbers keep the "C" form), for the menu and the command line alike, and
// says whether the screen gets code page 866.
bool takeCharsetFromLocale();

// `utf8` in the character set of the screen: as it is, or as code page 866
// when the locale's character set (LC_CTYPE, already taken from the
// environment) is CP866.
std::string inScreenCharset(const std::string& utf8);

// Bytes from outside the program (a file name, an option's value, a word of
// a data file) as UTF-8 text for a message, shown on the screen as they are
// but never obeyed: escaped for the screen's character set
// (escapedEchoedBytes) and, on a code page 866 screen, taken from CP866 into
// UTF-8, so that the screen's conversion gives those bytes back.
std::string echoedText(std::string_view bytes);

// Length of the leading run of bytes below 0x80.
std::size_t asciiPrefixLength(const char* data, std::size_t size);

// Converts a stream of UTF-8 text, handed over in chunks of any size, to
// CP866 with the C library's iconv:
// - a character CP866 has becomes its byte; one it lacks becomes '?';
// - bytes that are not valid UTF-8 pass through unchanged;
// - a character cut by the end of a chunk is held back and completed by the
//   next chunk, so chunk boundaries never change the result.
// Every input byte yields at most one output byte.
class Cp866Encoder {
public:
    Cp866Encoder();
    ~Cp866Encoder();
    Cp866Encoder(const Cp866Encoder&) = delete;
    Cp866Encoder& operator=(const Cp866Encoder&) = delete;

    // Appends the CP866 form of [data, data + size) to out.
    void encode(const char* data, std::size_t size, std::string& out);
    // Appends the held-back bytes of an unfinished character unchanged: the
    // text ended inside it.
    void finish(std::string& out);
    bool holdsPartial() const { return !held_.empty(); }

private:
    // Converts the span into dst and returns how many bytes it consumed;
    // only an unfinished character at the end (when !at_end) is left over.
    std::size_t encodeSpan(const char* s, std::size_t n, bool at_end, char*& dst);

    iconv_t cd_;        // (iconv_t)-1 when the C library lacks CP866
    std::string held_;  // at most 3 bytes of an unfinished character
};

}  // namespace platform

#endif
