// Random input pairs through the real program, checked against a model of the comparison built
// from counted lines: a repeat count per distinct line decides every result file.
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/comparison_model.h"
#include "support/program_test.h"

namespace {

class RandomTexts {
 public:
  explicit RandomTexts(unsigned seed) : random_(seed) {}

  // A handful of lines shared by both inputs of a pair, so that they meet in the merge.
  std::vector<std::string> LinePool(bool withLongLine) {
    std::vector<std::string> pool;
    const int count = 1 + Below(10);
    for (int i = 0; i < count; ++i) pool.push_back(Line(Below(6)));
    if (withLongLine) {
      // Longer than a result file's 64 KiB buffer; the variant differs only in its last byte.
      const std::string line = Line(65536 + Below(8192));
      pool.push_back(line);
      pool.push_back(line.substr(0, line.size() - 1) + "~");
    }
    return pool;
  }

  std::string Text(const std::vector<std::string>& pool) {
    static const char* const kLineEnds[] = {"\r\n", "\n", "\r"};
    const int lines = Below(5) == 0 ? Below(2) : Below(40);
    std::string text;
    for (int i = 0; i < lines; ++i) {
      text += pool[Below(static_cast<int>(pool.size()))];
      if (i + 1 < lines || Below(2) == 0) text += kLineEnds[Below(3)];
    }
    if (Below(8) == 0) {
      text.insert(Below(static_cast<int>(text.size()) + 1), std::string("\0ignored\r\n", 10));
    }
    return text;
  }

 private:
  int Below(int bound) { return static_cast<int>(random_() % static_cast<unsigned>(bound)); }

  // Any bytes but CR, LF and NUL: blanks, control bytes, bytes above 0x7F, letters in both cases.
  std::string Line(int length) {
    static const std::string kBytes = "aAbBz \t\x01\x7F\x80\x82\xA0\xFE\xFF";
    std::string line;
    for (int i = 0; i < length; ++i) line += kBytes[Below(static_cast<int>(kBytes.size()))];
    return line;
  }

  std::mt19937 random_;
};

using RandomComparison = ProgramTest;

TEST_F(RandomComparison, MatchesTheModel) {
  RandomTexts texts(20240607);
  for (int pair = 0; pair < 40; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    const std::vector<std::string> pool = texts.LinePool(pair % 8 == 5);
    const std::string first = texts.Text(pool);
    const std::string second = texts.Text(pool);
    Write("a.txt", first);
    Write("b.txt", second);
    const FolderContent expected = ModelFolder("a.txt", first, "b.txt", second);
    const std::string out = ZeroLinesLineOf("a.txt", first) + ZeroLinesLineOf("b.txt", second);
    ExpectRun(Run({"a.txt", "b.txt"}), 0, out + Summary("a.txt", "b.txt", expected), "");
    ExpectFolder(expected);
    if (HasFailure()) break;  // one pair in detail says more than forty
  }
}

// Inputs of many lines, which the program sorts and merges with all its threads, in pieces:
// values from a wide set with repeats, shared in part, empty lines and lines above 0x7F.
std::string ManyLines(unsigned seed, int lines) {
  std::mt19937 random(seed);
  static const char* const kLineEnds[] = {"\r\n", "\n", "\r"};
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const unsigned value = random() % 120000;
    if (value % 97 == 0) {
      text += "";
    } else if (value % 13 == 0) {
      text += "\x82\xA0" + std::to_string(value);
    } else {
      text += "2024-06-07 12:00:00 entry " + std::to_string(value);
    }
    text += kLineEnds[random() % 3];
  }
  return text;
}

TEST_F(RandomComparison, ManyLinesMatchTheModel) {
  const std::string first = ManyLines(11, 150000);
  const std::string second = ManyLines(12, 120000);
  Write("a.txt", first);
  Write("b.txt", second);
  const FolderContent expected = ModelFolder("a.txt", first, "b.txt", second);
  ExpectRun(Run({"a.txt", "b.txt"}), 0, Summary("a.txt", "b.txt", expected), "");
  ExpectFolder(expected);
}

}  // namespace
