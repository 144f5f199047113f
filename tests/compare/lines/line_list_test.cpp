#include "compare/lines/line_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/worker_pool.h"
#include "compare/sort/sort_lines.h"
#include "support/line_model.h"
#include "support/loaded_list.h"

namespace {

using Lines = std::vector<std::string>;

Lines SplitLines(std::string_view text) { return LinesOf(SplitList(text)); }

int Sign(int value) { return (value > 0) - (value < 0); }

TEST(SplitLineList, EachLineEndEndsOneLine) {
  struct SplitCase {
    std::string_view text;
    Lines lines;
  };
  using namespace std::string_view_literals;
  static const SplitCase kCases[] = {
      {""sv, Lines{}},
      {"a\r\nb\r\n"sv, Lines{"a", "b"}},
      {"a\r\nb"sv, Lines{"a", "b"}},
      {"a\nb"sv, Lines{"a", "b"}},
      {"a\rb"sv, Lines{"a", "b"}},
      {"a\n\nb"sv, Lines{"a", "", "b"}},
      {"a\n\rb"sv, Lines{"a", "", "b"}},
      {"a\r\r\nb"sv, Lines{"a", "", "b"}},
      {"\r\n"sv, Lines{""}},
      {"\n\n"sv, Lines{"", ""}},
      {"\r\r"sv, Lines{"", ""}},
      {"a"sv, Lines{"a"}},
      {"a\r\n\r\n"sv, Lines{"a", ""}},
      {"a\0b\r\nc"sv, Lines{"a"}},
      {"\0a\r\n"sv, Lines{}},
      {"a\r\0\nb"sv, Lines{"a"}},
      {"a\t \r\n"sv, Lines{"a\t "}},
      {" a \x81\x40\xFF\x7F\n"sv, Lines{" a \x81\x40\xFF\x7F"}},
      // A UTF-16 text of ASCII letters ends at its first NUL byte.
      {"\xFF\xFE"
       "a\0b\0"sv,
       Lines{"\xFF\xFE"
             "a"}},
  };
  for (const SplitCase& c : kCases) {
    EXPECT_EQ(SplitLines(c.text), c.lines)
        << "text " << testing::PrintToString(std::string(c.text));
  }
}

// The split counts the lines before it makes their entries, and looks for the NUL that ends the
// text in the same pass: with a NUL far into a long text, in the middle of the counter's batches
// or at their edges, the lines and their number are those before the NUL.
TEST(SplitLineList, CountsTheLinesBeforeTheFirstNul) {
  std::string text;
  for (int i = 0; text.size() < 9000; ++i) text += std::string(i % 23, 'a' + i % 26) + "\r\n";
  for (const std::size_t nul :
       {std::size_t{1}, std::size_t{4079}, std::size_t{4080}, std::size_t{4081}, std::size_t{4097},
        std::size_t{8161}, std::size_t{8999}, text.size()}) {
    for (const bool crBefore : {false, true}) {
      std::string cut = text;
      if (nul < cut.size()) cut[nul] = '\0';
      if (crBefore) cut[nul - 1] = '\r';
      const Lines expected = SplitLines(std::string_view(cut).substr(0, nul));
      const LineList list = SplitList(cut);
      EXPECT_EQ(LinesOf(list), expected) << "NUL at " << nul << (crBefore ? " after a CR" : "");
      // Allocated once, for exactly the lines that the count found.
      EXPECT_EQ(list.entries.capacity(), expected.size()) << "NUL at " << nul;
    }
  }
}

// Line ends and NUL bytes at every position within and across eight-byte words of the text.
TEST(SplitLineList, LineEndsAtEveryPosition) {
  struct EndCase {
    std::string_view end;
    std::size_t emptyLines;  // the empty lines that the end makes after the first line
  };
  static const EndCase kEnds[] = {{"\r", 0},   {"\n", 0},   {"\r\n", 0},   {"\n\r", 1},
                                  {"\r\r", 1}, {"\n\n", 1}, {"\r\r\n", 1}, {"\r\n\r\n", 1}};
  // Long heads put the line end on both sides of the scanner's 16- and 64-byte blocks.
  for (std::size_t before = 0; before < 140; ++before) {
    for (const EndCase& e : kEnds) {
      for (std::size_t after = 0; after < 12; ++after) {
        const std::string head(before, 'x');
        const std::string tail(after, 'y');
        Lines lines{head};
        lines.insert(lines.end(), e.emptyLines, "");
        if (!tail.empty()) lines.push_back(tail);
        const std::string text = head + std::string(e.end) + tail;
        EXPECT_EQ(SplitLines(text), lines) << testing::PrintToString(text);
        const std::string cut = head + '\0' + std::string(e.end) + tail;
        EXPECT_EQ(SplitLines(cut), head.empty() ? Lines{} : Lines{head})
            << testing::PrintToString(cut);
      }
    }
  }
}

// With more than one thread the split cuts a text into chunks at line ends, one task each. The
// texts put at the chunks' nominal edges every kind of line end, a CR LF across an edge, a NUL
// before, at and after one, and lines longer than a chunk: at 1, 2 and 8 threads the lines, their
// number and the long lines' count are those of the byte-by-byte model.
TEST(SplitLineList, SameLinesAtEveryThreadCount) {
  constexpr std::size_t kPieces = 4;
  constexpr std::size_t kSize = kPieces * kSplitPiece + kSplitPiece / 3;
  std::mt19937 random(14);
  static const std::string_view kEnds[] = {"\n", "\r", "\r\n", "\n\r", "\r\r\n"};
  std::string mixed;
  while (mixed.size() < kSize) {
    mixed += std::string(random() % 40, static_cast<char>('a' + random() % 26));
    mixed += kEnds[random() % std::size(kEnds)];
  }
  mixed.resize(kSize);
  // What stands around each nominal edge: the bytes placed to end just at it, and to begin there.
  struct Edge {
    const char* name;
    std::string_view before;
    std::string_view after;
  };
  static const Edge kEdges[] = {
      {"CR LF across", "x\r", "\nx"},  {"CR before", "x\r", "x"},
      {"LF before", "x\n", "x"},       {"CR LF after", "x", "\r\nx"},
      {"CR LF before", "\r\n", "x"},   {"CR CR LF across", "\r\r", "\n"},
      {"CR then LF CR", "\r", "\n\r"},
  };
  struct TextCase {
    std::string name;
    std::string text;
  };
  std::vector<TextCase> cases;
  for (const Edge& edge : kEdges) {
    std::string text = mixed;
    for (std::size_t at = kSplitPiece; at < kSize; at += kSplitPiece) {
      text.replace(at - edge.before.size(), edge.before.size(), edge.before);
      text.replace(at, edge.after.size(), edge.after);
    }
    cases.push_back({edge.name, text});
  }
  // NULs: inside the second chunk, just at an edge, after a CR just before one, at the end.
  for (const std::size_t nul :
       {kSplitPiece + kSplitPiece / 2, 2 * kSplitPiece, 3 * kSplitPiece - 1, kSize - 1}) {
    std::string text = cases[0].text;
    text[nul] = '\0';
    text[nul - 1] = nul == 3 * kSplitPiece - 1 ? '\r' : text[nul - 1];
    cases.push_back({"NUL at " + std::to_string(nul), text});
  }
  // A line longer than a chunk, over two edges, and a text with no line end at all.
  std::string longLine = mixed;
  std::fill(longLine.begin() + kSplitPiece / 2, longLine.begin() + 3 * kSplitPiece + 7, 'L');
  cases.push_back({"line over two edges", longLine});
  cases.push_back({"no line end", std::string(kSize, 'L')});
  cases.push_back({"only LFs", std::string(kSize, '\n')});

  for (const TextCase& c : cases) {
    const std::vector<std::string_view> model = ModelLines(c.text);
    const auto longLines = static_cast<std::size_t>(
        std::count_if(model.begin(), model.end(),
                      [](std::string_view line) { return line.size() > kInlineLimit; }));
    for (const std::size_t threads : {std::size_t{1}, std::size_t{2}, std::size_t{8}}) {
      const WorkersRunning workers(threads);
      const LineList list = SplitList(c.text);
      ASSERT_EQ(list.count(), model.size()) << c.name << ", " << threads << " threads";
      std::size_t differing = 0;
      while (differing < model.size() && list.line(differing) == model[differing]) ++differing;
      EXPECT_EQ(differing, model.size()) << "first wrong line; " << c.name << ", " << threads;
      EXPECT_EQ(list.entries.capacity(), model.size()) << c.name;
      EXPECT_EQ(list.longLineCount, longLines) << c.name << ", " << threads << " threads";
    }
  }
}

TEST(CompareLines, BytesAreUnsignedAndAPrefixSortsFirst) {
  struct OrderCase {
    std::string_view lower;
    std::string_view higher;
  };
  static const OrderCase kCases[] = {
      {"", "a"},
      {"", "\x01"},
      {"a", "b"},
      {"B", "a"},
      {"a", "ab"},
      {"ab", "b"},
      {"abc", "abd"},
      {"abd", "abda"},
      {"\x7F", "\x80"},
      {"z", "\x82\xA0"},
      {"\x01", "\xFF"},
      {"a\x7F", "a\x80"},
      {"\x81\x40", "\x81\x41"},
      {"a\t", "a b"},  // never trimmed or folded: TAB 0x09 against blank 0x20
  };
  for (const OrderCase& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.lower)) + " < " +
                 testing::PrintToString(std::string(c.higher)));
    EXPECT_EQ(Sign(CompareLines(c.lower, c.higher)), -1);
    EXPECT_EQ(Sign(CompareLines(c.higher, c.lower)), 1);
  }
}

