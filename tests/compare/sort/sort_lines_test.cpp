#include "compare/sort/sort_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/worker_pool.h"
#include "compare/sort/sort_keys.h"
#include "support/loaded_list.h"
#include "support/shown_bytes.h"

namespace {

using Lines = std::vector<std::string>;

// The sort must give the same lines at every thread count; 8 threads hand buckets to tasks that
// run beside one another, 2 threads as well, but with fewer at a time.
constexpr std::size_t kThreadCounts[] = {1, 2, 8};

Lines SortedByStdSort(std::string_view text) {
  Lines lines = LinesOf(SplitList(text));
  std::sort(lines.begin(), lines.end(),
            [](std::string_view a, std::string_view b) { return CompareLines(a, b) < 0; });
  return lines;
}

// The first line where the two differ, shown as bytes, or nothing when they are equal: whole
// lists of many thousand lines would bury the difference.
std::string FirstDifference(const Lines& actual, const Lines& expected) {
  if (actual.size() != expected.size()) {
    return std::to_string(actual.size()) + " lines, expected " + std::to_string(expected.size());
  }
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] != expected[i]) {
      return "line " + std::to_string(i) + ": \"" + ShownBytes(actual[i]) + "\", expected \"" +
             ShownBytes(expected[i]) + "\"";
    }
  }
  return "";
}

// The first line of a sorted list whose mark says otherwise than the lines do, or nothing: a line
// is marked exactly where it is the same as the one before.
std::string FirstWrongMark(const LineList& list) {
  for (std::size_t i = 0; i < list.count(); ++i) {
    const bool repeat = i > 0 && list.line(i) == list.line(i - 1);
    if (IsMarkedRepeat(list, i) != repeat) {
      return "line " + std::to_string(i) + " \"" + ShownBytes(list.line(i)) + "\" is " +
             (repeat ? "not marked as a repeat" : "marked as a repeat");
    }
  }
  return "";
}

// Sorts the lines of text with the program's sort at each thread count, and checks them against
// std::sort with CompareLines, the marks of their repeats and, where given, the most keys that
// the sort may read from the text for each line.
void ExpectSortedAtEveryThreadCount(std::string_view text, const std::string& what,
                                    std::size_t mostKeysLoadedPerLine = 0) {
  const Lines expected = SortedByStdSort(text);
  for (const std::size_t threads : kThreadCounts) {
    const WorkersRunning workers(threads);
    LineList list = SplitList(text);
    SortScratch scratch;
    PrepareRepeatMarks(list);
    const std::size_t loadedBefore = SortKeysLoaded();
    SortLineList(list, scratch);
    const std::size_t loaded = SortKeysLoaded() - loadedBefore;
    EXPECT_EQ(FirstDifference(LinesOf(list), expected), "") << what << ", threads " << threads;
    EXPECT_EQ(FirstWrongMark(list), "") << what << ", threads " << threads;
    if (mostKeysLoadedPerLine != 0) {
      EXPECT_LE(loaded, mostKeysLoadedPerLine * list.count()) << what << ", threads " << threads;
    }
  }
}

// A line of size bytes drawn from alphabet (any bytes but CR, LF and NUL).
std::string RandomLine(std::mt19937& random, std::size_t size, std::string_view alphabet) {
  std::string line;
  for (std::size_t i = 0; i < size; ++i) line += alphabet[random() % alphabet.size()];
  return line;
}

TEST(SortLineList, RisesInCompareLinesOrder) {
  struct SortCase {
    Lines input;
    Lines sorted;
  };
  static const SortCase kCases[] = {
      {{"b", "B", "a", "ab", "", "a"}, {"", "B", "a", "a", "ab", "b"}},
      {{"\x82\xA0", "z", "\x81", "Z", "\x81"}, {"Z", "z", "\x81", "\x81", "\x82\xA0"}},
      {{"only"}, {"only"}},
      {{}, {}},
  };
  for (const SortCase& c : kCases) {
    EXPECT_EQ(SortedByTheProgram(c.input), c.sorted) << "input " << testing::PrintToString(c.input);
  }
}

