#include "compare/load/load_sorted_inputs.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/console.h"
#include "base/memory_budget.h"
#include "base/progress.h"
#include "base/run_failure.h"
#include "base/texts.h"
#include "base/worker_pool.h"
#include "compare/lines/line_entry.h"
#include "compare/load/load_plan.h"
#include "compare/load/sort_into_runs.h"
#include "compare/plan/memory_plan.h"
#include "compare/read/read_input_text.h"
#include "compare/runs/run_file.h"

namespace {

// Reads and splits one input.
void LoadLines(InputSide& side, std::string_view name) {
  InputText text = ReadInputText(name);
  side.source = text.identity;
  side.lastWrite = text.lastWrite;
  side.fileSize = text.fileSize;
  side.lines.text = std::move(text.bytes);
  SplitLineList(side.lines, text.size);
}

// An input without lines prints its line; true for such an input.
bool ReportEmptyInput(InputSide& side, std::string_view name) {
  if (LineCount(side) != 0) return false;
  PrintFixed("\"");
  PrintPassed(name);
  PrintFixed("\"");
  PrintFixed(kZeroLinesText);
  PrintFixed(kLineEnd);
  return true;
}

// Both inputs whole in memory. With other threads, the first input is sorted while the second
// is read, and the second beside it where the plan holds a scratch for each; with one, each
// after the reading, so that the reading and the sorting each show on the progress line once,
// one after the other.
void LoadInMemory(InputSide& first, std::string_view firstName, std::uint64_t firstSize,
                  InputSide& second, std::string_view secondName, std::uint64_t secondSize,
                  bool sideBySide, SortScratch& scratch) {
  // Each byte counts as it is read, and again as it is split into lines.
  BeginProgress(ProgressPhase::kReading, 2 * (firstSize + secondSize));
  LoadLines(first, firstName);
  TaskGroup firstSort;
  const bool sortFirst = !ReportEmptyInput(first, firstName);
  const bool sortFirstNow = sortFirst && ThreadCount() > 1;
  if (sortFirst) {
    // Memory running out for the scratch is met here, before the second input is opened.
    PrepareSortScratch(first.lines, scratch);
    PrepareRepeatMarks(first.lines);
    if (sortFirstNow)
      RunTask(firstSort, [&first, &scratch] { SortLineList(first.lines, scratch); });
  }
  // Made here, so that it is gone with the sorts; empty unless the sorts run side by side.
  SortScratch secondScratch;
  bool secondSorted = false;
  // The first sort's failure comes first; the task must end before its list may go, too.
  WorkThenWaitFor(firstSort, [&] {
    LoadLines(second, secondName);
    FinishProgress(ProgressPhase::kReading);
    BeginProgress(ProgressPhase::kSorting, LineCount(first) + LineCount(second));
    if (sortFirst && !sortFirstNow) SortLineList(first.lines, scratch);
    // An input without lines is reported once the first sort has ended, as without the second
    // scratch.
    if (sortFirstNow && sideBySide && LineCount(second) != 0) {
      PrepareRepeatMarks(second.lines);
      SortLineList(second.lines, secondScratch);
      secondSorted = true;
    }
  });
  if (!secondSorted && !ReportEmptyInput(second, secondName)) {
    PrepareRepeatMarks(second.lines);
    SortLineList(second.lines, scratch);
  }
  FinishProgress(ProgressPhase::kSorting);
}

// Each input in pieces, sorted into runs; the runs are read back through buffers that share the
// memory of the plan.
void LoadIntoRuns(ComparisonRun& run, std::string_view firstName, std::uint64_t firstSize,
                  std::string_view secondName, std::uint64_t secondSize, const LoadPlan& plan,
                  SortScratch& scratch) {
  InputSide& first = run.first;
  InputSide& second = run.second;
  // Each byte counts as it is read, and again as its lines go into a run.
  BeginProgress(ProgressPhase::kWritingRuns, 2 * (firstSize + secondSize));
  SortIntoRuns(first, firstName, plan.pieces[0], scratch);
  ReportEmptyInput(first, firstName);
  SortIntoRuns(second, secondName, plan.pieces[1], scratch);
  ReportEmptyInput(second, secondName);
  FinishProgress(ProgressPhase::kWritingRuns);
  run.runMerge.memory = plan.mergeMemory;
  run.runMerge.readBuffer =
      RunReadBuffer(plan.mergeMemory, first.runs.files.size() + second.runs.files.size());
}

}  // namespace

void LoadSortedInputs(ComparisonRun& run, std::string_view firstName, std::string_view secondName,
                      SortScratch& scratch) {
  const std::uint64_t firstSize = platform::FindFileSize(firstName).value_or(0);
  const std::uint64_t secondSize = platform::FindFileSize(secondName).value_or(0);
  const LoadPlan plan = PlanLoad(firstName, firstSize, secondName, secondSize, MemoryBudget());
  if (plan.inMemory) {
    LoadInMemory(run.first, firstName, firstSize, run.second, secondName, secondSize,
                 plan.sortsSideBySide, scratch);
  } else {
    LoadIntoRuns(run, firstName, firstSize, secondName, secondSize, plan, scratch);
  }
}
