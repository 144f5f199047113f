// The floor of the benchmark: the least work that any program producing linemate's results must
// do. It reads each input with one read into a new buffer, splits it into line views at CR, LF
// and CR LF (the text ending at its first NUL byte), and writes every line once, with CR LF,
// through 64 KiB writes into FIRST.floor and SECOND.floor. It sorts and compares nothing.
//
//   floor [--shuffled] FIRST SECOND
//
// With --shuffled it then writes the same lines again, in a fixed shuffled order, into
// FIRST.shuffled and SECOND.shuffled, and prints the seconds of both write phases: a sort of lines
// that stand in random order sends any program through its text in such an order, so the
// difference is what writing sorted lines from the text as read costs beyond the floor.
#include <fcntl.h>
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
#include <vector>

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr std::size_t kPrefetchDistance = 32;

bool ReadWhole(const char* path, std::unique_ptr<char[]>& bytes, std::size_t& size) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  struct stat status;
  if (fstat(fd, &status) != 0) return false;
  size = static_cast<std::size_t>(status.st_size);
  bytes = std::make_unique_for_overwrite<char[]>(size);
  // The same hint for large pages that linemate gives for its inputs.
  constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
  const auto start = reinterpret_cast<std::uintptr_t>(bytes.get());
  const auto first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const auto last = (start + size) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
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
  std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
  std::size_t used = 0;
  bool ok = true;

  void flush() {
    std::size_t done = 0;
    while (done < used) {
      const ssize_t n = write(fd, buffer.get() + done, used - done);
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

}  // namespace

int main(int argc, char** argv) {
  const bool shuffled = argc == 4 && std::string_view(argv[1]) == "--shuffled";
  if (argc != 3 && !shuffled) {
    std::fprintf(stderr, "usage: floor [--shuffled] FIRST SECOND\n");
    return 2;
  }
  char** const inputs = argv + argc - 2;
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
