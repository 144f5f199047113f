// The floor of the benchmark: the least work that any program producing linemate's results must
// do. It reads each input with one read into a new buffer, splits it into line views at CR, LF
// and CR LF (the text ending at its first NUL byte), and writes every line once, with CR LF,
// through 64 KiB writes into FIRST.floor and SECOND.floor. It sorts and compares nothing.
//
//   floor [--shuffled | --parallel] FIRST SECOND
//
// With --parallel it does the same work with every processor this process may run on, one thread
// each (std::thread): each thread reads a piece of each input into the new buffer with its own
// positioned read (so that the first touch of fresh memory is spread too), splits the lines that
// begin in its piece, and writes them with positioned writes at the offsets that the byte counts
// of the pieces before it give. A program that uses all cores for linemate's work is measured
// against this one.
//
// With --shuffled it then writes the same lines again, in a fixed shuffled order, into
// FIRST.shuffled and SECOND.shuffled, and prints the seconds of both write phases: a sort of lines
// that stand in random order sends any program through its text in such an order, so the
// difference is what writing sorted lines from the text as read costs beyond the floor.
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr std::size_t kPrefetchDistance = 32;

// The same hint for large pages that linemate gives for its inputs.
void AdviseHugePages(char* bytes, std::size_t size) {
  constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
  const auto start = reinterpret_cast<std::uintptr_t>(bytes);
  const auto first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const auto last = (start + size) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

bool ReadWhole(const char* path, std::unique_ptr<char[]>& bytes, std::size_t& size) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  struct stat status;
  if (fstat(fd, &status) != 0) return false;
  size = static_cast<std::size_t>(status.st_size);
  bytes = std::make_unique_for_overwrite<char[]>(size);
  AdviseHugePages(bytes.get(), size);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, bytes.get() + got, size - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return close(fd) == 0;
}

// A word-at-a-time scan for the next CR, LF or NUL, as a careful C program would write it.
const char* FindLineEnd(const char* p, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    const std::uint64_t cr = word ^ (kOnes * '\r');
    const std::uint64_t lf = word ^ (kOnes * '\n');
    const std::uint64_t hit =
        ((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf) | ((word - kOnes) & ~word);
    if ((hit & kHighs) != 0) break;
    p += 8;
  }
  while (p < end && *p != '\r' && *p != '\n' && *p != '\0') ++p;
  return p;
}

std::vector<std::string_view> Split(const char* begin, std::size_t size) {
  std::vector<std::string_view> lines;
  const char* const nul = static_cast<const char*>(std::memchr(begin, '\0', size));
  const char* const end = nul != nullptr ? nul : begin + size;
  const char* p = begin;
  while (p < end) {
    const char* stop = FindLineEnd(p, end);
    lines.emplace_back(p, static_cast<std::size_t>(stop - p));
    p = stop;
    if (p < end && *p == '\r') ++p;
    if (p < end && *p == '\n') ++p;
  }
  return lines;
}

struct Output {
  int fd = -1;
  off_t offset = -1;  // where positioned writes go on, or -1 for plain writes
  std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
  std::size_t used = 0;
  bool ok = true;

  void flush() {
    std::size_t done = 0;
    while (done < used) {
      const ssize_t n = offset < 0 ? write(fd, buffer.get() + done, used - done)
                                   : pwrite(fd, buffer.get() + done, used - done, offset);
      if (n > 0 && offset >= 0) offset += n;
      if (n <= 0) {
        ok = false;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    used = 0;
  }
  void append(const char* bytes, std::size_t size) {
    while (size > 0) {
      const std::size_t piece = std::min(size, kBufferSize - used);
      std::memcpy(buffer.get() + used, bytes, piece);
      used += piece;
      bytes += piece;
      size -= piece;
      if (used == kBufferSize) flush();
    }
  }
};

bool WriteLines(const std::string& path, const std::vector<std::string_view>& lines) {
  Output out;
  out.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out.fd < 0) return false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i + kPrefetchDistance < lines.size()) {
      // As linemate asks for the lines it will write, both ends of each, some lines ahead.
      const std::string_view ahead = lines[i + kPrefetchDistance];
      __builtin_prefetch(ahead.data());
      __builtin_prefetch(ahead.data() + ahead.size());
    }
    const std::string_view line = lines[i];
    out.append(line.data(), line.size());
    out.append("\r\n", 2);
  }
  out.flush();
  return close(out.fd) == 0 && out.ok;
}

