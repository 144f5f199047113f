#include "report/write_summary.h"

#include <string>

#include "base/console.h"
#include "base/file_names.h"
#include "compare/result_files.h"
#include "platform/platform.h"
#include "report/summary_format.h"

namespace {

// The time stamp and size are those the input had when it was read, so that nothing settled at
// the start of the run can fail once its results are complete.
void WriteInput(std::string_view argument, const InputSide& side, std::size_t width) {
  PrintPassed(platform::FullPath(argument));
  PrintFixed(kLineEnd);
  PrintFixed(TimeStampText(side.lastWrite));
  PrintFixed(" ");
  // The separator comes in the stream's own encoding already: the field goes out unconverted.
  PrintPassed(SizeField(side.fileSize, platform::ThousandsSeparator()));
  const std::uint64_t lineCount = LineCount(side);

  PrintFixed(" (input=");
  PrintFixed(RightAligned(std::to_string(lineCount), width));
  PrintFixed(")");
  PrintFixed(kLineEnd);
}

void WriteCount(std::string_view label, std::int64_t count, std::size_t width,
                std::string_view fileName) {
  PrintFixed(label);
  PrintFixed(RightAligned(std::to_string(count), width));
  PrintFixed(" (");
  PrintPassed(fileName);
  PrintFixed(")");
  PrintFixed(kLineEnd);
}

}  // namespace

void WriteSummary(std::string_view firstArgument, std::string_view secondArgument,
                  const ComparisonRun& run) {
  const std::uint64_t firstLines = LineCount(run.first);
  const std::uint64_t secondLines = LineCount(run.second);
  const std::size_t width = CountWidth(firstLines, secondLines);

  WriteInput(firstArgument, run.first, width);
  WriteInput(secondArgument, run.second, width);
  PrintFixed(kLineEnd);
  for (const std::size_t row : kSummaryOrder) {
    const ResultFile& file = kResultFiles[row];
    WriteCount(file.summaryLabel, run.results[row].count, width,
               ResultFileName(file, firstArgument, secondArgument));
  }
}
