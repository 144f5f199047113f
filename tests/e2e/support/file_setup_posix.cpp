/*
 * Sets a file's time or size by path through POSIX calls, and turns a failed call into an
 * exception with the path and the errno text.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/file_setup.h"

namespace {

std::runtime_error Failure(const std::string& what, const std::string& path) {
  return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

}  // namespace

void SetLastWriteTime(const std::string& path, FileTime time) {
  const auto milliseconds = time.time_since_epoch().count();
  timespec times[2];
  // UTIME_OMIT leaves the access time alone, and tv_sec beside it is ignored.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(milliseconds / 1000);
  times[1].tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000;
  // Division truncates toward zero, but tv_nsec may not be negative: -1 ms gives 0 s and -1000000
  // ns, which becomes -1 s and 999000000 ns.
  if (milliseconds < 0 && times[1].tv_nsec != 0) {
    --times[1].tv_sec;
    times[1].tv_nsec += 1000000000;
  }
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    throw Failure("cannot set the time of", path);
}

void MakeFileOfSize(const std::string& path, std::uint64_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw Failure("cannot create", path);
  const bool sized = ftruncate(fd, static_cast<off_t>(size)) == 0;
  close(fd);
  if (!sized) throw Failure("cannot size", path);
}
