// Random input pairs through the real program, checked against a model of the comparison built
// from counted lines: a repeat count per distinct line decides every result file.
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected_texts.h"
#include "support/program_test.h"

namespace {

// The lines of a text: it ends at its first NUL; CR, LF and CR LF each end a line.
std::vector<std::string> ModelLines(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::vector<std::string> lines;
  std::size_t p = 0;
  while (p < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", p);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(p));
      break;
    }
    lines.emplace_back(text.substr(p, end - p));
    p = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
  }
  return lines;
}

// std::string orders its bytes as unsigned values, as the program orders lines.
std::map<std::string, int> CountLines(std::string_view text) {
  std::map<std::string, int> counts;
  for (const std::string& line : ModelLines(text)) ++counts[line];
  return counts;
}

struct ModelResults {
  std::string duplicates[2], differences[2], sameValues;
};

ModelResults ModelComparison(std::string_view first, std::string_view second) {
  const std::map<std::string, int> counts[2] = {CountLines(first), CountLines(second)};
  ModelResults results;
  for (int side = 0; side < 2; ++side) {
    for (const auto& [line, count] : counts[side]) {
      for (int copy = 1; copy < count; ++copy) results.duplicates[side] += line + "\r\n";
      if (!counts[1 - side].contains(line)) {
        results.differences[side] += line + "\r\n";
      } else if (side == 0) {
        results.sameValues += line + "\r\n";
      }
    }
  }
  return results;
}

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

std::string ZeroLinesLine(const std::string& argument) {
  return "\"" + argument + "\"" + kZeroLines + "\r\n";
}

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
    const ModelResults model = ModelComparison(first, second);
    std::string out;
    if (ModelLines(first).empty()) out += ZeroLinesLine("a.txt");
    if (ModelLines(second).empty()) out += ZeroLinesLine("b.txt");

    const FolderContent expected = {{"a.txt", first},
                                    {"b.txt", second},
                                    {"a.duplicate.txt", model.duplicates[0]},
                                    {"a.difference.txt", model.differences[0]},
                                    {"b.duplicate.txt", model.duplicates[1]},
                                    {"b.difference.txt", model.differences[1]},
                                    {"a.samevalue.txt", model.sameValues}};
    ExpectRun(Run({"a.txt", "b.txt"}), 0, out + Summary("a.txt", "b.txt", expected), "");
    ExpectFolder(expected);
    if (HasFailure()) break;  // one pair in detail says more than forty
  }
}

}  // namespace
