// Fuzz target: the whole program, its menu loop run in-process, fed arbitrary
// keys and typed lines on standard input, with a data file named "d" in its
// working directory.
//
// Input: the bytes of standard input, then (optionally) the marker below and
// the bytes of the data file; without the marker there is no data file. So
// "1d\nk2k\x1b" + marker + "2\n2 1 3\n1 3 5\n" loads the example, solves it
// and ends. An input that starts with the byte 0xFF runs (without that byte)
// in a code page 866 locale, so that the screen text, typed names included,
// goes through the CP866 encoder; where no such locale can be built, it runs
// as the others do.
//
// Each input runs the menu (runMenu, all that main runs without arguments)
// once from the start, in a working directory of the fuzzer's own, with
// standard input a memory file of the input's bytes and standard output
// /dev/null. It must return 0 and never crash; a run that
// does not end is the fuzzer's timeout.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "app/menu.h"
#include "fuzz/memory_file.h"
#include "platform/text_file.h"
#include "reading/byte_order_mark.h"
#include "reading/data_file.h"

namespace {

const std::string_view kMarker("\0data\0", 6);

// Inputs that would take long for what they test are refused here (the input
// is not used), so that a slow input never passes for a hang: a data file
// whose count is above 64 (its storage alone would take the fuzzer's time and
// memory), or more solves of the system than the budget below, counting
// every key 2 as one solve of an n x n system (n^3 operations each). Under
// the sanitizers one solve of 64 x 64 takes about a tenth of a second.
const long long kLargestFuzzedCount = 64;
const long long kSolveBudget = 4 * kLargestFuzzedCount * kLargestFuzzedCount * kLargestFuzzedCount;

void die(const char* what)
{
    std::perror(what);
    std::abort();
}

// A working directory of the fuzzer's own, entered for each run and left
// again (the fuzzer names its corpus relative to where it was started). The
// data file and "result.txt" are made anew for each input.
class ScratchDirectory {
public:
    ScratchDirectory()
    {
        std::string dir = (std::filesystem::temp_directory_path() / "gaussco1-fuzz-XXXXXX").string();
        if (::mkdtemp(dir.data()) == nullptr)
            die("scratch directory");
        path_ = dir;
        home_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (home_ < 0)
            die("current directory");
        // The locale lives beside the working directory, not in it.
        locales_ = path_.string() + "-locales";
        std::filesystem::create_directory(locales_);
        const std::string command = "localedef -i ru_RU -f IBM866 '" + locales_ + "/ru_RU.IBM866' >/dev/null 2>&1";
        cp866_ = std::system(command.c_str()) == 0;
    }
    // Removed when the fuzzer exits normally; after a crash it stays, with
    // the files of the input that crashed.
    ~ScratchDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        std::filesystem::remove_all(locales_, ignored);
    }

    // The character set of the next run: code page 866 if asked for and
    // available, else UTF-8.
    void useLocale(bool cp866)
    {
        if (cp866 && cp866_) {
            ::setenv("LOCPATH", locales_.c_str(), 1);
            ::setenv("LC_ALL", "ru_RU.IBM866", 1);
        } else {
            ::unsetenv("LOCPATH");
            ::setenv("LC_ALL", "C.UTF-8", 1);
        }
    }

    void enter()
    {
        if (::chdir(path_.c_str()) != 0)
            die("scratch directory");
    }
    void leave()
    {
        if (::fchdir(home_) != 0)
            die("current directory");
    }

private:
    std::filesystem::path path_;
    std::string locales_;
    int home_;
    bool cp866_ = false;
};

// The count of the data file "d", or 0 when it has none that is accepted.
long long dataFileCount()
{
    platform::TextInFile in_file("d");
    skipByteOrderMark(in_file);
    return readCount(in_file);
}

bool tooSlow(long long n, std::string_view keys)
{
    if (n > kLargestFuzzedCount)
        return true;
    long long solves = 0;
    for (char c : keys)
        solves += c == '2';
    return solves * n * n * n > kSolveBudget;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MemoryFile input;
    static ScratchDirectory scratch;
    static const bool quiet = [] {
        const int dev_null = ::open("/dev/null", O_WRONLY);
        if (dev_null < 0 || ::dup2(dev_null, STDOUT_FILENO) != STDOUT_FILENO)
            die("/dev/null as standard output");
        ::close(dev_null);
        return true;
    }();
    (void)quiet;

    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool cp866 = !bytes.empty() && bytes[0] == '\xff';
    if (cp866)
        bytes.remove_prefix(1);
    const std::size_t marker = bytes.find(kMarker);
    const std::string_view keys = bytes.substr(0, marker);

    scratch.enter();
    scratch.useLocale(cp866);
    ::unlink("d");
    ::unlink("result.txt");
    if (marker != std::string_view::npos) {
        const std::string_view file = bytes.substr(marker + kMarker.size());
        const int fd = ::open("d", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size()))
            die("data file");
        ::close(fd);
        if (tooSlow(dataFileCount(), keys)) {
            scratch.leave();
            return -1;
        }
    }

    input.assign(keys.data(), keys.size());
    if (::dup2(input.fd(), STDIN_FILENO) != STDIN_FILENO)
        die("standard input");

    // What an earlier run left in the standard streams' state is not part of
    // this one: the program starts as a new process would.
    const std::ios::fmtflags fresh = std::ios::skipws | std::ios::dec;
    std::cin.clear();
    std::cin.flags(fresh);
    std::cout.clear();
    std::cout.flags(fresh);
    if (runMenu() != 0)
        std::abort();
    scratch.leave();
    return 0;
}