// A list sorted in place ends with the lines of the text in CompareLines order, whether its lines
// all stand in their entries (the text then serves as the sort's scratch) or some are longer, and
// whether or not all of them begin alike (the keys then say nothing for the first bytes; a head
// of 8 bytes or more sends them down to the next 8). The largest lists hand buckets to tasks.
TEST(SortLineList, GivesTheLinesOfTheTextInOrder) {
  struct PrefixCase {
    std::string_view prefix;
    std::size_t shortest;  // with the prefix's length, a line may be the prefix alone
  };
  static const PrefixCase kPrefixes[] = {{"", 11}, {"2025-06-14T", 11}, {"2025-06-14T", 12}};
  std::mt19937 random(7);
  for (const auto& [prefix, shortest] : kPrefixes) {
    for (const std::size_t longest : {std::size_t{15}, std::size_t{40}}) {
      for (const std::size_t count :
           {std::size_t{1}, std::size_t{70}, std::size_t{5000}, std::size_t{100000}}) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
          const std::size_t size = shortest + random() % (longest - shortest + 1);
          text += prefix;
          text += RandomLine(random, size - prefix.size(), "0123");
          text += "\r\n";
        }
        ExpectSortedAtEveryThreadCount(text, "prefix " + std::string(prefix) + ", longest " +
                                                 std::to_string(longest) + ", count " +
                                                 std::to_string(count));
      }
    }
  }
}

// A range of hundreds of thousands of lines that share their first 16 bytes or more (one folder
// at the head of every path) has its keys loaded in pieces by every thread. Only a few lines, in
// one part of the list, differ from the rest in the first byte after the shared head: each
// piece's bits in which its keys differ must reach the range's.
TEST(SortLineList, LoadsTheKeysOfALargeRangeFarDownInPieces) {
  std::mt19937 random(16);
  std::string text;
  for (std::size_t i = 0; i < 300000; ++i) {
    text += "/usr/share/doc/pkg/";
    text += i % 20000 == 7 && i > 200000 ? '1' : '0';
    text += RandomLine(random, 4 + random() % 20, "0123");
    text += "\n";
  }
  ExpectSortedAtEveryThreadCount(text, "a shared head of 19 bytes");
}

// Large buckets of many different next bytes are distributed two bytes at a time: 3 first bytes
// give buckets of some 100,000 lines, which the scratch of half the list holds, and of which no
// pair of bytes holds half. Among them lines that end after one byte, and empty ones. With more
// threads, the first pass over the list (an odd number of lines, one more than its scratch of
// half holds twice) is shared among them.
TEST(SortLineList, DistributesLargeBucketsTwoBytesAtATime) {
  std::string alphabet;
  for (int byte = 1; byte < 256; ++byte) {
    if (byte != '\r' && byte != '\n') alphabet += static_cast<char>(byte);
  }
  std::mt19937 random(14);
  for (const std::size_t longest : {std::size_t{15}, std::size_t{30}}) {
    std::string text;
    for (std::size_t i = 0; i < 300001; ++i) {
      if (random() % 1000 != 0) {
        text +=
            "\x01"
            "a\xF0"[random() % 3];
        text += RandomLine(random, random() % longest, alphabet);
      }
      text += "\n";
    }
    ExpectSortedAtEveryThreadCount(text, "longest " + std::to_string(longest));
  }
}

// Many copies of one long line are found equal once, instead of being read again at every 8
// bytes down to their end (17 times for a line of 130 bytes); copies that differ from it only
// in their length or their last byte still sort apart.
TEST(SortLineList, FindsCopiesOfALongLineEqualAtOnce) {
  const std::string line(130, 'q');
  struct CopiesCase {
    const char* name;
    std::vector<std::pair<std::string, std::size_t>> copies;  // a line, and how many times
    std::size_t mostKeysLoaded;                               // per line of the list
  };
  const CopiesCase kCases[] = {
      {"one line", {{line, 40000}}, 1},
      {"beside short lines", {{line, 40000}, {"a", 300}, {"r", 300}, {"qq", 10}}, 1},
      {"and one byte longer", {{line, 20000}, {line + "q", 20000}}, 17},
      {"and one last byte other", {{line, 20000}, {line.substr(0, 129) + "p", 20000}}, 17},
  };
  std::mt19937 random(130);
  for (const CopiesCase& c : kCases) {
    Lines lines;
    for (const auto& [copy, times] : c.copies) lines.insert(lines.end(), times, copy);
    std::shuffle(lines.begin(), lines.end(), random);
    std::string text;
    for (const std::string& copy : lines) text += copy + "\n";
    ExpectSortedAtEveryThreadCount(text, c.name, c.mostKeysLoaded);
  }
}

