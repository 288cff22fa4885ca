// The key decoder over byte sequences as terminals send them: piped (ESC and
// a byte that starts no sequence are two keys) and typed at a terminal (they
// are one Alt chord, and how long the rest of a sequence may take counts).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "tests/case_name.h"

namespace {

using platform::KeyDecoder;

// Bytes arriving in bursts: within a burst every byte is there at once; the
// next burst comes only when a key is waited for (as after a pause in typing).
class BurstBytes : public platform::KeyBytes {
public:
    // Each string is one burst, and no bursts at all means input that has already ended.
    explicit BurstBytes(std::vector<std::string> bursts) : bursts_(std::move(bursts)) {}

    // Waiting for a key may cross a pause: used-up bursts, and empty ones, are stepped over before
    // a byte is taken. Returns -1 once no burst is left.
    int next() override
    {
        while (burst_ < bursts_.size() && pos_ == bursts_[burst_].size()) {
            ++burst_;
            pos_ = 0;
        }
        return following();
    }
    // Never moves on to the next burst, so -1 here means either a pause or the end of input. That
    // is what lets the decoder tell a lone ESC from the start of a sequence.
    int following() override
    {
        if (burst_ >= bursts_.size() || pos_ == bursts_[burst_].size())
            return -1;
        // The cast keeps bytes from 0x80 up positive; otherwise \xFF could be mistaken for the -1
        // that means no byte.
        return static_cast<unsigned char>(bursts_[burst_][pos_++]);
    }
    // Valid only after a byte was taken from the current burst, since `pos_` is unsigned. Moving
    // to a new burst is always followed by taking a byte or by the end, so a byte just read can be
    // returned.
    void putBack() override { --pos_; }

    bool atEnd() const
    {
        for (std::size_t b = burst_; b < bursts_.size(); ++b) {
            // The read position applies to the current burst alone; later bursts count from their
            // start. An empty burst left over does not count as input.
            if ((b == burst_ ? pos_ : 0) < bursts_[b].size())
                return false;
        }
        return true;
    }

private:
    std::vector<std::string> bursts_;
    std::size_t burst_ = 0;
    std::size_t pos_ = 0;
};

struct KeyCase {
    const char* name;
    std::vector<std::string> bursts;
    // An extended key fills two entries, 0 and then its code, because each read gives one number.
    std::vector<int> codes;  // every code read until the input is used up
};

std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << c.name; }

class KeyDecoderTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoderTest, GivesThePcCodes)
{
    BurstBytes bytes(GetParam().bursts);
    KeyDecoder decoder;
    std::vector<int> codes;
    // The bytes can be used up while half a key is still owed: after "\x1b[A" gives 0, the 72
    // comes from a further read. Testing only the bytes could drop that last code.
    while (!bytes.atEnd() || decoder.hasPending())
        codes.push_back(decoder.read(bytes));
    EXPECT_EQ(codes, GetParam().codes);
    // Past the end every key is Esc.
    EXPECT_EQ(decoder.read(bytes), 27);
    // A second read shows that Esc at the end is repeated, not given once.
    EXPECT_EQ(decoder.read(bytes), 27);
}

