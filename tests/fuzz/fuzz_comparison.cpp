// The whole comparison of two fuzzed inputs, real files included, against a model that counts
// the lines of each input in a std::map.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

#include "compare/load_sorted_lines.h"
#include "compare/merge_sides.h"
#include "platform/platform.h"

namespace {

std::string gFolder;

std::map<std::string, int> CountLines(std::string_view text) {
  std::map<std::string, int> counts;
  std::size_t p = 0;
  const std::size_t end = std::min(text.find('\0'), text.size());
  while (p < end) {
    std::string line;
    while (p < end && text[p] != '\r' && text[p] != '\n') line += text[p++];
    ++counts[line];
    if (p < end && text[p] == '\r') ++p;
    if (p < end && text[p] == '\n') ++p;
  }
  return counts;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void ExpectFile(const std::string& name, const std::string& expected) {
  if (ReadFile(gFolder + "/" + name) != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/linemate-fuzz-XXXXXX";
  gFolder = mkdtemp(pattern);
  platform::StartUp();
  // The empty-input lines would drown the fuzzer's own output.
  const int quiet = open("/dev/null", O_WRONLY);
  dup2(quiet, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t split = (data[0] | data[1] << 8) % (size - 1);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string_view firstText = bytes.substr(0, split);
  const std::string_view secondText = bytes.substr(split);
  WriteFile(gFolder + "/a.txt", firstText);
  WriteFile(gFolder + "/b.txt", secondText);

  ComparisonRun run;
  SortScratch scratch;
  LoadSortedLines(run.first, gFolder + "/a.txt", scratch);
  LoadSortedLines(run.second, gFolder + "/b.txt", scratch);
  MergeSides(run, gFolder + "/a.txt", gFolder + "/b.txt");

  const std::map<std::string, int> first = CountLines(firstText);
  const std::map<std::string, int> second = CountLines(secondText);
  std::string firstDuplicates, firstDifferences, secondDuplicates, secondDifferences, same;
  for (const auto& [line, count] : first) {
    for (int i = 1; i < count; ++i) firstDuplicates += line + "\r\n";
    (second.count(line) ? same : firstDifferences) += line + "\r\n";
  }
  for (const auto& [line, count] : second) {
    for (int i = 1; i < count; ++i) secondDuplicates += line + "\r\n";
    if (!first.count(line)) secondDifferences += line + "\r\n";
  }
  ExpectFile("a.duplicate.txt", firstDuplicates);
  ExpectFile("a.difference.txt", firstDifferences);
  ExpectFile("b.duplicate.txt", secondDuplicates);
  ExpectFile("b.difference.txt", secondDifferences);
  ExpectFile("a.samevalue.txt", same);
  return 0;
}
