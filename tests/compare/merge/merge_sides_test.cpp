#include "compare/merge/merge_sides.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/worker_pool.h"
#include "compare/load/load_sorted_inputs.h"
#include "support/expect_same_bytes.h"
#include "support/fresh_folder_test.h"
#include "support/line_model.h"

namespace {

using namespace std::string_view_literals;

// The lines of one result file, as the bytes it must hold.
struct ExpectedFile {
  std::string name;
  std::string_view bytes;
};

class MergeSidesTest : public FreshFolderTest {
 protected:
  // Loads a.txt and b.txt into the run and merges them, as the driver does.
  static void Compare(ComparisonRun& run, std::string_view first, std::string_view second) {
    WriteFile("a.txt", first);
    WriteFile("b.txt", second);
    SortScratch scratch;
    LoadSortedInputs(run, "a.txt", "b.txt", scratch);
    MergeSides(run, "a.txt", "b.txt");
  }

  // The five result files, their counts, and for each side duplicates + differences + same
  // values = its lines.
  static void ExpectResults(const ComparisonRun& run, std::string_view firstDuplicates,
                            std::string_view firstDifferences, std::string_view sameValues,
                            std::string_view secondDuplicates, std::string_view secondDifferences) {
    const ExpectedFile files[] = {{"a.duplicate.txt", firstDuplicates},
                                  {"a.difference.txt", firstDifferences},
                                  {"a.samevalue.txt", sameValues},
                                  {"b.duplicate.txt", secondDuplicates},
                                  {"b.difference.txt", secondDifferences}};
    for (const ExpectedFile& file : files) {
      ExpectSameBytes(ReadFile(file.name), file.bytes, file.name);
    }
    const auto count = [&run](std::size_t row) { return run.results[row].count; };
    EXPECT_EQ(count(kFirstDuplicates), ResultLineCount(firstDuplicates));
    EXPECT_EQ(count(kFirstDifferences), ResultLineCount(firstDifferences));
    EXPECT_EQ(count(kSameValues), ResultLineCount(sameValues));
    EXPECT_EQ(count(kSecondDuplicates), ResultLineCount(secondDuplicates));
    EXPECT_EQ(count(kSecondDifferences), ResultLineCount(secondDifferences));
    EXPECT_EQ(count(kFirstDuplicates) + count(kFirstDifferences) + count(kSameValues),
              static_cast<std::int64_t>(run.first.lines.count()));
    EXPECT_EQ(count(kSecondDuplicates) + count(kSecondDifferences) + count(kSameValues),
              static_cast<std::int64_t>(run.second.lines.count()));
  }

