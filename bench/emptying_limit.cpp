// What this machine takes to empty the results of an earlier run: a run over them must empty each
// existing result file before it writes it, and can be no faster than a run without them by less
// than this, unless the emptying overlaps other work.
//
//   emptying_limit FOLDER SIZE...
//
// For each SIZE (bytes) a file of that size is written in FOLDER, and all of them are written out
// to the disk (fsync) and left in the page cache, as the results of a run some time ago are. Then
// every file is opened and truncated to nothing, each on a thread of its own, side by side; the
// time from the first open to the last truncation's end counts. That is done kRuns times, and the
// fastest and the slowest count. Prints "emptying SECONDS (SECONDS)" on standard output. The files
// are removed after every run. Exits 1 when a system call fails, 2 on a usage error.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr std::size_t kWriteSize = 4 << 20;

[[noreturn]] void Fail(const std::string& what, int error) {
  std::fprintf(stderr, "emptying_limit: %s: %s\n", what.c_str(), std::strerror(error));
  std::exit(1);
}

std::string FilePath(const std::string& folder, std::size_t i) {
  return folder + "/emptying-limit-" + std::to_string(i);
}

// Writes the file in full and out to the disk.
void WriteOut(const std::string& path, std::size_t size, const std::vector<char>& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) Fail(path, errno);
  for (std::size_t done = 0; done < size;) {
    const ssize_t wrote = write(fd, bytes.data(), std::min(bytes.size(), size - done));
    if (wrote < 0) Fail(path, errno);
    done += static_cast<std::size_t>(wrote);
  }
  if (fsync(fd) != 0 || close(fd) != 0) Fail(path, errno);
}

// Opens and truncates every file side by side; the seconds it took.
double EmptySideBySide(const std::vector<std::string>& paths) {
  std::vector<int> errors(paths.size(), 0);
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    threads.emplace_back([&, i] {
      const int fd = open(paths[i].c_str(), O_WRONLY);
      if (fd < 0 || ftruncate(fd, 0) != 0) errors[i] = errno;
      if (fd >= 0) close(fd);
    });
  }
  for (std::thread& thread : threads) thread.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (errors[i] != 0) Fail(paths[i], errors[i]);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: emptying_limit FOLDER SIZE...\n");
    return 2;
  }
  std::vector<std::size_t> sizes;
  std::vector<std::string> paths;
  for (int i = 2; i < argc; ++i) {
    sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    paths.push_back(FilePath(argv[1], paths.size()));
  }
  std::vector<char> bytes(kWriteSize);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = i % 64 == 63 ? '\n' : 'a' + i % 26;
  double fastest = 0;
  double slowest = 0;
  for (int run = 0; run < kRuns; ++run) {
    for (std::size_t i = 0; i < paths.size(); ++i) WriteOut(paths[i], sizes[i], bytes);
    const double seconds = EmptySideBySide(paths);
    fastest = run == 0 ? seconds : std::min(fastest, seconds);
    slowest = std::max(slowest, seconds);
    for (const std::string& path : paths) unlink(path.c_str());
  }
  std::printf("emptying %.3f (%.3f)\n", fastest, slowest);
  return 0;
}
