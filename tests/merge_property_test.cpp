// Random input pairs, merged by the program and by a plain model of the five result files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "compare/load_sorted_lines.h"
#include "compare/merge_sides.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

using test_files::MakeFreshFolder;
using test_files::Mismatch;
using test_files::Readable;

// The model: a line ends at CR, LF or CR LF, the text at its first NUL; counts by value.
std::map<std::string, int> CountLines(const std::string& bytes) {
  std::map<std::string, int> counts;
  const std::string text = bytes.substr(0, bytes.find('\0'));
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      ++counts[text.substr(start, i - start)];
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) ++counts[text.substr(start)];
  return counts;
}

struct ModelResults {
  std::string firstDuplicates, firstDifferences, sameValues, secondDuplicates, secondDifferences;
};

// std::string orders its bytes as unsigned values, a prefix first: the order of the result files.
ModelResults ModelMerge(const std::map<std::string, int>& first,
                        const std::map<std::string, int>& second) {
  ModelResults results;
  for (const auto& [line, count] : first) {
    for (int i = 1; i < count; ++i) results.firstDuplicates += line + "\r\n";
    (second.contains(line) ? results.sameValues : results.firstDifferences) += line + "\r\n";
  }
  for (const auto& [line, count] : second) {
    for (int i = 1; i < count; ++i) results.secondDuplicates += line + "\r\n";
    if (!first.contains(line)) results.secondDifferences += line + "\r\n";
  }
  return results;
}

// Inputs drawn from a few short lines, so that repeats and overlaps are common, with every kind of
// line end, empty lines, bytes above 0x7F, now and then a NUL and a line longer than 64 KiB.
class InputMaker {
 public:
  explicit InputMaker(std::uint32_t seed) : generator(seed) {
    for (int i = 0; i < 3; ++i) {
      longLines.push_back(std::string(kWriterBufferSize + 500 * i, static_cast<char>('p' + i)) +
                          "\x82\xA0");
    }
  }

  std::string Make() {
    static const char* const kShortLines[] = {
        "", "a", "b", "B", "ab", "abc", "a b", "a\t", " a", "z", "\x81\x40", "\x82\xA0", "\xFF",
        "\x7F", "\xB1\xB2", "a\xFF",
        // A common head longer than eight bytes, as dated log lines have.
        "2024-06-11 10:00", "2024-06-11 10:00 a", "2024-06-11 10:00 b", "2024-06-11 10:00 a\xFF"};
    static const char* const kLineEnds[] = {"\r\n", "\n", "\r"};
    std::string text;
    // Some inputs long enough that sorting them takes more than a few comparisons.
    const int lines = Pick(4) == 0 ? Pick(400) : Pick(30);
    for (int i = 0; i < lines; ++i) {
      if (Pick(200) == 0) {
        text += longLines[Pick(3)];
      } else {
        text += kShortLines[Pick(std::size(kShortLines))];
      }
      if (i + 1 < lines || Pick(2) == 0) text += kLineEnds[Pick(3)];
    }
    if (Pick(15) == 0) {
      // What follows a NUL byte is no text: it must not reach any result.
      text.insert(Pick(static_cast<int>(text.size()) + 1), std::string("\0zz\r\nq\n", 7));
    }
    return text;
  }

 private:
  int Pick(std::size_t n) {
    return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(generator);
  }

  std::mt19937 generator;
  std::vector<std::string> longLines;
};

class MergePropertyTest : public testing::Test {
 protected:
  void SetUp() override {
    home = fs::current_path();
    folder = MakeFreshFolder("linemate-model-");
    fs::current_path(folder);
  }

  void TearDown() override {
    fs::current_path(home);
    fs::remove_all(folder);
  }

  static void WriteFile(const char* name, const std::string& bytes) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << name;
  }

  static std::string ReadFile(const char* name) {
    std::ifstream file(name, std::ios::binary);
    EXPECT_TRUE(file.is_open()) << name << " was not created";
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return std::move(bytes).str();
  }

 private:
  fs::path home;
  fs::path folder;
};

std::int64_t LinesIn(const std::string& bytes) {
  return std::count(bytes.begin(), bytes.end(), '\r');
}

TEST_F(MergePropertyTest, AgreesWithAPlainModel) {
  InputMaker maker(20240611);
  for (int round = 0; round < 300; ++round) {
    const std::string first = maker.Make();
    const std::string second = maker.Make();
    WriteFile("a.txt", first);
    WriteFile("b.txt", second);
    ComparisonRun run;
    SortScratch scratch;
    LoadSortedLines(run.first, "a.txt", scratch);
    LoadSortedLines(run.second, "b.txt", scratch);
    MergeSides(run, "a.txt", "b.txt");

    const ModelResults model = ModelMerge(CountLines(first), CountLines(second));
    const struct {
      const char* name;
      const std::string& bytes;
      std::int64_t count;
    } files[] = {{"a.duplicate.txt", model.firstDuplicates, run.first.duplicateCount},
                 {"a.difference.txt", model.firstDifferences, run.first.differenceCount},
                 {"a.samevalue.txt", model.sameValues, run.sameValueCount},
                 {"b.duplicate.txt", model.secondDuplicates, run.second.duplicateCount},
                 {"b.difference.txt", model.secondDifferences, run.second.differenceCount}};
    bool agrees = true;
    for (const auto& file : files) {
      const std::string mismatch = Mismatch(ReadFile(file.name), file.bytes);
      EXPECT_TRUE(mismatch.empty()) << file.name << ": " << mismatch;
      const std::int64_t lines = LinesIn(file.bytes);
      EXPECT_EQ(file.count, lines) << file.name;
      agrees = agrees && mismatch.empty() && file.count == lines;
    }
    if (!agrees) {
      ADD_FAILURE() << "round " << round << "\n  first input:  " << Readable(first.substr(0, 400))
                    << "\n  second input: " << Readable(second.substr(0, 400));
      return;  // one failing pair says enough
    }
  }
}

}  // namespace
