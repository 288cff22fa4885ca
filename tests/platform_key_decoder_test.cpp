// The key decoder over byte sequences as terminals send them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "key_decoder.h"

namespace {

using platform::KeyDecoder;

// Bytes arriving in bursts: within a burst every byte is there at once; the
// next burst comes only when a key is waited for (as after a pause in typing).
class BurstBytes : public platform::KeyBytes {
public:
    explicit BurstBytes(std::vector<std::string> bursts) : bursts_(std::move(bursts)) {}

    int next() override
    {
        while (burst_ < bursts_.size() && pos_ == bursts_[burst_].size()) {
            ++burst_;
            pos_ = 0;
        }
        return following();
    }
    int following() override
    {
        if (burst_ >= bursts_.size() || pos_ == bursts_[burst_].size())
            return -1;
        return static_cast<unsigned char>(bursts_[burst_][pos_++]);
    }
    void putBack() override { --pos_; }

    bool atEnd() const
    {
        for (std::size_t b = burst_; b < bursts_.size(); ++b) {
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
    std::vector<int> codes;  // every code read until the input is used up
};

std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << c.name; }

class KeyDecoderTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoderTest, GivesThePcCodes)
{
    BurstBytes bytes(GetParam().bursts);
    KeyDecoder decoder;
    std::vector<int> codes;
    while (!bytes.atEnd() || decoder.hasPending())
        codes.push_back(decoder.read(bytes));
    EXPECT_EQ(codes, GetParam().codes);
    // Past the end every key is Esc.
    EXPECT_EQ(decoder.read(bytes), 27);
    EXPECT_EQ(decoder.read(bytes), 27);
}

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
    {"EscFollowedByDigit", {"\x1b" "1"}, {27, '1'}},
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

INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoderTest, ::testing::ValuesIn(kKeyCases),
                         CaseName());

}  // namespace
