// Opening the data and result files by the name the user gave: the bytes as
// typed, or as on the command line, in the screen's character set.
#ifndef GAUSSCO1_PLATFORM_OPEN_FILE_H
#define GAUSSCO1_PLATFORM_OPEN_FILE_H

#include <string>

namespace platform {

// A descriptor for reading; -1 with errno set when the file is missing or
// unreadable. "/dev/stdin" is standard input.
int openForReading(const std::string& name);

// 0 when fd can be read as a data file, with its size in `size` (0 when it
// is no regular file); else the errno value saying why not (EISDIR for a
// directory).
int readableSize(int fd, long long& size);

// A descriptor for writing the file from its start: created, or truncated
// when it exists; -1 with errno set when it cannot be.
int openForWriting(const std::string& name);

// Whether `name` names the regular file open on fd: the same file under the
// same name or another, through a symlink or a hard link. A device or a
// pipe never is (reading one and writing it harm neither).
bool isSameRegularFile(int fd, const std::string& name);

}  // namespace platform

#endif
