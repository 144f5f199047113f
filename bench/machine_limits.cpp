// What this machine allows for one comparison, with every processor this process may run on: the
// time to map both inputs from the page cache, and the time to write result files of the sizes
// that linemate wrote for them. Every program that reads both inputs and writes those results
// takes at least the sum, the limit, which run.sh sets beside linemate's time.
//
//   machine_limits FIRST SECOND RESULT...
//
// RESULT... are linemate's result files for the pair; only their sizes count. Both phases are
// measured kRuns times in each of their ways, and the fastest run counts:
// - map: both inputs with mmap and MAP_POPULATE, touching nothing else, either one thread an input
//   mapping it whole, or every thread mapping its share of the pages of both into one reserved
//   range an input. The unmapping is not counted.
// - write: as many new files as there are results, of the same sizes, in a fresh folder beside
//   the first result, from both inputs' mapped pages (memory already touched: the pair as a
//   ring, each file from its own place in it) in writes of up to kWriteSize, by one writer a
//   file, by enough writers for every processor, or by every processor for each file, each writer
//   for a piece of its file, with fallocate of its piece first or without. Opening and closing the
//   files are counted, removing them is not; they are removed after every run. Each run after the
//   first writes into the pages that the run before gave back, which the system has backed
//   already; the first may meet memory that a virtual machine's host took back, and standard
//   error gives its time beside the fastest of each way.
// - copy: both inputs read with pread into fresh memory (anonymous, huge pages asked for, as
//   linemate's text is), every thread its share in reads of kReadSize: what a program that keeps
//   its own copy of the inputs pays beyond the map, the first touch of that memory included. It
//   is no part of the limit. The unmapping is not counted.
// Prints "limit SECONDS map SECONDS write SECONDS copy SECONDS" on standard output and the time of
// each way on standard error. Exits 1 when a system call fails, 2 on a usage error.
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRuns = 3;
constexpr std::size_t kWriteSize = 4 << 20;
constexpr std::size_t kReadSize = 8 << 20;

// The processors this process may run on (taskset narrows them).
unsigned CountProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// Runs work(0) to work(count - 1), each on its own thread; the first error number any of them
// returned, or 0.
int RunOnThreads(unsigned count, const std::function<int(unsigned)>& work) {
  std::vector<int> errors(count, 0);
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < count; ++t) threads.emplace_back([&, t] { errors[t] = work(t); });
  errors[0] = work(0);
  for (auto& thread : threads) thread.join();
  for (const int error : errors) {
    if (error != 0) return error;
  }
  return 0;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string FilePath(const std::string& folder, std::size_t i) {
  return folder + "/" + std::to_string(i);
}

// The folder of the written files and their count, for Fail to remove.
std::string gFolder;
std::size_t gFiles = 0;

void RemoveFiles(bool andFolder) {
  for (std::size_t i = 0; i < gFiles; ++i) unlink(FilePath(gFolder, i).c_str());
  if (andFolder && !gFolder.empty()) rmdir(gFolder.c_str());
}

[[noreturn]] void Fail(const std::string& what, int error) {
  std::fprintf(stderr, "machine_limits: %s: %s\n", what.c_str(), std::strerror(error));
  RemoveFiles(true);
  std::exit(1);
}

struct Input {
  int fd = -1;
  std::size_t size = 0;
  const char* bytes = nullptr;  // mapped, or null
};

const std::size_t kPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));

void Unmap(Input& input) {
  if (input.bytes != nullptr) munmap(const_cast<char*>(input.bytes), input.size);
  input.bytes = nullptr;
}

int MapWhole(Input& input) {
  if (input.size == 0) return 0;
  void* p = mmap(nullptr, input.size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, input.fd, 0);
  if (p == MAP_FAILED) return errno;
  input.bytes = static_cast<const char*>(p);
  return 0;
}

// Piece t of count of a mapping of size bytes begins at a page; the last ends at the size.
std::size_t PieceStart(std::size_t size, unsigned t, unsigned count) {
  return size / count * t / kPage * kPage;
}
std::size_t PieceStop(std::size_t size, unsigned t, unsigned count) {
  return t + 1 == count ? size : PieceStart(size, t + 1, count);
}

int MapPiece(const Input& input, unsigned t, unsigned count) {
  const std::size_t from = PieceStart(input.size, t, count);
  const std::size_t to = PieceStop(input.size, t, count);
  if (to <= from) return 0;
  void* at = const_cast<char*>(input.bytes) + from;
  const void* p = mmap(at, to - from, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, input.fd,
                       static_cast<off_t>(from));
  return p == MAP_FAILED ? errno : 0;
}

