/*
 * Converts one character at a time between UTF-8 and code page 866, passing through UTF-16 because
 * the Windows calls work that way. iconv_open picks a direction and returns the address of a
 * static char as its handle, which iconv compares to choose the loop. No state is kept between
 * calls, so iconv_close has nothing to free.
 */
#include <iconv.h>

#include <cerrno>
#include <string_view>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "base/utf8.h"
#include "platform/cp866.h"
#include "platform/windows_text.h"

namespace {

// The converters there are; their addresses are the handles.
char g_utf8ToCp866;
char g_cp866ToUtf8;

bool isUtf8(std::string_view name) { return name == "UTF-8" || name == "utf-8"; }

std::size_t failWith(int error)
{
    errno = error;
    return static_cast<std::size_t>(-1);
}

}  // namespace

iconv_t iconv_open(const char* to, const char* from)
{
    if (platform::isCp866Codeset(to) && isUtf8(from))
        return &g_utf8ToCp866;
    if (isUtf8(to) && platform::isCp866Codeset(from))
        return &g_cp866ToUtf8;
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}

namespace {

// Every byte of code page 866 is a character of its own.
std::size_t utf8FromCp866(char** in, std::size_t* in_left, char** out, std::size_t* out_left)
{
    while (*in_left > 0) {
        wchar_t wide = 0;
        if (MultiByteToWideChar(platform::kCp866, 0, *in, 1, &wide, 1) != 1)
            return failWith(EILSEQ);
        // One UTF-16 unit takes at most 3 bytes of UTF-8.
        char bytes[4];
        const int length = WideCharToMultiByte(CP_UTF8, 0, &wide, 1, bytes, sizeof bytes, nullptr, nullptr);
        if (length <= 0)
            return failWith(EILSEQ);
        // Checked before anything is stored: byte 0x80 becomes the two bytes D0 90, and with room
        // for one the input pointer stays on it, so the caller can go on with a new output buffer.
        if (*out_left < static_cast<std::size_t>(length))
            return failWith(E2BIG);
        for (int i = 0; i < length; ++i)
            *(*out)++ = bytes[i];
        *out_left -= static_cast<std::size_t>(length);
        ++*in;
        --*in_left;
    }
    return 0;
}

}  // namespace

std::size_t iconv(iconv_t cd, char** in, std::size_t* in_left, char** out, std::size_t* out_left)
{
    if (cd != &g_utf8ToCp866 && cd != &g_cp866ToUtf8)
        return failWith(EBADF);
    // A null input asks iconv to reset its state, and there is none here.
    if (in == nullptr || *in == nullptr)
        return 0;
    if (cd == &g_cp866ToUtf8)
        return utf8FromCp866(in, in_left, out, out_left);
    while (*in_left > 0) {
        const std::size_t length = utf8SequenceLength(static_cast<unsigned char>(**in));
        if (length == 0)
            return failWith(EILSEQ);
        // The cut character stays unconsumed, so the caller can join its remaining bytes to it.
        if (length > *in_left)
            return failWith(EINVAL);
        if (*out_left == 0)
            return failWith(E2BIG);
        // A character beyond U+FFFF comes as a surrogate pair and needs both units.
        wchar_t wide[2];
        const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, *in, static_cast<int>(length), wide, 2);
        if (units == 0)
            return failWith(EILSEQ);
        char byte = 0;
        BOOL lacking = FALSE;
        // Without the flag a missing character could turn into a similar one; a replacement by the
        // default character still returns 1, so `lacking` has to be tested as well.
        if (WideCharToMultiByte(platform::kCp866, WC_NO_BEST_FIT_CHARS, wide, units, &byte, 1, nullptr, &lacking) != 1
            || lacking)
            return failWith(EILSEQ);
        *(*out)++ = byte;
        --*out_left;
        *in += length;
        *in_left -= length;
    }
    return 0;
}

int iconv_close(iconv_t) { return 0; }