// Writes both lists into files named after the inputs with the suffix; the seconds it took.
double WriteBoth(char** inputs, const std::vector<std::string_view> (&lines)[2],
                 const char* suffix) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 2; ++i) {
    if (!WriteLines(std::string(inputs[i]) + suffix, lines[i])) {
      std::perror("floor");
      std::exit(1);
    }
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processors this process may run on.
unsigned CountProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// Runs work(0) to work(count - 1), each on its own thread, and waits for all of them.
template <typename Work>
void RunOnThreads(unsigned count, const Work& work) {
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < count; ++t) threads.emplace_back(work, t);
  work(0u);
  for (auto& thread : threads) thread.join();
}

struct PieceInput {
  int fd = -1;
  std::size_t size = 0;
  std::unique_ptr<char[]> text;
  std::size_t end = 0;                                // the first NUL, or the size
  std::vector<std::size_t> nuls;                      // the first NUL in each piece, or the size
  std::vector<std::vector<std::string_view>> pieces;  // the lines that begin in each piece
  std::vector<std::size_t> bytes;                     // what each piece's lines take with CR LF
  int out = -1;
};

// Piece t of count ends where piece t + 1 begins.
std::size_t PieceStart(std::size_t size, unsigned t, unsigned count) { return size / count * t; }
std::size_t PieceStop(std::size_t size, unsigned t, unsigned count) {
  return t + 1 == count ? size : PieceStart(size, t + 1, count);
}

// The first line that begins at or after p (p past the text's first byte): a line begins after
// an LF, and after a CR that no LF follows.
const char* FirstLineStart(const char* p, const char* end) {
  for (; p < end; ++p) {
    if (p[-1] == '\n' || (p[-1] == '\r' && *p != '\n')) return p;
  }
  return end;
}

void ReadPiece(PieceInput& input, unsigned t, unsigned count, bool& failed) {
  std::size_t at = PieceStart(input.size, t, count);
  const std::size_t stop = PieceStop(input.size, t, count);
  const std::size_t from = at;
  while (at < stop) {
    const ssize_t n = pread(input.fd, input.text.get() + at, stop - at, static_cast<off_t>(at));
    if (n <= 0) {
      failed = true;
      return;
    }
    at += static_cast<std::size_t>(n);
  }
  const void* nul = std::memchr(input.text.get() + from, '\0', stop - from);
  input.nuls[t] = nul != nullptr
                      ? static_cast<std::size_t>(static_cast<const char*>(nul) - input.text.get())
                      : input.size;
}

void SplitPiece(PieceInput& input, unsigned t, unsigned count) {
  const char* const text = input.text.get();
  const char* const end = text + input.end;
  const std::size_t from = PieceStart(input.size, t, count);
  if (from >= input.end) return;
  const char* p = from == 0 ? text : FirstLineStart(text + from, end);
  const char* const stop = text + std::min(PieceStop(input.size, t, count), input.end);
  std::vector<std::string_view>& lines = input.pieces[t];
  std::size_t bytes = 0;
  while (p < stop) {
    const char* lineEnd = FindLineEnd(p, end);
    lines.emplace_back(p, static_cast<std::size_t>(lineEnd - p));
    bytes += static_cast<std::size_t>(lineEnd - p) + 2;
    p = lineEnd;
    if (p < end && *p == '\r') ++p;
    if (p < end && *p == '\n') ++p;
  }
  input.bytes[t] = bytes;
}