// Maps both inputs, in one of the two ways; the seconds it took.
double MapInputs(std::vector<Input>& inputs, bool inPieces) {
  const auto start = std::chrono::steady_clock::now();
  int error = 0;
  if (!inPieces) {
    error = RunOnThreads(2, [&](unsigned i) { return MapWhole(inputs[i]); });
  } else {
    const unsigned count = CountProcessors();
    for (Input& input : inputs) {
      if (input.size == 0) continue;
      void* p =
          mmap(nullptr, input.size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      if (p == MAP_FAILED) Fail("reserving the address range of an input", errno);
      input.bytes = static_cast<const char*>(p);
    }
    error = RunOnThreads(count, [&](unsigned t) {
      for (const Input& input : inputs) {
        if (input.size == 0) continue;
        if (const int e = MapPiece(input, t, count); e != 0) return e;
      }
      return 0;
    });
  }
  const double seconds = Seconds(start);
  if (error != 0) Fail("mapping an input", error);
  return seconds;
}

// Reads both inputs into fresh memory with every thread; the seconds it took.
double CopyInputs(const std::vector<Input>& inputs) {
  const unsigned count = CountProcessors();
  std::vector<char*> copies;
  for (const Input& input : inputs) {
    void* p = input.size == 0 ? nullptr
                              : mmap(nullptr, input.size, PROT_READ | PROT_WRITE,
                                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) Fail("reserving the memory of a copy", errno);
    if (p != nullptr) madvise(p, input.size, MADV_HUGEPAGE);
    copies.push_back(static_cast<char*>(p));
  }
  const auto start = std::chrono::steady_clock::now();
  const int error = RunOnThreads(count, [&](unsigned t) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      const std::size_t to = PieceStop(inputs[i].size, t, count);
      for (std::size_t at = PieceStart(inputs[i].size, t, count); at < to;) {
        const ssize_t n = pread(inputs[i].fd, copies[i] + at, std::min(kReadSize, to - at),
                                static_cast<off_t>(at));
        if (n < 0) return errno;
        if (n == 0) break;
        at += static_cast<std::size_t>(n);
      }
    }
    return 0;
  });
  const double seconds = Seconds(start);
  if (error != 0) Fail("reading an input", error);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (copies[i] != nullptr) munmap(copies[i], inputs[i].size);
  }
  return seconds;
}

// The bytes the results are written from: both inputs one after the other, as a ring.
struct Source {
  std::vector<std::pair<const char*, std::size_t>> parts;
  std::size_t total = 0;
  std::vector<char> fallback;  // for inputs that hold nothing
};

// Where the bytes at position at of the ring are, and how many of them lie there in one piece.
const char* SourceBytes(const Source& source, std::size_t at, std::size_t& length) {
  at %= source.total;
  for (const auto& [bytes, size] : source.parts) {
    if (at < size) {
      length = std::min(length, size - at);
      return bytes + at;
    }
    at -= size;
  }
  return nullptr;  // not reached: at lies below the total
}

struct WriteWay {
  unsigned writersPerFile = 1;
  bool allocate = false;
};

// Writes the piece of one result file that one of its writers owns.
int WritePiece(int fd, std::size_t size, std::size_t ringStart, unsigned writer, unsigned writers,
               bool allocate, const Source& source) {
  const std::size_t from = PieceStart(size, writer, writers);
  const std::size_t to = PieceStop(size, writer, writers);
  if (to <= from) return 0;
  if (allocate) {
    const int error = posix_fallocate(fd, static_cast<off_t>(from), static_cast<off_t>(to - from));
    if (error != 0) return error;
  }
  for (std::size_t at = from; at < to;) {
    std::size_t length = std::min(kWriteSize, to - at);
    const char* bytes = SourceBytes(source, ringStart + at, length);
    const ssize_t n = pwrite(fd, bytes, length, static_cast<off_t>(at));
    if (n < 0) return errno;
    at += static_cast<std::size_t>(n);
  }
  return 0;
}

