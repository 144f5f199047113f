#include "compare/lines/line_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/worker_pool.h"
#include "compare/lines/line_list.h"
#include "compare/sort/sort_lines.h"
#include "support/line_model.h"
#include "support/loaded_list.h"

namespace {

constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;
constexpr std::size_t kMark = kLongLengthMark;

// Entries made directly: nothing reads the text of a line whose length the entry holds, so
// offsets beyond 4 GiB need no text of that size. The offset, the length and the line's head
// each keep their own bits, up to the largest of each.
TEST(LineEntry, HoldsOffsetsAndLengthsAtTheEdgesOfTheirFields) {
  struct EntryCase {
    std::uint64_t offset;
    std::size_t size;
  };
  static const EntryCase kCases[] = {
      {0, kInlineLimit + 1},
      {k4GiB - 1, kInlineLimit + 1},
      {k4GiB, 255},
      {k4GiB + 1, std::size_t{1} << 16},
      {k4GiB + 1, kMark - 1},
      {5 * k4GiB + 3, kMark},
      {kLargestText - kMark - 1, kMark + 1},
      {kLargestText - kInlineLimit - 1, kInlineLimit + 1},
      {0, kLargestText},  // one line that is the whole text
  };
  const char head[] = "\xFF\x01headXY";
  for (const EntryCase& c : kCases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset) + ", size " + std::to_string(c.size));
    const LineEntry entry = MakeEntry(head, c.size, c.offset, false);
    EXPECT_FALSE(IsInline(entry));
    EXPECT_EQ(std::string_view(entry.bytes, 8), std::string_view(head, 8));
    EXPECT_EQ(LongLineOffset(entry), c.offset);
    EXPECT_EQ(HeldLineLength(entry), std::min(c.size, kMark));
    if (c.size < kMark) {
      EXPECT_EQ(LongLineLength(entry, nullptr), c.size);
    }
  }
}

std::string Long(std::size_t size, char byte) { return std::string(size, byte); }

std::string Joined(std::initializer_list<std::string_view> pieces) {
  std::string joined;
  for (const std::string_view piece : pieces) joined += piece;
  return joined;
}

// Shows lines by their sizes and first bytes: lines of megabytes cannot be printed.
std::string Shapes(const std::vector<std::string>& lines) {
  std::string shown;
  for (const std::string& line : lines) {
    shown += std::to_string(line.size());
    if (!line.empty()) shown += std::string(" ") + line[0];
    shown += "; ";
  }
  return shown;
}

// Lines at and beyond the length field's limit, in real texts, split and sorted: each line end
// (CR, LF, CR LF, the NUL that ends the text, the text's end) ends them where the model says.
// The buffer's byte past the text is not a NUL before the split, which must put one there.
TEST(LineEntry, LinesBeyondTheLengthFieldEndWhereTheTextSays) {
  struct TextCase {
    const char* name;
    std::string text;
  };
  using namespace std::string_view_literals;
  const TextCase kCases[] = {
      {"each line end", Joined({Long(kMark - 1, 'a'), "\r", Long(kMark, 'b'), "\n",
                                Long(kMark + 1, 'c'), "\r\n", Long(kMark + 9, 'd'), "\nshort\n"})},
      {"ended by a NUL", Joined({"short\r\n", Long(kMark + 1, 'e'), "\0after\n"sv})},
      {"last line without a line end", Joined({"short\n", Long(kMark + 2, 'f')})},
      {"only one line, of the mark", Long(kMark, 'g')},
      {"alike beyond the mark", Joined({Long(kMark + 5, 'h'), "\n", Long(kMark + 4, 'h'), "\r",
                                        Long(kMark + 4, 'h'), "g\n", Long(kMark, 'h')})},
  };
  for (const TextCase& c : kCases) {
    std::vector<std::string> expected;
    for (const std::string_view line : ModelLines(c.text)) expected.emplace_back(line);
    for (const std::size_t threads : {std::size_t{1}, std::size_t{8}}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      const WorkersRunning workers(threads);
      LineList list;
      list.text = std::make_unique<char[]>(c.text.size() + kTextSlack);
      std::memcpy(list.text.get(), c.text.data(), c.text.size());
      list.text[c.text.size()] = 'x';
      SplitLineList(list, c.text.size());
      const std::vector<std::string> lines = LinesOf(list);
      EXPECT_TRUE(lines == expected) << Shapes(lines) << "expected " << Shapes(expected);
      // Up to 8 bytes from a position, as the sort reads its keys, on both sides of the mark.
      for (std::size_t i = 0; i < list.count() && i < expected.size(); ++i) {
        const std::size_t size = expected[i].size();
        if (size < kMark) continue;
        for (const std::size_t from : {kMark - 4, kMark - 1, kMark, kMark + 1, size - 3, size}) {
          if (from > size) continue;
          EXPECT_EQ(EntryLineWord(list.entries[i], from, list.text.get()),
                    std::string_view(expected[i]).substr(from, 8))
              << "line " << i << " from " << from;
        }
      }
      SortScratch scratch;
      SortLineList(list, scratch);
      std::vector<std::string> sorted = expected;
      std::sort(sorted.begin(), sorted.end());
      const std::vector<std::string> sortedLines = LinesOf(list);
      EXPECT_TRUE(sortedLines == sorted) << Shapes(sortedLines) << "expected " << Shapes(sorted);
    }
  }
}

}  // namespace
