#include "report/write_summary.h"

#include <string>

#include "base/console.h"
#include "base/file_names.h"
#include "base/run_failure.h"
#include "compare/result_files.h"
#include "platform/platform.h"
#include "report/summary_format.h"

namespace {

void WriteInput(std::string_view argument, std::uint64_t lineCount, std::size_t width) {
  PrintPassed(platform::FullPath(argument));
  PrintFixed(kLineEnd);

  const auto entry = platform::FindFirstEntry(argument);
  if (!entry || !entry->isRegularFile || !entry->lastWrite) throw TimeStampFailure();
  PrintFixed(TimeStampText(*entry->lastWrite));

  // An entry the size search cannot find shows as 0 bytes; that is no failure.
  const std::uint64_t size = platform::FindFileSize(argument).value_or(0);
  PrintFixed(" ");
  // The separator comes in the stream's own encoding already: the field goes out unconverted.
  PrintPassed(SizeField(size, platform::ThousandsSeparator()));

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

  WriteInput(firstArgument, firstLines, width);
  WriteInput(secondArgument, secondLines, width);
  PrintFixed(kLineEnd);
  for (std::size_t line = 0; line < kResultFiles.size(); ++line) {
    for (const ResultFile& file : kResultFiles) {
      if (static_cast<std::size_t>(file.summaryLine) != line) continue;
      WriteCount(file.summaryLabel, CountOf(file, run), width,
                 ResultFileName(file, firstArgument, secondArgument));
    }
  }
}
