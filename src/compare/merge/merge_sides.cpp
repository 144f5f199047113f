#include "compare/merge/merge_sides.h"

#include <array>
#include <memory>
#include <string>

#include "base/line_end.h"
#include "base/progress.h"
#include "base/worker_pool.h"
#include "compare/merge/classify_lines.h"
#include "compare/merge/line_cursor.h"
#include "compare/merge/merge_list_ranges.h"
#include "compare/merge/merge_run_ranges.h"
#include "compare/result_files.h"
#include "compare/runs/run_cursor.h"

namespace {

// The lines merged between two reports to the progress line.
constexpr std::uint64_t kProgressLines = std::uint64_t{1} << 14;

// The merge of lists that give one range only (few lines, or one line copied throughout) writes
// at least this many bytes before one walk a result file pays: below it, one walk writes them all.
constexpr std::uint64_t kWalkPerFileBytes = std::uint64_t{16} << 20;

// Every row, for WritersOut.
constexpr std::size_t kEveryRow = kResultFiles.size();

// Lines straight into the result files, in the order of the merge: into every file, or into the
// one of row only.
struct WritersOut {
  ComparisonRun& run;
  std::size_t only = kEveryRow;

  std::uint64_t unreportedLines = 0;

  void Put(std::size_t row, const LineCursor& cursor) {
    if (only != kEveryRow && row != only) return;
    WriteEntryLine(run.results[row].writer, CurrentEntry(cursor), cursor.current);
    ++run.results[row].count;
    CountMerged(row);
  }
  void Put(std::size_t row, const RunCursor& cursor) {
    if (only != kEveryRow && row != only) return;
    run.results[row].writer.WriteLine(cursor.current);
    ++run.results[row].count;
    CountMerged(row);
  }
  void PutCopies(std::size_t row, const LineCursor& cursor, std::size_t copies) {
    if (copies == 1) {
      Put(row, cursor);
      return;
    }
    if (only != kEveryRow && row != only) return;
    run.results[row].writer.WriteCopies(cursor.current, copies);
    run.results[row].count += static_cast<std::int64_t>(copies);
    CountMerged(row, copies);
  }
  void PutCopies(std::size_t row, const RunCursor& cursor, std::size_t copies) {
    for (; copies > 0; --copies) Put(row, cursor);
  }
  // A line of the same values stands for one line of each input.
  void CountMerged(std::size_t row, std::size_t lines = 1) {
    unreportedLines += row == kSameValues ? 2 * lines : lines;
    if (unreportedLines >= kProgressLines) {
      AddProgress(ProgressPhase::kMerging, unreportedLines);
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
    run.results[i].writer.Prepare();
  }
  // Nothing is emptied before all five are held: a run that cannot have one of them, because
  // another run still writes it, say, leaves every result file as it was.
  for (std::size_t i = 0; i < kResultFiles.size(); ++i) run.results[i].writer.Open(names[i]);
  const platform::FileIdentity inputs[] = {run.first.source, run.second.source};
  for (ResultOutput& result : run.results) result.writer.RefuseInput(inputs);
  // The five are emptied side by side, each emptying a failure of its file's creation.
  for (ResultOutput& result : run.results) result.writer.Empty();
  for (ResultOutput& result : run.results) result.writer.AwaitEmptied();
}

// Both inputs' runs merged into one rising sequence each, and the two classified in one walk.
// The cursors and their buffers are made before any result file is touched.
void MergeRuns(ComparisonRun& run, std::string_view firstArgument,
               std::string_view secondArgument) {
  const std::vector<RunStretch> firstRuns = WholeRuns(run.first.runs.files);
  const std::vector<RunStretch> secondRuns = WholeRuns(run.second.runs.files);
  RunCursor first;
  RunCursor second;
  OpenRunCursor(first, firstRuns, run.runMerge.readBuffer);
  OpenRunCursor(second, secondRuns, run.runMerge.readBuffer);
  OpenResultFiles(run, firstArgument, secondArgument);
  WritersOut out{run};
  ClassifyLines(first, second, out);
}

// The same with every thread, the ranges cut and their buffers made before any result file is
// touched.
void MergeRunsInRanges(ComparisonRun& run, std::string_view firstArgument,
                       std::string_view secondArgument) {
  const std::unique_ptr<RunRangeMerge> merge = PrepareRunRangeMerge(run);
  OpenResultFiles(run, firstArgument, secondArgument);
  MergeRunRanges(run, *merge);
}

// About what the five result files of a merge of lists hold together.
std::uint64_t ResultBytes(const ComparisonRun& run) {
  const LineList& first = run.first.lines;
  const LineList& second = run.second.lines;
  return first.textSize + second.textSize + kLineEnd.size() * (first.count() + second.count());
}

// With every thread, the ranges are cut and their buffers made before any result file is touched.
void MergeLists(ComparisonRun& run, std::string_view firstArgument,
                std::string_view secondArgument) {
  const std::vector<ListRange> ranges =
      CutListRanges(run.first.lines, run.second.lines, ThreadCount());
  const std::unique_ptr<RangeSchedule> schedule =
      ranges.size() > 1 ? ScheduleListRanges(ranges, run.first.lines, run.second.lines) : nullptr;
  OpenResultFiles(run, firstArgument, secondArgument);
  if (schedule) {
    MergeListRanges(run, ranges, *schedule);
    return;
  }
  const std::size_t shared = SharedByBothLists(run.first.lines, run.second.lines);
  const auto walk = [&run, shared](std::size_t only) {
    LineCursor first = CursorOver(run.first.lines, 0, run.first.lines.count(), shared);
    LineCursor second = CursorOver(run.second.lines, 0, run.second.lines.count(), shared);
    WritersOut out{run, only};
    ClassifyLines(first, second, out);
  };
  if (ThreadCount() == 1 || ResultBytes(run) < kWalkPerFileBytes) {
    walk(kEveryRow);
    return;
  }
  // One walk a result file, side by side, each writing its file's lines alone: the walks are
  // cheap beside the writing of lines of a MiB, or of millions of copies of one line, which one
  // walk would do for one file after another.
  TaskGroup walks;
  for (std::size_t row = 0; row < kResultFiles.size(); ++row) {
    RunTask(walks, [&walk, row] { walk(row); });
  }
  WaitFor(walks);
}

}  // namespace

void MergeSides(ComparisonRun& run, std::string_view firstArgument,
                std::string_view secondArgument) {
  BeginProgress(ProgressPhase::kMerging, LineCount(run.first) + LineCount(run.second));
  if (run.first.onDisk || run.second.onDisk) {
    if (MergesRunsInRanges(run)) {
      MergeRunsInRanges(run, firstArgument, secondArgument);
    } else {
      MergeRuns(run, firstArgument, secondArgument);
    }
    RemoveRuns(run.first.runs);
    RemoveRuns(run.second.runs);
  } else {
    MergeLists(run, firstArgument, secondArgument);
  }
  for (ResultOutput& result : run.results) result.writer.Close();
  FinishProgress(ProgressPhase::kMerging);
}

void AbandonWriters(ComparisonRun& run) {
  for (ResultOutput& result : run.results) AbandonWriter(result.writer);
}