TEST(CompareLines, ZeroOnlyForEqualBytesAndLength) {
  static const std::string_view kLines[] = {"", "a", "ab", "\x80", "a b"};
  for (std::string_view line : kLines) {
    const std::string copy(line);  // other storage, same bytes
    EXPECT_EQ(CompareLines(line, copy), 0) << testing::PrintToString(copy);
  }
  // A shorter view of the same storage is a different line.
  const std::string_view whole = "abc";
  EXPECT_LT(CompareLines(whole.substr(0, 2), whole), 0);
}

// A piece of an input on its way to a run takes no more lines than its memory allows: the split
// stops after a chunk, and the lines it keeps, with the bytes they take, are a head of the whole
// split's, so that the rest can start the next piece.
TEST(SplitLinePrefix, KeepsAHeadOfTheLinesWithinTheLimit) {
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) {
    text += "line " + std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
  }
  const Lines all = SplitLines(text);
  for (const std::size_t limit : {std::size_t{1}, std::size_t{5000}, std::size_t{20000},
                                  all.size() - 1, all.size(), all.size() + 1}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    LineList list;
    list.text = std::make_unique<char[]>(text.size() + 16);
    std::memcpy(list.text.get(), text.data(), text.size());
    const std::size_t used = SplitLinePrefix(list, text.size(), limit);
    const Lines kept = LinesOf(list);
    ASSERT_GT(kept.size(), 0u);
    EXPECT_LE(kept.size(), std::max<std::size_t>(limit, 4096 + 1)) << "more than a chunk over";
    EXPECT_EQ(kept, Lines(all.begin(), all.begin() + static_cast<long>(kept.size())));
    EXPECT_EQ(list.textSize, used);
    // The rest of the text holds exactly the lines that were not kept.
    const Lines rest = SplitLines(std::string_view(text).substr(used));
    EXPECT_EQ(kept.size() + rest.size(), all.size());
    if (limit >= all.size()) {
      EXPECT_EQ(used, text.size());
    }
  }
}

}  // namespace
