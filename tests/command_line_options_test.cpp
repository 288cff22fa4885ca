// Every option of the command line's one table is documented: the manual
// page (app/gaussco1.1.in) has an item for it and the README's table a row, each
// with its short form where it has one; the help has its line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line_options.h"

namespace {

std::vector<std::string> linesOf(const std::string& file)
{
    std::ifstream in(std::string(GAUSSCO1_SOURCE_DIR) + "/" + file);
    EXPECT_TRUE(in.is_open()) << file;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Whether a line that starts with `start` names every one of `words`.
bool someLineNames(const std::vector<std::string>& lines, const std::string& start,
                   const std::vector<std::string>& words)
{
    for (const std::string& line : lines) {
        if (!startsWith(line, start))
            continue;
        bool all = true;
        for (const std::string& word : words)
            all = all && line.find(word) != std::string::npos;
        if (all)
            return true;
    }
    return false;
}

class DocumentedOption : public testing::TestWithParam<CommandLineOption> {};

TEST_P(DocumentedOption, InTheManualPageTheReadmeAndTheHelp)
{
    const CommandLineOption& option = GetParam();
    const std::string name = option.name;
    const std::string letter = option.letter != 0 ? std::string(1, option.letter) : "";

    // ".BR \-f ", " \-\-format =\fIФОРМАТ\fR" or ".B \-\-report"
    std::vector<std::string> page_words = {"\\-\\-" + name + (option.value != nullptr ? " =" : "")};
    if (!letter.empty())
        page_words.push_back("\\-" + letter + " ");
    EXPECT_TRUE(someLineNames(linesOf("app/gaussco1.1.in"), ".B", page_words)) << "manual page: --" << name;

    // "| `-f, --format=FORMAT` | ..." or "| `--report` | ..."
    const std::string readme_form = (letter.empty() ? "`" : "`-" + letter + ", ") + "--" + name;
    EXPECT_TRUE(someLineNames(linesOf("README.md"), "| `", {readme_form})) << "README: " << readme_form;

    std::vector<std::string> help;
    std::istringstream help_lines(helpText());
    for (std::string line; std::getline(help_lines, line);)
        help.push_back(line);
    const std::string help_form = (letter.empty() ? "      --" : "  -" + letter + ", --") + name;
    EXPECT_TRUE(someLineNames(help, help_form, {})) << "help: " << help_form;
}

std::string optionName(const testing::TestParamInfo<CommandLineOption>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(CommandLine, DocumentedOption,
                         testing::ValuesIn(commandLineOptions().begin(), commandLineOptions().end()), optionName);

}  // namespace
