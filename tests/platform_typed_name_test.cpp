// readName: the words a shell would read from lines typed at a terminal, and
// the word extractor's words from any other input.
#include <gtest/gtest.h>

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "platform/input_source.h"
#include "platform/typed_name.h"
#include "tests/case_name.h"

namespace {

// Lines handed over one by one; an empty optional is the end of the input
// typed once (Ctrl-D), after which a terminal goes on.
class GivenLines : public platform::LineSource {
public:
    GivenLines(std::vector<std::optional<std::string>> lines, bool terminal)
        : lines_(std::move(lines)), terminal_(terminal)
    {
    }
    bool takeLine(std::string& line) override
    {
        // A nullopt entry is stepped over as it is reported, so the end is seen once and the next
        // call goes on: with {nullopt, "a\n"} the first call returns false and moves next_ from 0
        // to 1, the second hands over "a\n". Past the last entry next_ stays at the size and each
        // further call returns false. On false, line is left untouched.
        if (next_ == lines_.size() || !lines_[next_]) {
            next_ += next_ < lines_.size();
            return false;
        }
        line = *lines_[next_++];
        return true;
    }
    bool isTerminal() const override { return terminal_; }

private:
    // Each string carries its own newline, as none is added here; an empty line is "\n", distinct
    // from nullopt.
    std::vector<std::optional<std::string>> lines_;
    std::size_t next_ = 0;
    bool terminal_;
};

constexpr const char* kEnd = "<end>";    // a read that failed
constexpr const char* kHint = "<hint>";  // onEmptyLine called

struct NameCase {
    const char* name;
    bool terminal;
    std::vector<std::optional<std::string>> lines;
    std::vector<std::string> reads;  // in order: each name read, kEnd, kHint
};

std::ostream& operator<<(std::ostream& os, const NameCase& c) { return os << c.name; }

class ReadNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ReadNameTest, GivesTheWordsInOrder)
{
    const NameCase& c = GetParam();
    GivenLines source(c.lines, c.terminal);
    platform::LineInputBuf buffer(source);
    std::istream in(&buffer);
    std::vector<std::string> reads;
    std::size_t names = 0;
    // A hint is recorded during a read, not by a read of its own, so it is left out of the count:
    // {kHint, kHint, "a"} means one call to readName. kEnd does count, as a failed read takes a
    // call too.
    for (const std::string& r : c.reads)
        names += r != kHint;
    for (std::size_t i = 0; i < names; ++i) {
        // Set to a word that no case expects, so a read that succeeds without assigning the name
        // shows up, even where the expected name is empty.
        std::string name = "unchanged";
        // The stream is not cleared between reads: the cases that expect a name after kEnd also
        // check that readName recovers by itself at a terminal.
        const bool read = static_cast<bool>(platform::readName(in, name, [&] { reads.push_back(kHint); }));
        reads.push_back(read ? name : kEnd);
    }
    EXPECT_EQ(reads, c.reads);
}

// In BackslashInDoubleQuotes the typed text is "a\"b\\c\d\$\`": the backslash goes before a quote,
// a backslash, $ and `, but stays before d. PipedEndIsFinal leaves "b" queued to show that a later
// read does not reach it.
const NameCase kNameCases[] = {
    {"Plain", true, {"data.txt\n"}, {"data.txt"}},
    {"TwoWordsOnALine", true, {" a\tb \n"}, {"a", "b"}},
    {"BackslashBeforeABlank", true, {"my\\ sys.txt\n"}, {"my sys.txt"}},
    {"BackslashBeforeAnyCharacter", true, {"\\a\\'\\\"\\\\b\n"}, {"a'\"\\b"}},
    {"Quotes", true, {"\"a b\" 'c d' e\"f g\"h\n"}, {"a b", "c d", "ef gh"}},
    {"BackslashInDoubleQuotes", true, {"\"a\\\"b\\\\c\\d\\$\\`\"\n"}, {"a\"b\\c\\d$`"}},
    {"NoEscapeInSingleQuotes", true, {"'a\\b\"c'\n"}, {"a\\b\"c"}},
    {"UnclosedQuoteEndsWithTheLine", true, {"\"a b\n", "c\n"}, {"a b", "c"}},
    {"BackslashAtTheEndOfTheLine", true, {"ab\\\n", "c\n"}, {"ab", "c"}},
    {"EmptyQuotesAreAnEmptyName", true, {"\"\" x\n"}, {"", "x"}},
    {"CyrillicAndCp866BytesAsThey", true, {"\xd0\xb8\\ \xa8.txt\n"}, {"\xd0\xb8 \xa8.txt"}},
    {"EmptyLinesAreAnswered", true, {"\n", "  \t\n", "a\n"}, {kHint, kHint, "a"}},
    {"RestOfALineIsNoEmptyLine", true, {"a   \n", "b\n"}, {"a", "b"}},
    {"EmptyLineAfterTheRest", true, {"a \n", "\n", "b\n"}, {"a", kHint, "b"}},
    {"EndTypedFailsOneRead", true, {std::nullopt, "a\n"}, {kEnd, "a"}},
    {"EndTypedAfterTheRest", true, {"a b\n", std::nullopt, "c\n"}, {"a", "b", kEnd, "c"}},
    {"EndTypedTwice", true, {std::nullopt, std::nullopt, "a\n"}, {kEnd, kEnd, "a"}},
    {"EndAfterAnEmptyLine", true, {"\n", std::nullopt}, {kHint, kEnd}},
    {"PipedWordsAsTheExtractorHasThem", false, {"my\\ sys.txt \"a b\"\n"}, {"my\\", "sys.txt", "\"a", "b\""}},
    {"PipedEmptyLinesAreSkipped", false, {"\n", " \n", "a\n"}, {"a"}},
    {"PipedEndIsFinal", false, {"a\n", std::nullopt, "b\n"}, {"a", kEnd, kEnd}},
};

INSTANTIATE_TEST_SUITE_P(Lines, ReadNameTest, ::testing::ValuesIn(kNameCases), CaseName());

}  // namespace
