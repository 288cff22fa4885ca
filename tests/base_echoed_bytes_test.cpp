// Bytes from outside as messages echo them, on a UTF-8 screen and on a code
// page 866 one: what a terminal would obey is escaped, every letter of the
// screen's character set kept as it is.
#include <gtest/gtest.h>

#include <string>

#include "base/echoed_bytes.h"
#include "tests/case_name.h"

namespace {

struct Case {
    const char* name;
    std::string bytes;
    std::string utf8;   // on a UTF-8 screen
    std::string cp866;  // on a code page 866 screen
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class EchoedBytes : public testing::TestWithParam<Case> {};

TEST_P(EchoedBytes, InEitherCharset)
{
    const Case& c = GetParam();
    EXPECT_EQ(escapedEchoedBytes(c.bytes, false), c.utf8);
    EXPECT_EQ(escapedEchoedBytes(c.bytes, true), c.cp866);
}

const Case kCases[] = {
    {"Plain", "sys.txt", "sys.txt", "sys.txt"},
    {"WindowsPathKeepsItsBackslashes", "C:\\data\\sys.txt", "C:\\data\\sys.txt", "C:\\data\\sys.txt"},
    {"TitleSequence", "bad\x1b]0;pwn\x07name", "bad\\x1b]0;pwn\\x07name", "bad\\x1b]0;pwn\\x07name"},
    {"ZeroByte", std::string("a\0b", 3), "a\\0b", "a\\0b"},
    {"TabLineEndAndDelete", "\t\n\r\x7f", "\\x09\\x0a\\x0d\\x7f", "\\x09\\x0a\\x0d\\x7f"},
    // UTF-8 letters; in code page 866 the same bytes are letters too
    {"Cyrillic", "Пример", "Пример", "Пример"},
    {"FourByteCharacter", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    // U+0080 and U+009F: C1 controls, the last letter before them and the
    // first after kept
    {"C1ControlsAndTheirNeighbours", "\xc2\x80\xc2\x9f\xc2\xa0\x7e", "\\xc2\\x80\\xc2\\x9f\xc2\xa0\x7e",
     "\xc2\x80\xc2\x9f\xc2\xa0\x7e"},
    // the lone byte 0x9b is CSI on an 8-bit terminal, and "Ы" in code page 866
    {"LoneCsi",
     "\x9b"
     "2J",
     "\\x9b2J",
     "\x9b"
     "2J"},
    {"CodePage866Name", "\x8f\xe0\xa8\xac\xa5\xe0.txt", "\\x8f\xe0\xa8\xac\\xa5\\xe0.txt",
     "\x8f\xe0\xa8\xac\xa5\xe0.txt"},
    // no UTF-8: a lead without its continuation, an overlong form, a
    // surrogate, past U+10FFFF, a lead cut by the end
    {"LeadWithoutContinuation", "\xd0x", "\\xd0x", "\xd0x"},
    {"Overlong", "\xc0\xaf\xe0\x80\xaf", "\\xc0\\xaf\\xe0\\x80\\xaf", "\xc0\xaf\xe0\x80\xaf"},
    {"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80", "\xed\xa0\x80"},
    {"PastTheLastCodePoint", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", "\xf4\x90\x80\x80"},
    {"CutAtTheEnd", "x\xe2\x82", "x\\xe2\\x82", "x\xe2\x82"},
    {"ByteFF", "\xff", "\\xff", "\xff"},
};

INSTANTIATE_TEST_SUITE_P(Bytes, EchoedBytes, testing::ValuesIn(kCases), CaseName());

}  // namespace