void WritePiece(PieceInput& input, unsigned t, bool& failed) {
  Output out;
  out.fd = input.out;
  out.offset = 0;
  for (unsigned before = 0; before < t; ++before)
    out.offset += static_cast<off_t>(input.bytes[before]);
  for (const std::string_view line : input.pieces[t]) {
    out.append(line.data(), line.size());
    out.append("\r\n", 2);
  }
  out.flush();
  if (!out.ok) failed = true;
}

// The floor's work on every processor: read, split and write each input in as many pieces.
bool RunParallel(char** inputs) {
  const unsigned count = CountProcessors();
  PieceInput in[2];
  for (int i = 0; i < 2; ++i) {
    PieceInput& input = in[i];
    input.fd = open(inputs[i], O_RDONLY);
    struct stat status;
    if (input.fd < 0 || fstat(input.fd, &status) != 0) return false;
    input.size = static_cast<std::size_t>(status.st_size);
    input.text = std::make_unique_for_overwrite<char[]>(input.size);
    AdviseHugePages(input.text.get(), input.size);
    input.nuls.assign(count, input.size);
    input.pieces.resize(count);
    input.bytes.assign(count, 0);
  }
  // One flag a thread, so that no two threads write the same byte.
  std::vector<char> failed(count, 0);
  RunOnThreads(count, [&](unsigned t) {
    bool bad = false;
    for (PieceInput& input : in) ReadPiece(input, t, count, bad);
    failed[t] = bad;
  });
  if (std::find(failed.begin(), failed.end(), 1) != failed.end()) return false;
  for (PieceInput& input : in) {
    input.end = *std::min_element(input.nuls.begin(), input.nuls.end());
    if (close(input.fd) != 0) return false;
  }
  RunOnThreads(count, [&](unsigned t) {
    for (PieceInput& input : in) SplitPiece(input, t, count);
  });
  for (int i = 0; i < 2; ++i) {
    in[i].out =
        open((std::string(inputs[i]) + ".floor").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in[i].out < 0) return false;
  }
  RunOnThreads(count, [&](unsigned t) {
    bool bad = false;
    for (PieceInput& input : in) WritePiece(input, t, bad);
    failed[t] = bad;
  });
  bool ok = std::find(failed.begin(), failed.end(), 1) == failed.end();
  for (PieceInput& input : in) ok = close(input.out) == 0 && ok;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const bool shuffled = argc == 4 && std::string_view(argv[1]) == "--shuffled";
  const bool parallel = argc == 4 && std::string_view(argv[1]) == "--parallel";
  if (argc != 3 && !shuffled && !parallel) {
    std::fprintf(stderr, "usage: floor [--shuffled | --parallel] FIRST SECOND\n");
    return 2;
  }
  char** const inputs = argv + argc - 2;
  if (parallel) {
    if (RunParallel(inputs)) return 0;
    std::perror("floor");
    return 1;
  }
  std::unique_ptr<char[]> text[2];
  std::vector<std::string_view> lines[2];
  for (int i = 0; i < 2; ++i) {
    std::size_t size = 0;
    if (!ReadWhole(inputs[i], text[i], size)) {
      std::perror(inputs[i]);
      return 1;
    }
    lines[i] = Split(text[i].get(), size);
  }
  if (!shuffled) {
    WriteBoth(inputs, lines, ".floor");
    return 0;
  }
  // Both phases write new files, so that neither pays for emptying old ones.
  for (int i = 0; i < 2; ++i) {
    for (const char* suffix : {".floor", ".shuffled"})
      unlink((std::string(inputs[i]) + suffix).c_str());
  }
  const double inOrder = WriteBoth(inputs, lines, ".floor");
  std::mt19937_64 random(1);
  for (auto& list : lines) std::shuffle(list.begin(), list.end(), random);
  const double inShuffledOrder = WriteBoth(inputs, lines, ".shuffled");
  std::printf("write in file order %.2f s, in shuffled order %.2f s\n", inOrder, inShuffledOrder);
  return 0;
}