// Long lines alike but for their tails are read down to where they part once, not again at every
// 8 bytes of their shared prefix: a few keys a line however long the prefix. The prefix of 20,000
// bytes is followed by tails that part at once, after a few bytes, or far on (a second shared
// stretch), end there (one line the start of another), or are the same (repeats); lists of a few
// such lines end in a comparison, larger ones in radix passes.
TEST(SortLineList, ReadsALongSharedPrefixOnce) {
  std::mt19937 random(37);
  const std::string prefix = RandomLine(random, 20000, "abc");
  const std::string far = RandomLine(random, 3000, "xy");
  const std::string tails[] = {"", "a", "b", "ab", "ba", "aab", far, far + "a", far + "b", "zz"};
  for (const std::size_t count : {std::size_t{2}, std::size_t{50}, std::size_t{2000}}) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
      text += prefix + tails[random() % std::size(tails)] + RandomLine(random, random() % 3, "pq");
      text += "\n";
    }
    ExpectSortedAtEveryThreadCount(text, "count " + std::to_string(count), 4);
  }
}

// Small ranges end in a comparison of their keys; lines that the keys leave tied are ordered by
// the rest of their bytes. Here most of them are: groups of a few dozen lines share a head, then
// 8 to 40 bytes more, and differ after, or not at all (repeats), or one is the start of another;
// some are short enough to stand in their entries. Each group is small enough for a comparison
// at once (one group) or after the radix passes have taken it apart (many).
TEST(SortLineList, OrdersLinesThatTheirKeysLeaveTied) {
  std::mt19937 random(21);
  const std::string_view tails[] = {"", "a", "b", "ab", "ba", "a", "", "zz", "\xFF", "b"};
  for (const std::size_t groups : {std::size_t{1}, std::size_t{3000}}) {
    std::string text;
    for (std::size_t g = 0; g < groups; ++g) {
      const std::string head = RandomLine(random, 8, "abcdefgh");
      const std::string shared = RandomLine(random, random() % 33, "xy") + "-";
      for (std::size_t i = 0; i < 40; ++i) {
        // From 8 bytes on the lines cross the length that stands in an entry.
        std::string line = head + shared.substr(0, 1 + random() % shared.size());
        line += tails[random() % std::size(tails)];
        text += line + "\n";
      }
    }
    ExpectSortedAtEveryThreadCount(text, "groups " + std::to_string(groups));
  }
}

// A key is loaded as a whole word and cut where its line ends. A line that stands in its entry
// holds its length in the entry's last byte, which must not pass for a byte of the line: a line
// of 15 bytes sorts before the same bytes and one more, even where that byte is below its length.
// The last key of a last line without a line end runs past the text into its buffer's slack, and
// no further (the sanitizer build watches the end of the buffer). Each text holds more lines that
// share a head than a comparison sort takes, so that their keys are loaded.
TEST(SortLineList, CutsEveryKeyWhereItsLineEnds) {
  struct CutCase {
    const char* name;
    std::string head;  // of every line
    std::vector<std::string> tails;
    std::string last;  // the text's last line, without a line end
  };
  const CutCase kCases[] = {
      {"lines of 8 to 16 bytes",
       "12345678",
       {"abcdefg", "abcdefg\x01", "abcdef", "abcdef\x01", "a", "a\x01", "", "\x0F", "\x0F\x01"},
       "abcdefg\x01\x01"},
      {"a last line of 2 bytes past 16",
       "0123456789abcdef",
       {"a", "ab", "\x01", "abcdefgh", ""},
       "ab"},
  };
  std::mt19937 random(16);
  for (const CutCase& c : kCases) {
    Lines lines;
    for (const std::string& tail : c.tails) lines.insert(lines.end(), 30, c.head + tail);
    std::shuffle(lines.begin(), lines.end(), random);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    text += c.head + c.last;
    ExpectSortedAtEveryThreadCount(text, c.name);
  }
}

}  // namespace
