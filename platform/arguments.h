// The program's arguments as main gets them on Linux: bytes in the screen's
// character set.
#ifndef GAUSSCO1_PLATFORM_ARGUMENTS_H
#define GAUSSCO1_PLATFORM_ARGUMENTS_H

#include <string>
#include <vector>

namespace platform {

class Arguments {
public:
    // On Windows the arguments are taken as the system holds them (UTF-16),
    // not as main got them in the ANSI code page.
    Arguments(int argc, char** argv);
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    int count() const { return static_cast<int>(strings_.size()); }
    char** values() { return pointers_.data(); }  // ends with a null pointer

private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;
};

}  // namespace platform

#endif
