// Writes a deterministic pair of benchmark inputs: the same arguments give the same bytes on every
// machine (a fixed seed and our own generator, no std distributions, whose output is unspecified).
//
//   generate_pair KIND SIZE FIRST SECOND
//
// KIND is log (~80-byte log lines that all begin with the same date), ids (~12-byte IDs and
// numbers, 20% of the lines surplus repeats), sjis (~38-byte Japanese text in Shift_JIS) or
// repeat (one 130-byte line in every line of both inputs, alike down to its end), prefix (lines
// of 1 MiB that share all but their last 10 bytes), long (lines of 1 MiB of random bytes), huge
// (each input one line of SIZE bytes) or empty (every line empty). A kind followed by -sorted or
// -reversed (log-sorted) writes each input's lines in rising or falling byte order instead.
// The degenerate kinds try the program where its lines are few and long, or all alike.
// SIZE is the first input's size in bytes (suffixes K, M, G: powers of ten); the second is about
// 3% smaller. About 65% of the first input's distinct lines also stand in the second. Lines end
// with CR LF and stand in random order.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::uint64_t kSeed = 0x6c696e656d617465;  // "linemate"
constexpr int kSharedPercent = 65;
constexpr double kSecondShare = 0.97;

// splitmix64: a pure function of its input, which lets every line be derived from its number.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9;
  x = (x ^ (x >> 27)) * 0x94d049bb133111eb;
  return x ^ (x >> 31);
}

struct Random {
  std::uint64_t state;
  std::uint64_t next() { return Mix(state++); }
  std::uint64_t below(std::uint64_t n) { return next() % n; }
};

enum class Kind { kLog, kIds, kSjis, kRepeat, kPrefix, kLong, kHuge, kEmpty };
enum class Order { kRandom, kRising, kFalling };

struct KindInfo {
  std::string_view name;
  Kind kind;
  int repeatPercent;  // share of lines that are surplus copies of an earlier line
};

constexpr KindInfo kKinds[] = {
    {"log", Kind::kLog, 1},       {"ids", Kind::kIds, 20},      {"sjis", Kind::kSjis, 5},
    {"repeat", Kind::kRepeat, 0}, {"prefix", Kind::kPrefix, 1}, {"long", Kind::kLong, 1},
    {"huge", Kind::kHuge, 0},     {"empty", Kind::kEmpty, 0},
};

// The size of the one line of each input of the huge kind: the first input's.
std::size_t gHugeLineSize = 0;

constexpr std::size_t kPrefixLineSize = 1 << 20;
constexpr std::size_t kPrefixTailSize = 10;

void AppendNumber(std::string& out, std::uint64_t value, int width) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = n; i < width; ++i) out.push_back('0');
  while (n > 0) out.push_back(digits[--n]);
}

void AppendLogLine(std::string& out, Random& r) {
  static const char* const kMethods[] = {"GET", "GET", "GET", "POST", "PUT", "DELETE"};
  static const char* const kParts[] = {"api",    "v1",     "v2",      "users", "orders", "items",
                                       "static", "images", "reports", "admin", "search", "cart"};
  static const int kStatus[] = {200, 200, 200, 200, 201, 204, 301, 304, 404, 500};
  out.append("2025-06-14T");
  AppendNumber(out, r.below(24), 2);
  out.push_back(':');
  AppendNumber(out, r.below(60), 2);
  out.push_back(':');
  AppendNumber(out, r.below(60), 2);
  out.push_back('.');
  AppendNumber(out, r.below(1000000), 6);
  out.append(" 10.");
  AppendNumber(out, r.below(256), 0);
  out.push_back('.');
  AppendNumber(out, r.below(256), 0);
  out.push_back('.');
  AppendNumber(out, r.below(256), 0);
  out.push_back(' ');
  out.append(kMethods[r.below(6)]);
  const int depth = 2 + static_cast<int>(r.below(3));
  for (int i = 0; i < depth; ++i) {
    out.push_back('/');
    out.append(kParts[r.below(12)]);
  }
  out.push_back('/');
  AppendNumber(out, r.below(100000), 0);
  out.push_back(' ');
  AppendNumber(out, static_cast<std::uint64_t>(kStatus[r.below(10)]), 0);
  out.push_back(' ');
  AppendNumber(out, r.below(90000), 0);
}

