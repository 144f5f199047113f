/*
 * Merges the newest runs into one of the next level once enough of them share a level.
 * CombineFullLevels tests the end of the list; CombineLast streams those runs through one cursor
 * into one appender, then puts the result in their place.
 */
#include "compare/runs/combine_runs.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "compare/runs/run_appender.h"
#include "compare/runs/run_cursor.h"

namespace {

// Merges the last count runs, every copy of every line kept, into one run that takes their place.
void CombineLast(SortedRuns& runs, std::size_t count, std::size_t bufferBytes) {
  const std::size_t first = runs.files.size() - count;
  RunFile combined;
  combined.level = runs.files[first].level + 1;
  combined.blockBytes = runs.files[first].blockBytes;
  CreateRunFile(combined);
  {
    // The cursor points into runs.files, so the list must stay unchanged until this scope ends.
    RunCursor cursor;
    const std::vector<RunStretch> sources =
        WholeRuns(std::span<const RunFile>(runs.files).subspan(first));
    OpenRunCursor(cursor, sources, bufferBytes);
    std::atomic<std::uint64_t> fileEnd{0};
    AppendBuffers buffers(combined.blockBytes, bufferBytes);
    RunAppender out{combined.file, fileEnd, buffers};
    for (AdvanceLine(cursor); !cursor.exhausted; AdvanceLine(cursor)) out.Append(cursor.current);
    out.Finish();
    JoinAppended(combined, out.done);
    combined.stored = fileEnd.load();
  }
  for (std::size_t i = first; i < runs.files.size(); ++i) {
    platform::CloseTemporaryFile(runs.files[i].file);
  }
  runs.files.resize(first);
  runs.files.push_back(std::move(combined));
}

}  // namespace

void CombineFullLevels(SortedRuns& runs, std::size_t bufferBytes) {
  // A merge can complete the level above: with 31 runs of level 1 before 32 of level 0, the second
  // pass merges 32 of level 1.
  while (runs.files.size() >= kRunsCombined) {
    const std::size_t first = runs.files.size() - kRunsCombined;
    const unsigned level = runs.files.back().level;
    for (std::size_t i = first; i < runs.files.size(); ++i) {
      if (runs.files[i].level != level) return;
    }
    CombineLast(runs, kRunsCombined, bufferBytes);
  }
}
