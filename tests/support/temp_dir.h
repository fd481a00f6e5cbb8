// Temporary folders and small file helpers for tests.
#pragma once

#include <string>

class TempDir {
public:
    TempDir();                                  // makes a fresh folder under $TMPDIR or /tmp
    ~TempDir();                                 // removes it with everything inside
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }  // path of an entry
private:
    std::string path_;
};

void write_file(const std::string& path, const std::string& bytes);  // creates or replaces the file
std::string read_file(const std::string& path);                      // whole file; throws if unreadable
bool file_exists(const std::string& path);                           // true for any kind of entry
