// A file written whole or not at all. A regular file, or a name not yet
// taken, is written under a temporary name in the same folder
// (temporaryNameBeside) and renamed over its name once complete, so that the
// file found there stays as it was until then, and for good when the
// writing fails or a signal ends the program (the temporary file is
// removed). A symlink stands for the file it names, which is the one
// replaced; the symlink stays.
//
// The file is written in place, as by openForWriting, where a replacement
// would change more than its text: anything that is no regular file (a
// device, a pipe), a file with more names than one (hard links), a file
// whose owner or group the new one cannot keep, and wherever the temporary
// file cannot be made (a folder that the user may not write to). A file that
// cannot be written is refused as it is, never replaced.
#ifndef GAUSSCO1_PLATFORM_FILE_REPLACEMENT_H
#define GAUSSCO1_PLATFORM_FILE_REPLACEMENT_H

#include <memory>
#include <string>

namespace platform {

class FileReplacement {
public:
    // Opens the file for writing `name` anew. The replacement keeps the
    // permission bits of the file it replaces; a new file gets those of a
    // file created by the name (0666 less the umask).
    explicit FileReplacement(const std::string& name);
    ~FileReplacement();  // a file still under its temporary name is removed
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The descriptor to write to; -1 when the file cannot be written, with
    // the errno value saying why in openError().
    int fd() const { return fd_; }
    int openError() const { return openError_; }

    // Closes the file and puts it in place: 0, or the errno value of what
    // failed, when the file found under the name is left as it was.
    int finish();

private:
    struct Aside;  // the temporary file and the name it takes
    struct AsideDeleter {
        void operator()(Aside* aside) const;
    };
    // Each system's own: the temporary file moved over the name it takes (0,
    // or the errno value of the failure), or removed.
    int moveIntoPlace() const;
    void removeTemporary() const;
    void discard();

    int fd_ = -1;
    int openError_ = 0;
    std::unique_ptr<Aside, AsideDeleter> aside_;  // none when written in place
};

}  // namespace platform

#endif
