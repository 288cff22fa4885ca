/*
 * Converts UTF-8 to code page 866 one character at a time, going through UTF-16 with the system's
 * conversion calls. iconv_open hands out the address of a single static object as the handle, and
 * iconv checks for it. No state is kept between calls, so closing has nothing to free.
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

// The one converter there is; its address is the handle.
char g_utf8ToCp866;

std::size_t failWith(int error)
{
    errno = error;
    return static_cast<std::size_t>(-1);
}

}  // namespace

iconv_t iconv_open(const char* to, const char* from)
{
    if (platform::isCp866Codeset(to) && (std::string_view(from) == "UTF-8" || std::string_view(from) == "utf-8"))
        return &g_utf8ToCp866;
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}

std::size_t iconv(iconv_t cd, char** in, std::size_t* in_left, char** out, std::size_t* out_left)
{
    if (cd != &g_utf8ToCp866)
        return failWith(EBADF);
    // A null input is iconv's request to reset the shift state, and there is none here.
    if (in == nullptr || *in == nullptr)
        return 0;
    while (*in_left > 0) {
        const std::size_t length = utf8SequenceLength(static_cast<unsigned char>(**in));
        if (length == 0)
            return failWith(EILSEQ);
        // A character of length 2 with one byte left gives EINVAL and stays unconsumed, so the
        // caller can retry once it has the rest.
        if (length > *in_left)
            return failWith(EINVAL);
        if (*out_left == 0)
            return failWith(E2BIG);
        // Two units hold the surrogate pair that a four-byte sequence becomes.
        wchar_t wide[2];
        const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, *in, static_cast<int>(length), wide, 2);
        if (units == 0)
            return failWith(EILSEQ);
        char byte = 0;
        BOOL lacking = FALSE;
        // Without WC_NO_BEST_FIT_CHARS a lookalike could be put in silently; a character without
        // an exact match sets lacking instead.
        if (WideCharToMultiByte(platform::kCp866, WC_NO_BEST_FIT_CHARS, wide, units, &byte, 1, nullptr, &lacking) != 1
            || lacking)
            return failWith(EILSEQ);
        *(*out)++ = byte;
        // Pointers and counts move after a full conversion, so on an error they stand at the
        // character that caused it.
        --*out_left;
        *in += length;
        *in_left -= length;
    }
    return 0;
}

int iconv_close(iconv_t) { return 0; }