  // Compares first and second with each thread count and checks the results against the model.
  static void ExpectModelAtThreadCounts(std::string_view first, std::string_view second) {
    const ModelResults model = ModelComparison(first, second);
    for (const std::size_t threads : {1, 4}) {
      SCOPED_TRACE(threads);
      const WorkersRunning workers(threads);
      ComparisonRun run;
      Compare(run, first, second);
      ExpectResults(run, model.duplicates[0], model.differences[0], model.sameValues,
                    model.duplicates[1], model.differences[1]);
    }
  }
};

struct MergeCase {
  const char* name;
  std::string_view first;
  std::string_view second;
  std::string_view firstDuplicates;
  std::string_view firstDifferences;
  std::string_view sameValues;
  std::string_view secondDuplicates;
  std::string_view secondDifferences;
};

// Inputs are file bytes; results are the bytes of the five files.
const MergeCase kMergeCases[] = {
    {"basic merge", "b\r\na\r\nc\r\na\r\n", "c\r\nd\r\na\r\n",  //
     "a\r\n", "b\r\n", "a\r\nc\r\n", "", "d\r\n"},
    {"repeats on both sides", "k\r\nk\r\nk\r\nm\r\n", "k\r\nk\r\nn\r\n",  //
     "k\r\nk\r\n", "m\r\n", "k\r\n", "k\r\n", "n\r\n"},
    {"byte order", "ab\r\na\r\nB\r\n", "a\r\nabc\r\n",  //
     "", "B\r\nab\r\n", "a\r\n", "", "abc\r\n"},
    {"bytes above 0x7F", "\x82\xA0x\r\nz\r\n", "z\r\n",  //
     "", "\x82\xA0x\r\n", "z\r\n", "", ""},
    {"first input empty", "", "q\r\nq\r\np\r\n",  //
     "", "", "", "q\r\n", "p\r\nq\r\n"},
    {"second input empty", "q\r\nq\r\np\r\n", "",  //
     "q\r\n", "p\r\nq\r\n", "", "", ""},
    {"both inputs empty", "", "", "", "", "", "", ""},
    {"only NUL bytes", "\0a\r\n"sv, "\0"sv, "", "", "", "", ""},
    {"first empty line is a line of its own", "\r\n\r\nx\r\n", "\r\ny\r\n",  //
     "\r\n", "x\r\n", "\r\n", "", "y\r\n"},
    {"empty line on one side only", "\n\n\n", "a\n",  //
     "\r\n\r\n", "\r\n", "", "", "a\r\n"},
    {"LF and CR line ends give CR LF", "b\na\n", "a\rc\r\rc",  //
     "", "b\r\n", "a\r\n", "c\r\n", "\r\nc\r\n"},
    {"text ends at NUL", "a\nb\0c\n"sv, "c\n", "", "a\r\nb\r\n", "", "", "c\r\n"},
    {"blanks and tabs are kept", " a\r\na \r\na\t\r\n", "a \r\n",  //
     "", " a\r\na\t\r\n", "a \r\n", "", ""},
};

TEST_F(MergeSidesTest, WorkedCases) {
  for (const MergeCase& c : kMergeCases) {
    SCOPED_TRACE(c.name);
    ComparisonRun run;
    Compare(run, c.first, c.second);
    ExpectResults(run, c.firstDuplicates, c.firstDifferences, c.sameValues, c.secondDuplicates,
                  c.secondDifferences);
  }
}

TEST_F(MergeSidesTest, ExistingResultFilesHoldOnlyThisRunsLines) {
  const std::string stale(200, 's');
  for (const char* name : {"a.duplicate.txt", "a.difference.txt", "a.samevalue.txt",
                           "b.duplicate.txt", "b.difference.txt"}) {
    WriteFile(name, stale);
  }
  ComparisonRun run;
  Compare(run, "b\r\na\r\nc\r\na\r\n", "c\r\nd\r\na\r\n");
  ExpectResults(run, "a\r\n", "b\r\n", "a\r\nc\r\n", "", "d\r\n");
}

// Lines longer than the writer's buffer leave it in several pieces and must arrive whole.
TEST_F(MergeSidesTest, LinesLongerThanTheWriterBuffer) {
  const std::string x(kWriterBufferSize + 1000, 'x');
  const std::string y = std::string(kWriterBufferSize - 1, 'y') + "\x82\xA0";
  ComparisonRun run;
  Compare(run, x + "\n" + y + "\n" + x + "\n", y + "\r\nz");
  ExpectResults(run, x + "\r\n", x + "\r\n", y + "\r\n", "", "z\r\n");
}

// Lines longer than an entry's length field holds are measured in the text: copies of one are
// repeats, and lines that share all its bytes but differ in length or in their last byte are
// not.
TEST_F(MergeSidesTest, LinesLongerThanTheLengthField) {
  const std::string h(kLongLengthMark, 'h');
  const std::string first = h + "\n" + h + "hhhh\n" + h + "hhhh\r\n" + h + "hhhhh\n";
  const std::string second = h + "hhhg\r" + h + "hhhhh\n" + h;
  const ModelResults model = ModelComparison(first, second);
  ComparisonRun run;
  Compare(run, first, second);
  ExpectResults(run, model.duplicates[0], model.differences[0], model.sameValues,
                model.duplicates[1], model.differences[1]);
}

// Many copies of one line go out as a buffer filled with copies, written again and again: the
// copies come out whole and as many as there are, a count that fills no whole buffer included,
// after the lines already in the buffer and before those that follow.
TEST_F(MergeSidesTest, ManyCopiesOfOneLine) {
  const std::string line(98, 'c');  // 100 bytes with its line end: 655 to a buffer
  std::string first = "a\na\nb\n";
  std::string second = "b\n";
  for (int i = 0; i < 20001; ++i) first += line + "\n";
  for (int i = 0; i < 10500; ++i) second += line + "\r\n";
  first += "d\nd\n";
  second += "e\n";
  ExpectModelAtThreadCounts(first, second);
}

// Few lines that write 16 MiB or more give one range, walked once for each result file side by
// side: lines of a MiB alike but for their tails, with copies, in one input or in both.
TEST_F(MergeSidesTest, FewLongLinesWalkedForEachFile) {
  const std::string shared(1 << 20, 'p');
  const auto line = [&shared](int tail) { return shared + std::to_string(100 + tail) + "\n"; };
  std::string first;
  std::string second;
  for (const int tail : {9, 2, 5, 0, 2, 7, 5, 2, 11, 4}) first += line(tail);
  for (const int tail : {4, 12, 7, 7, 3, 9, 14, 12, 0}) second += line(tail);
  ExpectModelAtThreadCounts(first, second);
}

}  // namespace
