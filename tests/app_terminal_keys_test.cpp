// The built program on a real pseudo-terminal (a tmux pane, see tmux_pane.h),
// for what only a terminal shows: Alt chords and split escape sequences as
// keys, keys typed while the program works, the edited name line, a name in
// code page 866, and the screen after Ctrl-Z and fg.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/case_name.h"
#include "tests/example_system.h"
#include "tests/program_runner.h"
#include "tests/screen_lines.h"
#include "tests/screen_rows.h"
#include "tests/screens.h"
#include "tests/tmux_pane.h"

namespace {

namespace fs = std::filesystem;
using tmux_pane::fileText;
using tmux_pane::processState;
using tmux_pane::show;
using tmux_pane::TmuxPane;

const Screen kMenu = screenLines(screens::menu);
const Screen kPrompt = screenLines(screens::prompt);
const Screen kExampleShown = screenLines(screens::row({"2.000000", "1.000000", "3.000000"})
                                         + screens::row({"1.000000", "3.000000", "5.000000"}));
const Screen kExampleSolved = screenLines(screens::solveHeadings) + kExampleShown
    + screenLines(screens::solutionHeading) + screenLines(screens::row({"0.800000"}) + screens::row({"1.400000"}));

Screen trimmed(Screen lines)
{
    for (std::string& l : lines)
        l.erase(l.find_last_not_of(' ') + 1);
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// A data file that is a FIFO: the program's load waits for each piece that
// the test writes, for as long as the test likes.
class SlowDataFile {
public:
    explicit SlowDataFile(fs::path path) : path_(std::move(path))
    {
        if (::mkfifo(path_.c_str(), 0600) != 0)
            ADD_FAILURE() << "mkfifo failed";
    }
    ~SlowDataFile()
    {
        // The program never opened it: open the other end, so the writer's
        // open returns.
        if (!opened_) {
            const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
            if (writer_.joinable())
                writer_.join();
            if (fd >= 0)
                ::close(fd);
        } else if (writer_.joinable()) {
            writer_.join();
        }
        if (fd_ >= 0)
            ::close(fd_);
    }

    // Writes `bytes` as soon as the program opens the file, in a thread.
    void begin(const std::string& bytes)
    {
        writer_ = std::thread([this, bytes] {
            fd_ = ::open(path_.c_str(), O_WRONLY);
            opened_ = true;
            if (fd_ >= 0 && ::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
                ADD_FAILURE() << "cannot write the data file";
        });
    }
    // The rest of the data, and its end.
    void finish(const std::string& bytes)
    {
        writer_.join();
        if (fd_ >= 0 && ::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            ADD_FAILURE() << "cannot write the data file";
        ::close(fd_);
        fd_ = -1;
    }

private:
    fs::path path_;
    std::thread writer_;
    std::atomic<bool> opened_{false};
    int fd_ = -1;
};

// The program in a pane, in a directory holding the example as "data.txt".
class KeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmux_pane::haveTmux()) << "tmux is not installed (tools/install-deps installs it)";
        dir_.write("data.txt", kExampleSystem);
    }

    void start(const std::string& command = tmux_pane::quoted(GAUSSCO1_PROGRAM))
    {
        pane_ = std::make_unique<TmuxPane>(command, dir_.path());
    }

    // The screen shows `lines` and the program waits for a key. Blanks at the
    // ends of lines do not count: the line editor clears what it takes back
    // from a line with blanks.
    ::testing::AssertionResult waitingWith(const Screen& lines) const
    {
        if (!TmuxPane::waitUntil([&] { return trimmed(pane_->screen()) == trimmed(lines); }))
            return ::testing::AssertionFailure() << "screen:\n" << show(pane_->screen());
        if (!pane_->waitForKeyMode())
            return ::testing::AssertionFailure() << "no key is read; screen:\n" << show(pane_->screen());
        return ::testing::AssertionSuccess();
    }

    // Loads data.txt by its name, typed.
    void load()
    {
        pane_->keys("1");
        ASSERT_TRUE(waitingWith(kPrompt));
        pane_->type("data.txt");
        pane_->keys("Enter");
        ASSERT_TRUE(waitingWith(kPrompt + Screen{"data.txt"} + kExampleShown));
    }

    // From the menu: item 1 on the FIFO, which gives the first row and then
    // keeps the load waiting.
    void slowLoad(SlowDataFile& slow)
    {
        ASSERT_TRUE(waitingWith(kMenu));
        pane_->keys("1");
        ASSERT_TRUE(waitingWith(kPrompt));
        slow.begin("2\n2 1 3\n");
        pane_->type("slow.txt");
        pane_->keys("Enter");
    }

    // Esc at the menu ends the program with status 0 and nothing written
    // after the menu.
    void quitAtMenu() const
    {
        pane_->keys("Escape");
        ASSERT_TRUE(pane_->waitForEnd()) << show(pane_->screen());
        const Screen ended = kMenu + Screen{"status=0", "finished"};
        EXPECT_EQ(pane_->transcript(), ended) << show(pane_->screen());
        EXPECT_EQ(pane_->modesAfter(), pane_->modesBefore());
    }

    TempDir dir_;
    std::unique_ptr<TmuxPane> pane_;
};

struct AltChord {
    const char* name;
    const char* keys;  // as send-keys names them
};

std::ostream& operator<<(std::ostream& os, const AltChord& k) { return os << k.name; }

class AltChordTest : public KeysTest, public ::testing::WithParamInterface<AltChord> {};

TEST_P(AltChordTest, IsIgnoredAtTheMenu)
{
    start();
    ASSERT_TRUE(waitingWith(kMenu));
    pane_->keys(GetParam().keys);
    ASSERT_TRUE(waitingWith(kMenu));
    EXPECT_EQ(::kill(pane_->programPid(), 0), 0) << "the program has ended";
    quitAtMenu();
}

TEST_P(AltChordTest, IsOneKeyAtThePause)
{
    start();
    ASSERT_TRUE(waitingWith(kMenu));
    load();
    pane_->keys(GetParam().keys);
    ASSERT_TRUE(waitingWith(kMenu));
    // The chord neither solved (no "result.txt") nor left a key for the menu.
    EXPECT_FALSE(fs::exists(dir_.path() / "result.txt"));
    quitAtMenu();
}

const AltChord kAltChords[] = {
    {"Alt1", "M-1"},         {"Alt2", "M-2"},         {"AltX", "M-x"},
    {"AltShiftX", "M-X"},    {"AltEnter", "M-Enter"}, {"AltBackspace", "M-BSpace"},
    {"AltBracket", "'M-['"}, {"AltO", "M-O"},         {"AltCloseBracket", "'M-]'"},
};

INSTANTIATE_TEST_SUITE_P(Keys, AltChordTest, ::testing::ValuesIn(kAltChords), CaseName());

TEST_F(KeysTest, EscTwiceEndsTheProgram)
{
    start();
    ASSERT_TRUE(waitingWith(kMenu));
    pane_->keys("Escape Escape");
    ASSERT_TRUE(pane_->waitForEnd()) << show(pane_->screen());
    EXPECT_TRUE(pane_->waitForLine("status=0")) << show(pane_->screen());
}

TEST_F(KeysTest, SequenceSplitByASlowLinkIsOneKey)
{
    // A wait far above the gap: a machine busy with other tests can delay
    // the second half by much more than the gap itself.
    start("env ESCDELAY=1000 " + tmux_pane::quoted(GAUSSCO1_PROGRAM));
    ASSERT_TRUE(waitingWith(kMenu));
    pane_->keys("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    pane_->type("[A");
    ASSERT_TRUE(waitingWith(kMenu));
    EXPECT_EQ(::kill(pane_->programPid(), 0), 0) << "the split Up arrow was read as Esc";
    quitAtMenu();
}

TEST_F(KeysTest, KeysTypedDuringALoadAreNotEchoedButActAfterwards)
{
    SlowDataFile slow(dir_.path() / "slow.txt");
    start();
    slowLoad(slow);
    if (HasFatalFailure())
        return;
    const Screen loading = kPrompt + Screen{"slow.txt"};
    ASSERT_TRUE(pane_->waitForScreen(loading)) << show(pane_->screen());

    // Any key for the pause, then 2: solve.
    pane_->type("k2");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(pane_->screen(), loading) << "typed keys were echoed";

    slow.finish("1 3 5\n");
    ASSERT_TRUE(waitingWith(kExampleSolved));
    EXPECT_TRUE(fs::exists(dir_.path() / "result.txt"));
    pane_->keys("Space");
    ASSERT_TRUE(waitingWith(kMenu));
    quitAtMenu();
}

TEST_F(KeysTest, CtrlCErasesTheProgressLine)
{
    SlowDataFile slow(dir_.path() / "slow.txt");
    start();
    slowLoad(slow);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(pane_->waitForScreen(kPrompt + Screen{"slow.txt", "Чтение файла 0%"})) << show(pane_->screen());
    pane_->keys("C-c");
    ASSERT_TRUE(pane_->waitForEnd()) << show(pane_->screen());
    const Screen ended = kPrompt + Screen{"slow.txt", "status=130", "finished"};
    EXPECT_EQ(pane_->transcript(), ended) << show(pane_->screen());
    EXPECT_EQ(pane_->modesAfter(), pane_->modesBefore());
}

// The finished name line as typed with editing keys, and the name it gives.
struct EditedName {
    const char* name;
    std::vector<std::pair<const char*, const char*>> steps;  // {"type", text} or {"keys", names}
    const char* shown;                                       // the line as the screen keeps it
};

std::ostream& operator<<(std::ostream& os, const EditedName& e) { return os << e.name; }

class NameLineTest : public KeysTest, public ::testing::WithParamInterface<EditedName> {};

TEST_P(NameLineTest, LoadsTheEditedName)
{
    start();
    ASSERT_TRUE(waitingWith(kMenu));
    pane_->keys("1");
    ASSERT_TRUE(waitingWith(kPrompt));
    for (const auto& [how, what] : GetParam().steps) {
        if (std::string(how) == "type")
            pane_->type(what);
        else
            pane_->keys(what);
        ASSERT_TRUE(pane_->waitForKeyMode()) << show(pane_->screen());
    }
    pane_->keys("Enter");
    ASSERT_TRUE(waitingWith(kPrompt + Screen{GetParam().shown} + kExampleShown));
    pane_->keys("Space");
    ASSERT_TRUE(waitingWith(kMenu));
    quitAtMenu();
}

const EditedName kEditedNames[] = {
    {"HomeAndDelete", {{"type", "xata.txt"}, {"keys", "Home"}, {"type", "d"}, {"keys", "DC"}}, "data.txt"},
    {"LeftAndInsert", {{"type", "dat.txt"}, {"keys", "Left Left Left Left"}, {"type", "a"}}, "data.txt"},
    {"EndAndBackspace", {{"type", "data.txtx"}, {"keys", "Home End BSpace"}}, "data.txt"},
    {"CtrlU", {{"type", "wrong"}, {"keys", "C-u"}, {"type", "data.txt"}}, "data.txt"},
    {"CtrlUInsideTheLine",
     {{"type", "wrongdata.txt"}, {"keys", "Left Left Left Left Left Left Left Left"}, {"keys", "C-u"}},
     "data.txt"},
    {"CtrlW", {{"type", "data.txt wrong"}, {"keys", "C-w"}}, "data.txt"},
    {"TabCompletion", {{"type", "da"}, {"keys", "Tab"}}, "data.txt"},
};

INSTANTIATE_TEST_SUITE_P(Keys, NameLineTest, ::testing::ValuesIn(kEditedNames), CaseName());

TEST_F(KeysTest, UpGivesTheNameTypedBefore)
{
    start();
    ASSERT_TRUE(waitingWith(kMenu));
    load();
    pane_->keys("Space");
    ASSERT_TRUE(waitingWith(kMenu));
    pane_->keys("1");
    ASSERT_TRUE(waitingWith(kPrompt));
    pane_->keys("Up");
    ASSERT_TRUE(waitingWith(kPrompt + Screen{"data.txt"}));
    pane_->keys("Enter");
    ASSERT_TRUE(waitingWith(kPrompt + Screen{"data.txt"} + kExampleShown));
    pane_->keys("Space");
    ASSERT_TRUE(waitingWith(kMenu));
    quitAtMenu();
}

TEST_F(KeysTest, Cp866NameIsShownByteForByte)
{
    const fs::path locales = dir_.path() / "locales";
    fs::create_directory(locales);
    const std::string build =
        "localedef -i ru_RU -f IBM866 " + tmux_pane::quoted((locales / "ru_RU.IBM866").string()) + " >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0)
        GTEST_SKIP() << "cannot build a CP866 locale here";
    start("env LOCPATH=" + tmux_pane::quoted(locales.string()) + " LC_ALL=ru_RU.IBM866 "
          + tmux_pane::quoted(GAUSSCO1_PROGRAM));
    ASSERT_TRUE(pane_->waitForKeyMode()) << show(pane_->screen());
    pane_->keys("1");
    ASSERT_TRUE(pane_->waitForKeyMode()) << show(pane_->screen());
    // "Пример.txt" in code page 866; its bytes 0xE0 0xA8 0xAC also form a
    // valid UTF-8 character.
    pane_->tmux("send-keys -t test -H 8f e0 a8 ac a5 e0 2e 74 78 74");
    pane_->keys("Enter");
    // "Не могу открыть файл \"" in code page 866.
    const std::string expected =
        "\x8d\xa5 \xac\xae\xa3\xe3 \xae\xe2\xaa\xe0\xeb\xe2\xec \xe4\xa0\xa9\xab \""
        "\x8f\xe0\xa8\xac\xa5\xe0.txt\"\r\n";
    EXPECT_TRUE(TmuxPane::waitUntil([&] { return pane_->output().find(expected) != std::string::npos; }))
        << pane_->output();
    ASSERT_TRUE(pane_->waitForKeyMode());
    pane_->keys("Space");
    ASSERT_TRUE(pane_->waitForKeyMode());
    pane_->keys("Escape");
    ASSERT_TRUE(pane_->waitForEnd()) << show(pane_->screen());
    EXPECT_TRUE(pane_->waitForLine("status=0")) << show(pane_->screen());
}

// The program as the job of a shell with job control, so that Ctrl-Z stops
// it; the shell then reads one line and brings it back with fg.
class StopTest : public KeysTest {
protected:
    void startJob()
    {
        start("sh -c " + tmux_pane::quoted("set -m; " + tmux_pane::quoted(GAUSSCO1_PROGRAM) + "; read line; fg"));
        int shell = 0;
        int child = 0;
        // The shell's child that runs the program (not one that ran before it).
        const std::string name = fs::path(GAUSSCO1_PROGRAM).filename().string().substr(0, 15) + "\n";
        TmuxPane::waitUntil([&] {
            shell = pane_->programPid();
            std::istringstream in(
                fileText("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children"));
            while (shell > 0 && in >> child) {
                if (fileText("/proc/" + std::to_string(child) + "/comm") == name)
                    return true;
            }
            child = 0;
            return false;
        });
        ASSERT_GT(child, 0) << "the shell started no program";
        pane_->followChild(child);
    }

    int programPid() const { return pane_->programPid(); }

    // Ctrl-Z; while the program is stopped, the terminal echoes a line that
    // spoils the screen; that line lets the shell bring the program back.
    void stopSpoilAndGoOn()
    {
        const int pid = programPid();
        ASSERT_GT(pid, 0);
        pane_->keys("C-z");
        ASSERT_TRUE(TmuxPane::waitUntil([&] { return processState(pid) == 'T'; })) << show(pane_->screen());
        pane_->type("spoilt");
        ASSERT_TRUE(TmuxPane::waitUntil([&] {
            for (const std::string& l : pane_->screen()) {
                if (l.find("spoilt") != std::string::npos)
                    return true;
            }
            return false;
        })) << show(pane_->screen());
        pane_->keys("Enter");
        ASSERT_TRUE(TmuxPane::waitUntil([&] { return processState(pid) != 'T'; }));
    }
};

TEST_F(StopTest, MenuIsDrawnAgainAfterFg)
{
    startJob();
    ASSERT_TRUE(waitingWith(kMenu));
    stopSpoilAndGoOn();
    ASSERT_TRUE(waitingWith(kMenu));
    EXPECT_EQ(pane_->cursor(), std::make_pair(0, static_cast<int>(kMenu.size())));
    pane_->keys("Escape");
    ASSERT_TRUE(pane_->waitForEnd()) << show(pane_->screen());
    EXPECT_EQ(pane_->modesAfter(), pane_->modesBefore());
}

TEST_F(StopTest, NamePromptAndTheNameSoFarAreDrawnAgainAfterFg)
{
    startJob();
    ASSERT_TRUE(waitingWith(kMenu));
    pane_->keys("1");
    ASSERT_TRUE(waitingWith(kPrompt));
    pane_->type("data");
    ASSERT_TRUE(waitingWith(kPrompt + Screen{"data"}));
    stopSpoilAndGoOn();
    ASSERT_TRUE(waitingWith(kPrompt + Screen{"data"}));
    EXPECT_EQ(pane_->cursor(), std::make_pair(4, 1));
    pane_->type(".txt");
    pane_->keys("Enter");
    ASSERT_TRUE(waitingWith(kPrompt + Screen{"data.txt"} + kExampleShown));
    pane_->keys("Space");
    ASSERT_TRUE(waitingWith(kMenu));
    pane_->keys("Escape");
    ASSERT_TRUE(pane_->waitForEnd()) << show(pane_->screen());
}

TEST_F(StopTest, CtrlZErasesTheProgressLine)
{
    SlowDataFile slow(dir_.path() / "slow.txt");
    startJob();
    slowLoad(slow);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(pane_->waitForScreen(kPrompt + Screen{"slow.txt", "Чтение файла 0%"})) << show(pane_->screen());
    const int pid = programPid();
    pane_->keys("C-z");
    ASSERT_TRUE(TmuxPane::waitUntil([&] { return processState(pid) == 'T'; })) << show(pane_->screen());
    for (const std::string& l : pane_->screen())
        EXPECT_EQ(l.find("Чтение"), std::string::npos) << show(pane_->screen());
    pane_->keys("Enter");
    slow.finish("1 3 5\n");
    ASSERT_TRUE(waitingWith(kPrompt + Screen{"slow.txt"} + kExampleShown));
    pane_->keys("Space");
    ASSERT_TRUE(waitingWith(kMenu));
    pane_->keys("Escape");
    ASSERT_TRUE(pane_->waitForEnd()) << show(pane_->screen());
}

}  // namespace
