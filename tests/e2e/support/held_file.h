// Another program's hold on a file, for as long as the object lives: on Windows an open handle
// with the access and sharing a test names, on POSIX an exclusive flock, which is how the program
// itself holds its result files and what its reads of an input respect.
#pragma once

#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

class HeldFile {
 public:
#ifdef _WIN32
  HeldFile(const std::string& path, DWORD access, DWORD sharing,
           DWORD disposition = OPEN_EXISTING) {
    handle_ = CreateFileA(path.c_str(), access, sharing, nullptr, disposition,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + path);
  }
  // Writes through the hold, as the holding program would.
  void Append(const std::string& bytes) {
    DWORD written = 0;
    WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }
  ~HeldFile() { CloseHandle(handle_); }
#else
  explicit HeldFile(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0 || flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (fd_ >= 0) close(fd_);
      throw std::runtime_error("cannot hold " + path);
    }
  }
  ~HeldFile() { close(fd_); }
#endif
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
#ifdef _WIN32
  HANDLE handle_;
#else
  int fd_;
#endif
};