// A modifier parameter is 1 plus a bit set, with 2 for Alt and 4 for Ctrl: in "\x1b[1;5D" 5 is
// Ctrl, and in "\x1b[1;7D" 7 is both, where Alt wins and gives 155. A complete but unknown
// sequence is swallowed and gives 0, 0, so its bytes don't turn up as keys. "\x1b[" with nothing
// after it is two keys instead.
const KeyCase kKeyCases[] = {
    {"CharacterKeys", {"a1 2\n"}, {'a', '1', ' ', '2', '\n'}},
    {"NulByte", {std::string(1, '\0')}, {0, 3}},
    {"EndOfInput", {}, {}},

    {"XtermUp", {"\x1b[A"}, {0, 72}},
    {"XtermDown", {"\x1b[B"}, {0, 80}},
    {"XtermRight", {"\x1b[C"}, {0, 77}},
    {"XtermLeft", {"\x1b[D"}, {0, 75}},
    {"ApplicationUp", {"\x1bOA"}, {0, 72}},
    {"ApplicationLeft", {"\x1bOD"}, {0, 75}},
    {"XtermHomeEnd", {"\x1b[H\x1b[F"}, {0, 71, 0, 79}},
    {"ApplicationHomeEnd", {"\x1bOH\x1bOF"}, {0, 71, 0, 79}},
    {"LinuxHomeEnd", {"\x1b[1~\x1b[4~"}, {0, 71, 0, 79}},
    {"InsDelPgUpPgDn", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, {0, 82, 0, 83, 0, 73, 0, 81}},
    {"KeypadCenter", {"\x1b[E\x1b[G"}, {0, 76, 0, 76}},
    {"ShiftTab", {"\x1b[Z"}, {0, 15}},

    {"XtermF1toF4", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {0, 59, 0, 60, 0, 61, 0, 62}},
    {"Vt220F1toF5", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"}, {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
    {"LinuxConsoleF1toF5", {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}, {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
    {"F6toF10", {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"}, {0, 64, 0, 65, 0, 66, 0, 67, 0, 68}},
    {"F11F12", {"\x1b[23~\x1b[24~"}, {0, 133, 0, 134}},

    {"CtrlLeftRight", {"\x1b[1;5D\x1b[1;5C"}, {0, 115, 0, 116}},
    {"CtrlUpDown", {"\x1b[1;5A\x1b[1;5B"}, {0, 141, 0, 145}},
    {"AltUp", {"\x1b[1;3A"}, {0, 152}},
    {"ShiftUpHasNoCodeOfItsOwn", {"\x1b[1;2A"}, {0, 72}},
    {"CtrlAltLeftTakesAlt", {"\x1b[1;7D"}, {0, 155}},
    {"CtrlHomeEnd", {"\x1b[1;5H\x1b[1;5F"}, {0, 119, 0, 117}},
    {"CtrlPgUpPgDn", {"\x1b[5;5~\x1b[6;5~"}, {0, 132, 0, 118}},
    {"CtrlDelete", {"\x1b[3;5~"}, {0, 147}},
    {"ShiftF1", {"\x1b[1;2P"}, {0, 84}},
    {"CtrlF5", {"\x1b[15;5~"}, {0, 98}},
    {"AltF10", {"\x1b[21;3~"}, {0, 113}},
    {"ModifiedF11F12", {"\x1b[23;2~\x1b[24;5~\x1b[24;3~"}, {0, 135, 0, 138, 0, 140}},
    {"LinuxConsoleShiftF1", {"\x1b[25~"}, {0, 84}},

    {"LoneEscAtEnd", {"\x1b"}, {27}},
    {"EscThenKeyInALaterBurst", {"\x1b", "x"}, {27, 'x'}},
    {"EscFollowedByNonSequenceByte", {"\x1bx"}, {27, 'x'}},
    {"EscFollowedByDigit",
     {"\x1b"
      "1"},
     {27, '1'}},
    {"EscEsc", {"\x1b\x1b"}, {27, 27}},
    {"EscThenArrow", {"\x1b\x1b[A"}, {27, 0, 72}},
    {"EscBracketAlone", {"\x1b["}, {27, '['}},
    {"EscOAlone", {"\x1bO"}, {27, 'O'}},
    {"EscThenBracketLater", {"\x1b", "[A"}, {27, '[', 'A'}},

    {"UnknownTildeKey", {"\x1b[99~"}, {0, 0}},
    {"UnknownFinalByte", {"\x1b[X"}, {0, 0}},
    {"PrivateParameters", {"\x1b[?1;2c"}, {0, 0}},
    {"IntermediateByte", {"\x1b[1 q"}, {0, 0}},
    {"LongParameterList", {"\x1b[1;2;3;4;5;6;7;8~z"}, {0, 0, 'z'}},
    {"UnknownSs3", {"\x1bOz"}, {0, 0}},
    {"CutOffSequence", {"\x1b[1;5", "x"}, {0, 0, 'x'}},
    {"SequenceBrokenByEsc", {"\x1b[1\x1b[A"}, {0, 0, 0, 72}},
    {"KeysAfterSequence", {"\x1b[Aq2"}, {0, 72, 'q', '2'}},
};

INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoderTest, ::testing::ValuesIn(kKeyCases), CaseName());

// Keys typed at a terminal: the bytes of each burst arrive `afterMs` after
// the burst before, and a byte is "following" when it arrives within the
// escape wait.
struct TimedBurst {
    int afterMs;
    std::string bytes;
};

class TypedBytes : public platform::KeyBytes {
public:
    // Flattens the bursts into single bytes, and only the first byte of a burst carries its pause.
    // An ESC followed 60 ms later by "[A" is stored with the gaps 0, 60 and 0.
    TypedBytes(const std::vector<TimedBurst>& bursts, int wait_ms) : waitMs_(wait_ms)
    {
        for (const TimedBurst& burst : bursts) {
            for (std::size_t i = 0; i < burst.bytes.size(); ++i)
                bytes_.push_back({i == 0 ? burst.afterMs : 0, static_cast<unsigned char>(burst.bytes[i])});
        }
    }

    // Ignores the gap, as waiting for a key has no time limit.
    int next() override { return pos_ < bytes_.size() ? bytes_[pos_++].value : -1; }
    // A gap equal to the wait still counts as in time. A byte that comes too late is not consumed,
    // so the following call to next() delivers it as a key of its own.
    int following() override
    {
        return pos_ < bytes_.size() && bytes_[pos_].gapMs <= waitMs_ ? bytes_[pos_++].value : -1;
    }
    // The byte keeps its gap, so asking for it again through following() gives the same answer as
    // before. At least one byte must have been taken.
    void putBack() override { --pos_; }
    bool atEnd() const { return pos_ == bytes_.size(); }

private:
    struct Byte {
        int gapMs;  // since the byte before
        int value;
    };
    std::vector<Byte> bytes_;
    int waitMs_;
    std::size_t pos_ = 0;
};

struct TypedKeyCase {
    const char* name;
    std::vector<TimedBurst> bursts;
    std::vector<int> codes;
    // Passed as text, the way an environment variable holds it; null stands for a variable that is
    // not set.
    const char* escdelay = nullptr;  // ESCDELAY, unset by default
};

std::ostream& operator<<(std::ostream& os, const TypedKeyCase& c) { return os << c.name; }

class TypedKeyTest : public ::testing::TestWithParam<TypedKeyCase> {};

TEST_P(TypedKeyTest, GivesThePcCodes)
{
    // The wait is derived from the case's own value, so these cases test the parsing of the
    // setting and its effect on decoding together.
    TypedBytes bytes(GetParam().bursts, platform::escapeWaitMs(GetParam().escdelay));
    // With true, ESC and a character close behind it are one Alt chord; the default used for the
    // piped cases above makes them two keys.
    KeyDecoder decoder(true);
    std::vector<int> codes;
    while (!bytes.atEnd() || decoder.hasPending())
        codes.push_back(decoder.read(bytes));
    EXPECT_EQ(codes, GetParam().codes);
}

// "\x1b[" alone is Alt+[ here, 0 and 26, where the piped table expects 27 and '['. The two bytes
// of a Cyrillic letter after ESC are used up as one key without a code, so the q behind them is
// read normally. The split cases turn on the wait: a gap of 60 ms breaks the arrow into three keys
// at 25, and a gap of 400 ms still joins at 500.
const TypedKeyCase kTypedKeyCases[] = {
    {"AltLetters",
     {{0,
       "\x1bq\x1bp\x1b"
       "a\x1bl\x1bz\x1b"
       "b"}},
     {0, 16, 0, 25, 0, 30, 0, 38, 0, 44, 0, 48}},
    {"AltKeysWithTheCodesOf12Esc", {{0, "\x1bn\x1bM\x1b]"}}, {0, 0, 0, 0, 0, 0}},
    {"AltUpperCaseIsTheLetter", {{0, "\x1bQ\x1bX"}}, {0, 16, 0, 45}},
    {"AltDigits",
     {{0,
       "\x1b"
       "1\x1b"
       "9\x1b"
       "0"}},
     {0, 120, 0, 128, 0, 129}},
    {"AltMinusEquals", {{0, "\x1b-\x1b="}}, {0, 130, 0, 131}},
    {"AltBackspace", {{0, "\x1b\x7f\x1b\b"}}, {0, 14, 0, 14}},
    {"AltEnter", {{0, "\x1b\r\x1b\n"}}, {0, 28, 0, 28}},
    {"AltPunctuation",
     {{0, "\x1b;\x1b'\x1b`\x1b\\\x1b,\x1b.\x1b/\x1b["}},
     {0, 39, 0, 40, 0, 41, 0, 43, 0, 51, 0, 52, 0, 53, 0, 26}},
    {"AltBracketAlone", {{0, "\x1b["}}, {0, 26}},
    {"AltOAlone", {{0, "\x1bO"}}, {0, 24}},
    {"AltOtherCharacter", {{0, "\x1b!\x1b\t"}}, {0, 0, 0, 0}},
    {"AltCyrillicLetterIsOneKey", {{0, "\x1b\xd0\xb9q"}}, {0, 0, 'q'}},
    {"EscEscIsTwoEscKeys", {{0, "\x1b\x1b"}}, {27, 27}},
    {"EscEscThenArrow", {{0, "\x1b\x1b[A"}}, {27, 0, 72}},
    {"LoneEsc", {{0, "\x1b"}}, {27}},
    {"EscThenKeyAfterTheWait", {{0, "\x1b"}, {400, "1"}}, {27, '1'}},
    {"SequencesStayKeys", {{0, "\x1b[A\x1bOP\x1b[1;5D"}}, {0, 72, 0, 59, 0, 115}},
    {"SplitSequenceWithinTheWait", {{0, "\x1b"}, {60, "[A"}}, {0, 72}},
    {"SplitInThreePieces", {{0, "\x1b"}, {60, "["}, {60, "A"}}, {0, 72}},
    {"SplitSequenceShorterEscdelay", {{0, "\x1b"}, {60, "[A"}}, {27, '[', 'A'}, "25"},
    {"SplitSequenceLongerEscdelay", {{0, "\x1b"}, {400, "[A"}}, {0, 72}, "500"},
};

INSTANTIATE_TEST_SUITE_P(Typed, TypedKeyTest, ::testing::ValuesIn(kTypedKeyCases), CaseName());

struct EscapeWaitCase {
    const char* escdelay;
    int ms;
};

TEST(EscapeWaitTest, FollowsEscdelay)
{
    // The whole text must be a number that is not negative, so "25ms" falls back to the default
    // instead of giving 25. "0" is a real setting and not a parse failure. The twenty nines exceed
    // 64 bits and must end at the upper limit, neither wrapping around nor falling back.
    const EscapeWaitCase cases[] = {
        {nullptr, platform::kDefaultEscapeWaitMs},
        {"", platform::kDefaultEscapeWaitMs},
        {"abc", platform::kDefaultEscapeWaitMs},
        {"-5", platform::kDefaultEscapeWaitMs},
        {"25ms", platform::kDefaultEscapeWaitMs},
        {"0", 0},
        {"25", 25},
        {"1000", 1000},
        {"99999999999999999999", platform::kLongestEscapeWaitMs},
    };
    for (const EscapeWaitCase& c : cases)
        EXPECT_EQ(platform::escapeWaitMs(c.escdelay), c.ms) << (c.escdelay ? c.escdelay : "unset");
}

}  // namespace