void AppendIdLine(std::string& out, Random& r) {
  static const char kBase36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  switch (r.below(3)) {
    case 0: {  // a customer-style ID
      out.append("C-");
      for (int i = 0; i < 9; ++i) out.push_back(kBase36[r.below(36)]);
      break;
    }
    case 1:  // a plain number, 9 to 13 digits
      AppendNumber(out, r.below(10000000000000ull), static_cast<int>(9 + r.below(5)));
      break;
    default:  // a hex token
      for (int i = 0; i < 12; ++i) out.push_back(kBase36[r.below(16)]);
      break;
  }
}

// A Shift_JIS double-byte character: lead bytes 88-9F and E0-EA (kanji), trail bytes 40-7E and
// 80-FC, so trail bytes such as 5C ('\') and 7C ('|') occur as they do in real text.
void AppendKanji(std::string& out, Random& r) {
  const std::uint64_t lead = r.below(0x9F - 0x88 + 1 + 0xEA - 0xE0 + 1);
  out.push_back(static_cast<char>(lead <= 0x9F - 0x88 ? 0x88 + lead : 0xE0 + lead - 0x18));
  const std::uint64_t trail = r.below(0x7E - 0x40 + 1 + 0xFC - 0x80 + 1);
  out.push_back(static_cast<char>(trail <= 0x7E - 0x40 ? 0x40 + trail : 0x80 + trail - 0x3F));
}

void AppendSjisLine(std::string& out, Random& r) {
  const int characters = 15 + static_cast<int>(r.below(8));
  for (int i = 0; i < characters; ++i) {
    const std::uint64_t pick = r.below(10);
    if (pick < 4) {  // hiragana 829F-82F1
      out.push_back('\x82');
      out.push_back(static_cast<char>(0x9F + r.below(0xF1 - 0x9F + 1)));
    } else if (pick < 6) {  // katakana 8340-8396, skipping 837F
      const std::uint64_t k = r.below(0x96 - 0x40);
      out.push_back('\x83');
      out.push_back(static_cast<char>(k < 0x3F ? 0x40 + k : 0x41 + k));
    } else {
      AppendKanji(out, r);
    }
  }
  out.push_back(' ');
  AppendNumber(out, r.below(1000), 0);
}

// The bytes that every line of the prefix kind begins with: printable, from a fixed seed.
const std::string& SharedPrefix() {
  static const std::string prefix = [] {
    Random r{kSeed};
    std::string bytes(kPrefixLineSize - kPrefixTailSize, ' ');
    for (char& byte : bytes) byte = static_cast<char>('!' + r.below('~' - '!' + 1));
    return bytes;
  }();
  return prefix;
}

// Distinct line number k of a kind; the same k always gives the same line.
void AppendLine(std::string& out, Kind kind, std::uint64_t k) {
  Random r{Mix(kSeed ^ Mix(k))};
  switch (kind) {
    case Kind::kLog:
      AppendLogLine(out, r);
      break;
    case Kind::kIds:
      AppendIdLine(out, r);
      break;
    case Kind::kSjis:
      AppendSjisLine(out, r);
      break;
    case Kind::kRepeat:
      out.append("2025-06-14T12:00:00.000000 10.0.0.1 GET /api/v1/users/12345 200 ");
      out.append(130 - 64, 'x');
      break;
    case Kind::kLong:
    case Kind::kHuge: {
      const std::size_t size = kind == Kind::kLong ? kPrefixLineSize : gHugeLineSize;
      for (std::size_t i = 0; i < size; ++i) out.push_back(static_cast<char>('!' + r.below(94)));
      break;
    }
    case Kind::kEmpty:
      break;
    case Kind::kPrefix:
      out.append(SharedPrefix());
      for (std::size_t i = 0; i < kPrefixTailSize; ++i)
        out.push_back(static_cast<char>('a' + r.below(26)));
      break;
  }
}

std::size_t LineSize(Kind kind, std::uint64_t k) {
  std::string line;
  AppendLine(line, kind, k);
  return line.size() + 2;
}

