#include "compare/merge_sides.h"

#include <array>
#include <string>

#include "base/progress.h"
#include "base/worker_pool.h"
#include "compare/classify_lines.h"
#include "compare/line_cursor.h"
#include "compare/merge_ranges.h"
#include "compare/merge_run_ranges.h"
#include "compare/result_files.h"
#include "compare/run_cursor.h"

namespace {

// The bytes written between two reports to the progress line.
constexpr std::uint64_t kProgressBytes = std::uint64_t{1} << 20;

// Lines straight into the result files, in the order of the merge.
struct WritersOut {
  ComparisonRun& run;

  std::uint64_t unreportedBytes = 0;

  void put(std::size_t row, const LineCursor& cursor) {
    WriteEntryLine(kResultFiles[row].writer(run), CurrentEntry(cursor), cursor.current);
    ++kResultFiles[row].count(run);
    unreportedBytes += cursor.current.size() + 2;
    if (unreportedBytes >= kProgressBytes) {
      AddProgress(unreportedBytes);
      unreportedBytes = 0;
    }
  }
  void put(std::size_t row, const RunCursor& cursor) {
    kResultFiles[row].writer(run).writeLine(cursor.current);
    ++kResultFiles[row].count(run);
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

// Both inputs' runs merged into one rising sequence each, and the two classified in one walk.
// The cursors and their buffers are made before any result file is touched.
void MergeRuns(ComparisonRun& run, std::string_view firstArgument,
               std::string_view secondArgument) {
  const std::vector<RunStretch> firstRuns = WholeRuns(run.first.runs.files);
  const std::vector<RunStretch> secondRuns = WholeRuns(run.second.runs.files);
  RunCursor first;
  RunCursor second;
  OpenRunCursor(first, firstRuns, run.first.runs.readBuffer);
  OpenRunCursor(second, secondRuns, run.second.runs.readBuffer);
  OpenResultFiles(run, firstArgument, secondArgument);
  BeginProgress(ProgressPhase::kMerging, run.first.runs.size() + run.second.runs.size());
  WritersOut out{run};
  ClassifyLines(first, second, out);
}

// The same with every thread, the ranges cut before any result file is touched.
void MergeRunsInRanges(ComparisonRun& run, std::string_view firstArgument,
                       std::string_view secondArgument) {
  const RunRanges ranges = CutRunRanges(run, run.first.runs.mergeMemory);
  OpenResultFiles(run, firstArgument, secondArgument);
  BeginProgress(ProgressPhase::kMerging, run.first.runs.size() + run.second.runs.size());
  MergeRunRanges(run, ranges);
}

// The bytes written stand for the bytes of the inputs merged, as the shared lines go out once.
void MergeLists(ComparisonRun& run) {
  BeginProgress(ProgressPhase::kMerging, run.first.lines.textSize + run.second.lines.textSize);
  const std::vector<MergeRange> ranges =
      SplitIntoRanges(run.first.lines, run.second.lines, ThreadCount());
  if (ranges.size() > 1) {
    MergeRanges(run, ranges);
    return;
  }
  LineCursor first = CursorOver(run.first.lines, 0, run.first.lines.count());
  LineCursor second = CursorOver(run.second.lines, 0, run.second.lines.count());
  WritersOut out{run};
  ClassifyLines(first, second, out);
}

}  // namespace

void MergeSides(ComparisonRun& run, std::string_view firstArgument,
                std::string_view secondArgument) {
  if (run.first.onDisk || run.second.onDisk) {
    if (MergesRunsInRanges(run.first.runs.mergeMemory)) {
      MergeRunsInRanges(run, firstArgument, secondArgument);
    } else {
      MergeRuns(run, firstArgument, secondArgument);
    }
    RemoveRuns(run.first.runs);
    RemoveRuns(run.second.runs);
  } else {
    OpenResultFiles(run, firstArgument, secondArgument);
    MergeLists(run);
  }
  for (const ResultFile& file : kResultFiles) file.writer(run).close();
}

void AbandonWriters(ComparisonRun& run) {
  for (const ResultFile& file : kResultFiles) AbandonWriter(file.writer(run));
}
