// Files and folders: the program folder, case-insensitive look-up of the
// Windows-style paths the games build, and whole-file writes that go to a
// temporary name and rename into place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

std::string program_folder();              // folder of the executable, with trailing '/'
void set_program_folder(const std::string& folder);  // tests and tools
std::string program_path();                // full path of the executable

// Converts '\' to '/' and finds each existing component ignoring case; parts
// that do not exist are kept as given.
std::string resolve_path(const std::string& path);
bool file_exists(const std::string& path);  // regular file, case-insensitive
bool folder_exists(const std::string& path);
bool make_folder(const std::string& path);  // true if it exists afterwards
bool remove_file(const std::string& path);
bool rename_file(const std::string& from, const std::string& to);
bool copy_file(const std::string& from, const std::string& to);
long file_size(const std::string& path);   // -1 when missing
std::vector<std::string> list_folder(const std::string& folder);  // file names, sorted

// Reads a whole file (at most max_bytes; larger files fail). False when missing or unreadable.
bool read_file(const std::string& path, std::vector<uint8_t>& out, size_t max_bytes = 256u << 20);
// Writes to "<path>.tmp-<pid>", flushes, then renames over path. On failure the
// old file is untouched and error says why (the file and the system's reason); a
// path holding a NUL byte is refused. Temporaries of path left by writers
// that were killed before their rename are removed first.
bool write_file_atomic(const std::string& path, const void* data, size_t size,
                       std::string* error = nullptr);
// Removes "<path>.tmp-<pid>" files whose process no longer runs; returns how many.
size_t remove_stale_temporaries(const std::string& path);
// The same for every "NAME.tmp-<pid>" file of a folder (at program start).
size_t remove_stale_temporaries_in(const std::string& folder);
inline bool write_file_atomic(const std::string& path, const std::vector<uint8_t>& data,
                              std::string* error = nullptr) {
  return write_file_atomic(path, data.data(), data.size(), error);
}

// An exclusive lock on the folder of `path`, held while the object lives, for a
// read-merge-write of a file that other running copies write too (the folder is
// locked, not the file, because every write replaces the file). Waits up to
// wait_ms for another holder; held() tells whether the lock was taken.
class FolderLock {
 public:
  explicit FolderLock(const std::string& path, int wait_ms = 5000);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace platform
