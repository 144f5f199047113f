#include "driver/run_program.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/exit_status.h"
#include "base/run_failure.h"
#include "base/worker_pool.h"
#include "compare/load/load_sorted_inputs.h"
#include "compare/merge/merge_sides.h"
#include "compare/plan/memory_plan.h"
#include "driver/banner.h"
#include "driver/failure_report.h"
#include "driver/file_arguments.h"
#include "driver/switch_scanner.h"
#include "platform/platform.h"
#include "report/write_summary.h"

namespace {

std::string_view ArgumentAt(const std::vector<std::string>& arguments, std::size_t number) {
  return number <= arguments.size() ? std::string_view(arguments[number - 1]) : std::string_view();
}

bool IsCompareMode(SwitchCode code, std::size_t argumentCount) {
  return code == SwitchCode::kNoSwitch || (code == SwitchCode::kBareHelpWord && argumentCount >= 2);
}

// The sorts' scratch is gone before the merge, which does not need it.
void LoadInputs(ComparisonRun& run, std::string_view firstArgument,
                std::string_view secondArgument) {
  SortScratch scratch;
  LoadSortedInputs(run, firstArgument, secondArgument, scratch);
}

// The threads chosen, fewer where a limit counts their stacks and leaves little room for them.
std::size_t PlanThreads() {
  const std::size_t chosen = ChooseThreadCount();
  const std::uint64_t stack = platform::ThreadStackCharge();
  return stack == 0 ? chosen : ThreadsWithinRoom(chosen, platform::UsableMemory(), stack);
}

int Compare(ComparisonRun& run, std::string_view firstArgument, std::string_view secondArgument) {
  if (const auto message = FileArgumentFault(firstArgument, secondArgument)) {
    PrintFixed(*message);
    PrintFixed(kLineEnd);
    return kExitBadArguments;
  }
  const WorkersRunning workers(PlanThreads());
  LoadInputs(run, firstArgument, secondArgument);
  MergeSides(run, firstArgument, secondArgument);
  WriteSummary(firstArgument, secondArgument, run);
  return kExitSuccess;
}

int EndWithFailure(ComparisonRun& run, const RunFailure& failure) {
  AbandonWriters(run);
  // When memory ran out, the loaded lists hold nearly all of it; the report needs a little.
  run.first.lines = LineList{};
  run.second.lines = LineList{};
  ReportFailure(failure);
  return kExitFailure;
}

// The run in progress, for the one failure that cannot be thrown.
ComparisonRun* gRun = nullptr;

// Where memory is so short that not even the exception for it can be made, the C++ runtime ends
// the program through here, with no exception active. That is still the memory failure, and it
// takes the failure path; anything else goes on to the runtime's own abort.
[[noreturn]] void EndWithoutException() {
  if (std::current_exception() == nullptr && gRun != nullptr) {
    std::_Exit(EndWithFailure(*gRun, MemoryFailure()));
  }
  std::abort();
}

}  // namespace

int RunProgram(int argc, char** argv) {
  ComparisonRun run;  // outside the try, so that the failure path can still reach open writers
  gRun = &run;
  std::set_terminate(EndWithoutException);
  try {
    const std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
    const SwitchCode code = ScanSwitches(arguments);
    if (!IsCompareMode(code, arguments.size())) {
      ShowBanner(code);
      return kExitSuccess;
    }
    return Compare(run, ArgumentAt(arguments, 1), ArgumentAt(arguments, 2));
  } catch (const RunFailure& failure) {
    return EndWithFailure(run, failure);
  } catch (const std::bad_alloc&) {
    return EndWithFailure(run, MemoryFailure());
  }
}
