// FileReplacement on POSIX systems.
#include "platform/file_replacement.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/open_file.h"
#include "platform/removal_on_signal.h"
#include "platform/temporary_name.h"

namespace platform {

namespace {

// The name a symlink leads to, followed as far as it goes: the name itself
// when it is no symlink. Past 40 links (a loop), the name as it is; the
// open then says why.
std::string followSymlinks(const std::string& name)
{
    std::string followed = name;
    for (int links = 0; links < 40; ++links) {
        struct stat st {};
        if (::lstat(followed.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return followed;
        std::string target(PATH_MAX, '\0');
        const ssize_t size = ::readlink(followed.c_str(), target.data(), target.size());
        if (size <= 0)
            return followed;
        target.resize(static_cast<std::size_t>(size));
        if (target[0] != '/') {
            const std::size_t slash = followed.rfind('/');
            if (slash != std::string::npos)
                target.insert(0, followed, 0, slash + 1);
        }
        followed = target;
    }
    return name;
}

// A new file beside `target`, under a name of its own; -1 when none can be
// made there.
int createBeside(const std::string& target, std::string& temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryNameBeside(target, std::string_view("/"));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Whether the new file `fd` can stand for the existing `found`: the same
// owner, group and permission bits (the owner and group first, since a
// change of them clears the set-user-ID bit).
bool takeOver(int fd, const struct stat& found)
{
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return false;
    if ((made.st_uid != found.st_uid || made.st_gid != found.st_gid) && ::fchown(fd, found.st_uid, found.st_gid) != 0)
        return false;
    return ::fchmod(fd, found.st_mode & 07777) == 0;
}

// A file that standard output or error is written to ("-o /dev/stdout"
// into a file): replaced, it would lose what they write.
bool isStandardOutput(const std::string& name)
{
    return isSameRegularFile(STDOUT_FILENO, name) || isSameRegularFile(STDERR_FILENO, name);
}

}  // namespace

struct FileReplacement::Aside {
    std::string target;
    std::string temporary;
    RemovalOnSignal removal;  // in force before the file is made
};

FileReplacement::FileReplacement(const std::string& name)
{
    // "" and a name holding a NUL name no file: openForWriting says so.
    if (name.empty() || name.find('\0') != std::string::npos) {
        fd_ = openForWriting(name);
        openError_ = fd_ < 0 ? errno : 0;
        return;
    }
    const std::string target = followSymlinks(name);
    struct stat found {};
    const bool exists = ::stat(target.c_str(), &found) == 0;
    const bool is_new = !exists && errno == ENOENT;
    if (exists && S_ISREG(found.st_mode)) {
        // Refused as it would be in place: a read-only file stays as it is.
        const int check = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (check < 0) {
            openError_ = errno;
            return;
        }
        ::close(check);
    }
    if (is_new || (exists && S_ISREG(found.st_mode) && found.st_nlink == 1 && !isStandardOutput(target))) {
        std::unique_ptr<Aside, AsideDeleter> aside(new Aside);
        aside->target = target;
        fd_ = createBeside(target, aside->temporary);
        if (fd_ >= 0) {
            aside->removal.remove(aside->temporary);
            aside_ = std::move(aside);
            if (exists && !takeOver(fd_, found))
                discard();
        }
    }
    if (fd_ < 0) {
        fd_ = openForWriting(name);
        openError_ = fd_ < 0 ? errno : 0;
    }
}

void FileReplacement::AsideDeleter::operator()(Aside* aside) const { delete aside; }

int FileReplacement::moveIntoPlace() const
{
    return ::rename(aside_->temporary.c_str(), aside_->target.c_str()) == 0 ? 0 : errno;
}

void FileReplacement::removeTemporary() const { ::unlink(aside_->temporary.c_str()); }

}  // namespace platform
