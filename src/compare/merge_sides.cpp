#include "compare/merge_sides.h"

#include <array>
#include <string>

#include "base/progress.h"
#include "base/worker_pool.h"
#include "compare/classify_lines.h"
#include "compare/line_cursor.h"
#include "compare/merge_ranges.h"
#include "compare/result_files.h"

namespace {

// The input lines between two reports to the progress line.
constexpr std::uint64_t kProgressLines = 65536;

// Lines straight into the result files, in the order of the merge.
struct WritersOut {
  ComparisonRun& run;
  std::uint64_t unreportedLines = 0;

  void put(std::size_t row, const LineEntry& entry, std::string_view line) {
    WriteEntryLine(kResultFiles[row].writer(run), entry, line);
    ++kResultFiles[row].count(run);
    // A shared value stands for a line of each input.
    unreportedLines += row == kSameValues ? 2 : 1;
    if (unreportedLines >= kProgressLines) {
      AddProgress(MergedInputBytes(run, unreportedLines));
      unreportedLines = 0;
    }
  }
};

// Each result file's writer is held and only then emptied; see MergeSides.
void OpenResultFiles(ComparisonRun& run, std::string_view firstArgument,
                     std::string_view secondArgument) {
  std::array<std::string, kResultFiles.size()> names;
  for (std::size_t i = 0; i < kResultFiles.size(); ++i) {
    names[i] = ResultFileName(kResultFiles[i], firstArgument, secondArgument);
    kResultFiles[i].writer(run).prepare();
  }
  // Nothing is emptied before all five are held: a run that cannot have one of them, because
  // another run still writes it, say, leaves every result file as it was.
  for (std::size_t i = 0; i < kResultFiles.size(); ++i) kResultFiles[i].writer(run).open(names[i]);
  const platform::FileIdentity inputs[] = {run.first.source, run.second.source};
  for (const ResultFile& file : kResultFiles) file.writer(run).refuseInput(inputs);
  for (const ResultFile& file : kResultFiles) file.writer(run).empty();
}

}  // namespace

void MergeSides(ComparisonRun& run, std::string_view firstArgument,
                std::string_view secondArgument) {
  OpenResultFiles(run, firstArgument, secondArgument);
  BeginProgress(ProgressPhase::kMerging, run.first.lines.textSize + run.second.lines.textSize);
  const std::vector<MergeRange> ranges =
      SplitIntoRanges(run.first.lines, run.second.lines, ThreadCount());
  if (ranges.size() > 1) {
    MergeRanges(run, ranges);
  } else {
    LineCursor first = CursorOver(run.first.lines, 0, run.first.lines.count());
    LineCursor second = CursorOver(run.second.lines, 0, run.second.lines.count());
    WritersOut out{run};
    ClassifyLines(first, second, out);
  }
  for (const ResultFile& file : kResultFiles) file.writer(run).close();
}

void AbandonWriters(ComparisonRun& run) {
  for (const ResultFile& file : kResultFiles) AbandonWriter(file.writer(run));
}
