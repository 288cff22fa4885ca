// The file names as Unicode, the way Windows takes them: the name's bytes
// are read in the screen's code page, as they were typed or given.
#include <cerrno>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/open_file.h"
#include "platform/windows_text.h"

namespace platform {

namespace {

// An empty name is refused as well as one holding a NUL; both end as EINVAL before any conversion
// to wide characters.
bool usableName(const std::string& name) { return !name.empty() && name.find('\0') == std::string::npos; }

// What tells a file on a disk from every other: its volume's serial number
// and its index there. False for anything else (a console, a pipe, a
// device, a directory).
bool diskFileIdentity(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info)
{
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK
        && GetFileInformationByHandle(handle, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int openForReading(const std::string& name)
{
    if (!usableName(name)) {
        errno = EINVAL;
        return -1;
    }
    int fd = -1;
    // The name is compared literally, as Windows has no such path. Duplicating descriptor 0 lets
    // the caller close its descriptor while standard input stays open.
    if (name == "/dev/stdin") {
        fd = _dup(0);
    } else {
        const std::wstring wide = wideFromBytes(name, screenCodePage());
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        // _wopen reports a directory as a plain access error, so the attributes are asked first to
        // give EISDIR. A name without attributes, such as a missing file, goes on to _wopen, which
        // sets errno.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            errno = EISDIR;
            return -1;
        }
        fd = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    }
    // The duplicate of descriptor 0 was not opened with _O_BINARY; in text mode the runtime would
    // translate CR LF and end the input at a Ctrl-Z.
    if (fd >= 0)
        _setmode(fd, _O_BINARY);
    return fd;
}

int readableSize(int fd, long long& size)
{
    struct _stati64 st {};
    if (_fstati64(fd, &st) != 0)
        return errno;
    if ((st.st_mode & _S_IFMT) == _S_IFDIR)
        return EISDIR;
    size = (st.st_mode & _S_IFMT) == _S_IFREG ? static_cast<long long>(st.st_size) : 0;
    return 0;
}

int openForWriting(const std::string& name)
{
    if (!usableName(name)) {
        errno = EINVAL;
        return -1;
    }
    const std::wstring wide = wideFromBytes(name, screenCodePage());
    return _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

bool isSameRegularFile(int fd, const std::string& name)
{
    BY_HANDLE_FILE_INFORMATION by_fd{};
    if (!usableName(name) || !diskFileIdentity(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), by_fd))
        return false;
    const std::wstring wide = wideFromBytes(name, screenCodePage());
    const HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION by_name{};
    const bool same = diskFileIdentity(handle, by_name) && by_name.dwVolumeSerialNumber == by_fd.dwVolumeSerialNumber
        && by_name.nFileIndexHigh == by_fd.nFileIndexHigh && by_name.nFileIndexLow == by_fd.nFileIndexLow;
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    return same;
}

}  // namespace platform