// Adds lines to a file's list until it reaches its size: a surplus copy of one of the file's
// earlier distinct lines with the kind's share, otherwise a new distinct line.
void FillToSize(std::vector<std::uint64_t>& lines, std::size_t& bytes, std::size_t target,
                std::size_t distinctStart, const KindInfo& info, std::uint64_t& nextLine,
                Random& r) {
  while (bytes < target) {
    std::uint64_t k;
    if (lines.size() > distinctStart &&
        r.below(100) < static_cast<std::uint64_t>(info.repeatPercent)) {
      k = lines[r.below(lines.size())];
    } else {
      k = nextLine++;
    }
    lines.push_back(k);
    bytes += LineSize(info.kind, k);
  }
}

void Shuffle(std::vector<std::uint64_t>& lines, Random& r) {
  for (std::size_t i = lines.size(); i > 1; --i) std::swap(lines[i - 1], lines[r.below(i)]);
}

// Writes the lines in random order as given, or in rising or falling byte order.
bool WriteLines(const char* path, const std::vector<std::uint64_t>& lines, Kind kind, Order order) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  std::string chunk;
  bool ok = true;
  const auto put = [&](std::string_view line) {
    chunk.append(line);
    chunk.append("\r\n");
    if (chunk.size() >= (1 << 20)) {
      ok = ok && std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
      chunk.clear();
    }
  };
  if (order == Order::kRandom) {
    std::string line;
    for (std::uint64_t k : lines) {
      line.clear();
      AppendLine(line, kind, k);
      put(line);
    }
  } else {
    std::string text;
    std::vector<std::size_t> starts;
    for (std::uint64_t k : lines) {
      starts.push_back(text.size());
      AppendLine(text, kind, k);
    }
    starts.push_back(text.size());
    std::vector<std::string_view> views;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
      views.emplace_back(text.data() + starts[i], starts[i + 1] - starts[i]);
    }
    // string_view compares as memcmp does: bytes as unsigned values, a prefix first.
    std::sort(views.begin(), views.end());
    if (order == Order::kFalling) std::reverse(views.begin(), views.end());
    for (std::string_view line : views) put(line);
  }
  ok = ok && std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
  return std::fclose(file) == 0 && ok;
}

std::size_t ParseSize(const char* text) {
  char* end = nullptr;
  double value = std::strtod(text, &end);
  if (*end == 'K' || *end == 'k') value *= 1e3;
  if (*end == 'M' || *end == 'm') value *= 1e6;
  if (*end == 'G' || *end == 'g') value *= 1e9;
  return static_cast<std::size_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: generate_pair KIND[-sorted|-reversed] SIZE FIRST SECOND\n");
    return 2;
  }
  std::string_view name = argv[1];
  Order order = Order::kRandom;
  for (const auto& [suffix, value] : {std::pair{std::string_view{"-sorted"}, Order::kRising},
                                      std::pair{std::string_view{"-reversed"}, Order::kFalling}}) {
    if (name.ends_with(suffix)) {
      name.remove_suffix(suffix.size());
      order = value;
    }
  }
  const KindInfo* info = nullptr;
  for (const KindInfo& candidate : kKinds) {
    if (candidate.name == name) info = &candidate;
  }
  const std::size_t size = ParseSize(argv[2]);
  gHugeLineSize = size;
  if (info == nullptr || size == 0) {
    std::fprintf(stderr, "generate_pair: unknown kind or size\n");
    return 2;
  }
  Random r{kSeed ^ size ^ static_cast<std::uint64_t>(info->kind)};
  std::uint64_t nextLine = 0;

  std::vector<std::uint64_t> first;
  std::size_t firstBytes = 0;
  FillToSize(first, firstBytes, size, 0, *info, nextLine, r);

  // The shared part: the first input's distinct lines that a hash of their number selects.
  std::vector<std::uint64_t> second;
  std::size_t secondBytes = 0;
  for (std::uint64_t k = 0; k < nextLine; ++k) {
    if (Mix(k ^ 0x5eed) % 100 < kSharedPercent) {
      second.push_back(k);
      secondBytes += LineSize(info->kind, k);
    }
  }
  FillToSize(second, secondBytes, static_cast<std::size_t>(size * kSecondShare), second.size(),
             *info, nextLine, r);

  Shuffle(first, r);
  Shuffle(second, r);
  if (!WriteLines(argv[3], first, info->kind, order) ||
      !WriteLines(argv[4], second, info->kind, order)) {
    std::perror("generate_pair");
    return 1;
  }
  return 0;
}
