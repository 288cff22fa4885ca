// The name under which a file is written before it takes its own.
#ifndef GAUSSCO1_PLATFORM_TEMPORARY_NAME_H
#define GAUSSCO1_PLATFORM_TEMPORARY_NAME_H

#include <string>
#include <string_view>

namespace platform {

// Six random letters and digits.
std::string randomLetters();

// A fresh name in the folder of `target`: a dot, the target's own name, a
// dot and randomLetters() (".out.txt.Xq3ZpA" beside "out.txt"), so that
// the rename into place stays in one folder and a file left by a killed run
// shows whose it was. `separators` are the characters that end a folder's
// part of a name.
template <class Char>
std::basic_string<Char> temporaryNameBeside(const std::basic_string<Char>& target,
                                            std::basic_string_view<Char> separators)
{
    const std::size_t folder_end = target.find_last_of(separators);
    const std::size_t name_start = folder_end == std::basic_string<Char>::npos ? 0 : folder_end + 1;
    std::basic_string<Char> name = target.substr(0, name_start);
    name += Char('.');
    name.append(target, name_start);
    name += Char('.');
    for (char letter : randomLetters())
        name += static_cast<Char>(letter);
    return name;
}

}  // namespace platform

#endif