// Writes every result file anew in the given way; the seconds it took.
double WriteResults(const std::vector<std::size_t>& sizes, const WriteWay& way,
                    const Source& source) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<int> fds;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const int fd = open(FilePath(gFolder, i).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) Fail("creating " + FilePath(gFolder, i), errno);
    fds.push_back(fd);
  }
  // Each file starts from its own place in the ring, as each result holds other lines.
  std::vector<std::size_t> ringStarts(sizes.size(), 0);
  for (std::size_t i = 1; i < sizes.size(); ++i) ringStarts[i] = ringStarts[i - 1] + sizes[i - 1];
  const unsigned writers = way.writersPerFile;
  const int error = RunOnThreads(static_cast<unsigned>(sizes.size()) * writers, [&](unsigned t) {
    const std::size_t file = t / writers;
    return WritePiece(fds[file], sizes[file], ringStarts[file], t % writers, writers, way.allocate,
                      source);
  });
  if (error != 0) Fail("writing a result file", error);
  for (const int fd : fds) {
    if (close(fd) != 0) Fail("closing a result file", errno);
  }
  const double seconds = Seconds(start);
  RemoveFiles(false);
  return seconds;
}

double Best(const std::function<double()>& run) {
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i < kRuns; ++i) best = std::min(best, run());
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: machine_limits FIRST SECOND RESULT...\n");
    return 2;
  }
  std::vector<Input> inputs(2);
  for (int i = 0; i < 2; ++i) {
    struct stat status;
    inputs[i].fd = open(argv[1 + i], O_RDONLY);
    if (inputs[i].fd < 0 || fstat(inputs[i].fd, &status) != 0) Fail(argv[1 + i], errno);
    inputs[i].size = static_cast<std::size_t>(status.st_size);
  }
  std::vector<std::size_t> sizes;
  for (int i = 3; i < argc; ++i) {
    struct stat status;
    if (stat(argv[i], &status) != 0) Fail(argv[i], errno);
    sizes.push_back(static_cast<std::size_t>(status.st_size));
  }

  const unsigned processors = CountProcessors();
  const auto mapBest = [&](bool inPieces) {
    return Best([&] {
      const double seconds = MapInputs(inputs, inPieces);
      for (Input& input : inputs) Unmap(input);
      return seconds;
    });
  };
  const double mapWhole = mapBest(false);
  const double mapPieces = mapBest(true);
  const double map = std::min(mapWhole, mapPieces);
  std::fprintf(stderr, "machine_limits: map: one thread an input %.4f s, %u threads %.4f s\n",
               mapWhole, processors, mapPieces);

  // The first copy may meet memory that the system must still back; the later ones reuse what
  // the one before gave back.
  const double firstCopy = CopyInputs(inputs);
  const double copy = std::min(firstCopy, Best([&] { return CopyInputs(inputs); }));
  std::fprintf(stderr,
               "machine_limits: copy into fresh memory, %u threads: first %.4f s, fastest %.4f s\n",
               processors, firstCopy, copy);

  Source source;
  for (Input& input : inputs) {
    if (const int error = MapWhole(input); error != 0) Fail("mapping an input", error);
    if (input.size > 0) source.parts.emplace_back(input.bytes, input.size);
    source.total += input.size;
  }
  if (source.total == 0) {
    source.fallback.assign(kWriteSize, 'x');
    source.parts.emplace_back(source.fallback.data(), source.fallback.size());
    source.total = source.fallback.size();
  }
  const std::string first = argv[3];
  const std::size_t slash = first.rfind('/');
  std::string folder = (slash == std::string::npos ? std::string(".") : first.substr(0, slash)) +
                       "/.machine_limits.XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) Fail("creating a folder beside " + first, errno);
  gFolder = folder;
  gFiles = sizes.size();
  const unsigned files = static_cast<unsigned>(sizes.size());
  std::vector<unsigned> writerCounts = {1, (processors + files - 1) / files, processors};
  std::sort(writerCounts.begin(), writerCounts.end());
  writerCounts.erase(std::unique(writerCounts.begin(), writerCounts.end()), writerCounts.end());
  double write = std::numeric_limits<double>::infinity();
  double firstWrite = -1;
  std::string ways;
  for (const unsigned writers : writerCounts) {
    for (const bool allocate : {false, true}) {
      const WriteWay way{writers, allocate};
      const double seconds = Best([&] {
        const double run = WriteResults(sizes, way, source);
        if (firstWrite < 0) firstWrite = run;
        return run;
      });
      write = std::min(write, seconds);
      char text[80];
      std::snprintf(text, sizeof text, "%s%u a file%s %.4f s", ways.empty() ? "" : ", ", writers,
                    allocate ? " with fallocate" : "", seconds);
      ways += text;
    }
  }
  RemoveFiles(true);
  std::fprintf(stderr, "machine_limits: write by writers: %s; the first run %.4f s\n", ways.c_str(),
               firstWrite);
  std::printf("limit %.6f map %.6f write %.6f copy %.6f\n", map + write, map, write, copy);
  return 0;
}
