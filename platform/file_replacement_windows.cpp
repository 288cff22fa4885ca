// FileReplacement on Windows: the temporary file is made with the Windows
// API, so that it can be deleted while open (by Ctrl+C, whose handler runs
// on a thread of its own while the file is written), and is moved over the
// target with MoveFileEx once closed.
#include <atomic>
#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/file_replacement.h"
#include "platform/open_file.h"
#include "platform/temporary_name.h"
#include "platform/windows_text.h"

namespace platform {

namespace {

std::atomic<const wchar_t*> g_temporary{nullptr};

// Ctrl+C, Ctrl+Break, the console closed: the file goes before the process.
BOOL WINAPI onConsoleControl(DWORD)
{
    if (const wchar_t* name = g_temporary.exchange(nullptr))
        DeleteFileW(name);
    return FALSE;  // the handlers before, and the end of the process, follow
}

// The attributes a replacement keeps.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// What is found under a name: nothing at all (the folder is there), or a
// file on a disk with this name alone (no other hard links), its attributes
// and the path it resolves to (symlinks followed).
struct Found {
    bool missing = false;
    bool replaceable = false;
    DWORD attributes = 0;
    std::wstring path;
};

Found find(const std::wstring& name)
{
    Found found;
    const HANDLE handle = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        found.missing = GetLastError() == ERROR_FILE_NOT_FOUND;
        return found;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info)
        && !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) && info.nNumberOfLinks == 1) {
        found.attributes = info.dwFileAttributes;
        std::wstring path(MAX_PATH, L'\0');
        DWORD size = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
        if (size >= path.size()) {
            path.resize(size);
            size = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
        }
        if (size > 0 && size < path.size()) {
            path.resize(size);
            found.path = path;
            found.replaceable = true;
        }
    }
    CloseHandle(handle);
    return found;
}

}  // namespace

namespace {

// While it lives, Ctrl+C and its kin delete the file named by remove().
class RemovalOnControl {
public:
    RemovalOnControl() { SetConsoleCtrlHandler(onConsoleControl, TRUE); }
    ~RemovalOnControl()
    {
        g_temporary.store(nullptr);
        SetConsoleCtrlHandler(onConsoleControl, FALSE);
    }
    RemovalOnControl(const RemovalOnControl&) = delete;
    RemovalOnControl& operator=(const RemovalOnControl&) = delete;
    void remove(const std::wstring& name) { g_temporary.store(name.c_str()); }
};

// A new file beside `target` under a name of its own, that may be deleted
// while open; -1 when none can be made there.
int createBeside(const std::wstring& target, DWORD attributes, std::wstring& temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryNameBeside(target, std::wstring_view(L"/\\:"));
        const HANDLE handle =
            CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                        attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            return -1;
        }
        const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), 0);
        if (fd < 0) {
            CloseHandle(handle);
            DeleteFileW(temporary.c_str());
            return -1;
        }
        _setmode(fd, _O_BINARY);
        return fd;
    }
    return -1;
}

}  // namespace

struct FileReplacement::Aside {
    std::wstring target;
    std::wstring temporary;
    RemovalOnControl removal;  // in force before the file is made
};

FileReplacement::FileReplacement(const std::string& name)
{
    const bool usable = !name.empty() && name.find('\0') == std::string::npos;
    const std::wstring wide = usable ? wideFromBytes(name, screenCodePage()) : std::wstring();
    const Found found = usable ? find(wide) : Found{};
    if (found.replaceable) {
        // Refused as it would be in place: a read-only file stays as it is.
        const int check = _wopen(found.path.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
        if (check < 0) {
            openError_ = errno;
            return;
        }
        _close(check);
    }
    // A file that standard output or error is written to: replaced, it
    // would lose what they write.
    const bool standard_output = found.replaceable && (isSameRegularFile(1, name) || isSameRegularFile(2, name));
    if ((found.replaceable && !standard_output) || found.missing) {
        std::unique_ptr<Aside, AsideDeleter> aside(new Aside);
        aside->target = found.replaceable ? found.path : wide;
        fd_ = createBeside(aside->target, found.attributes & kKeptAttributes, aside->temporary);
        if (fd_ >= 0) {
            aside->removal.remove(aside->temporary);
            aside_ = std::move(aside);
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
    if (MoveFileExW(aside_->temporary.c_str(), aside_->target.c_str(), MOVEFILE_REPLACE_EXISTING))
        return 0;
    return errnoFromWindowsError(GetLastError());
}

void FileReplacement::removeTemporary() const { DeleteFileW(aside_->temporary.c_str()); }

}  // namespace platform
