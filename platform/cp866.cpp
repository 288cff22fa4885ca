/*
 * Moves text between UTF-8 and code page 866 through iconv, with the locale's LC_CTYPE deciding
 * whether screen text is converted at all. takeCharsetFromLocale has to run before the other
 * screen functions, which ask nl_langinfo afresh and would otherwise see the "C" locale of program
 * start. For a stream, encode sizes the output and joins held-back bytes to the new chunk, while
 * encodeSpan copies ASCII runs, gives the rest to iconv and settles by itself what iconv stops at.
 */
#include "platform/cp866.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>

#include <langinfo.h>

#include "base/echoed_bytes.h"
#include "base/utf8.h"

namespace platform {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// CP866 text as UTF-8; as it is where the C library lacks the converter.
std::string utf8FromCp866(const std::string& cp866)
{
    const iconv_t cd = iconv_open("UTF-8", "CP866");
    if (cd == kNoConverter)
        return cp866;
    std::string utf8(3 * cp866.size(), '\0');  // no character of CP866 takes more
    char* in = const_cast<char*>(cp866.data());
    std::size_t in_left = cp866.size();
    char* out = utf8.data();
    std::size_t out_left = utf8.size();
    const bool converted = iconv(cd, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!converted)
        return cp866;
    // iconv lowers out_left by what it wrote: two Cyrillic letters reserve 6 bytes, take 4 and
    // leave 2, so 4 remain.
    utf8.resize(utf8.size() - out_left);
    return utf8;
}

}  // namespace

bool isCp866Codeset(std::string_view codeset)
{
    // Separators go and letters are raised, so "IBM-866" and "csIBM866" compare as "IBM866" and
    // "CSIBM866".
    std::string name;
    for (char c : codeset) {
        if (c != '-' && c != '_')
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name == "CP866" || name == "IBM866" || name == "CSIBM866" || name == "866";
}

bool screenIsCp866() { return isCp866Codeset(nl_langinfo(CODESET)); }

bool takeCharsetFromLocale()
{
    // When the environment names a locale the system lacks, the locale stays as it was and the
    // answer follows that one.
    std::setlocale(LC_CTYPE, "");
    return screenIsCp866();
}

std::string inScreenCharset(const std::string& utf8)
{
    if (!screenIsCp866())
        return utf8;
    std::string converted;
    Cp866Encoder encoder;
    encoder.encode(utf8.data(), utf8.size(), converted);
    encoder.finish(converted);
    return converted;
}

std::string echoedText(std::string_view bytes)
{
    const bool cp866 = screenIsCp866();
    std::string escaped = escapedEchoedBytes(bytes, cp866);
    return cp866 ? utf8FromCp866(escaped) : escaped;
}

std::size_t asciiPrefixLength(const char* data, std::size_t size)
{
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        // The mask tests the top bit of eight bytes at once; on a hit i stays at the word's start
        // and the loop below finds the exact byte.
        if (word & 0x8080808080808080ull)
            break;
    }
    while (i < size && static_cast<unsigned char>(data[i]) < 0x80)
        ++i;
    return i;
}

Cp866Encoder::Cp866Encoder() : cd_(iconv_open("CP866", "UTF-8")) {}

Cp866Encoder::~Cp866Encoder()
{
    if (cd_ != kNoConverter)
        iconv_close(cd_);
}

// dst must have room for n bytes; it is moved past what was written.
std::size_t Cp866Encoder::encodeSpan(const char* s, std::size_t n, bool at_end, char*& dst)
{
    const char* p = s;
    const char* const e = s + n;
    while (p < e) {
        const std::size_t ascii = asciiPrefixLength(p, static_cast<std::size_t>(e - p));
        std::memcpy(dst, p, ascii);
        dst += ascii;
        p += ascii;
        if (p == e)
            break;
        if (cd_ != kNoConverter) {
            char* in = const_cast<char*>(p);
            std::size_t in_left = static_cast<std::size_t>(e - p);
            std::size_t out_left = in_left;  // one byte per character at most
            const std::size_t done = iconv(cd_, &in, &in_left, &dst, &out_left);
            // Even when it fails, iconv has moved in and dst past what it converted, so p now
            // stands at the sequence that stopped it.
            p = in;
            if (done != static_cast<std::size_t>(-1) || p == e)
                break;
        }
        // iconv stopped here (or is missing): decide on this sequence alone.
        std::size_t len = 0;
        switch (classifyUtf8(reinterpret_cast<const unsigned char*>(p), static_cast<std::size_t>(e - p), len)) {
        case Utf8Sequence::Complete:  // a character that CP866 lacks
            *dst++ = '?';
            p += len;
            break;
        case Utf8Sequence::Invalid: *dst++ = *p++; break;
        case Utf8Sequence::Unfinished:
            if (!at_end)
                return static_cast<std::size_t>(p - s);
            while (p < e)
                *dst++ = *p++;
            break;
        }
    }
    return static_cast<std::size_t>(p - s);
}

void Cp866Encoder::encode(const char* data, std::size_t size, std::string& out)
{
    const std::size_t base = out.size();
    // Room for the worst case, one byte out for each byte in; out must not grow again before the
    // final resize, or dst would dangle.
    out.resize(base + held_.size() + size);
    char* const start = out.data();
    char* dst = start + base;
    if (!held_.empty()) {
        // Complete the held-back character with the first bytes of this chunk.
        const std::size_t old = held_.size();
        // Four bytes hold the longest UTF-8 character. With D0 held and a chunk of 9F D1, take is
        // 2 and used is 2, so data moves on by 1 and D1 is held next.
        const std::size_t take = size < 4 - old ? size : 4 - old;
        held_.append(data, take);
        const std::size_t used = encodeSpan(held_.data(), held_.size(), false, dst);
        if (used < old) {
            // Still unfinished: the whole chunk went into it.
            held_.erase(0, used);
            data += take;
            size -= take;
        } else {
            data += used - old;
            size -= used - old;
            held_.clear();
        }
    }
    if (size > 0) {
        const std::size_t used = encodeSpan(data, size, false, dst);
        held_.assign(data + used, size - used);
    }
    out.resize(static_cast<std::size_t>(dst - start));
}

void Cp866Encoder::finish(std::string& out)
{
    out += held_;
    held_.clear();
}

}  // namespace platform
