// The tests' temporary folders.
#ifndef GAUSSCO1_TESTS_TEMP_DIR_H
#define GAUSSCO1_TESTS_TEMP_DIR_H

#include <filesystem>
#include <string>

// A fresh empty directory under the system's temporary directory, removed
// when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes a file (bytes as given) and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;

private:
    std::filesystem::path path_;
};

#endif
