/*
 * Merges sorted runs in temporary files into longer ones, which keeps the list of runs short. When
 * the newest kRunsCombined runs share a level, a cursor yields their lines in order and an
 * appender writes them through a buffer to a new run. That run then replaces them, one level
 * higher.
 */
#include "compare/combine_runs.h"

#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "compare/run_cursor.h"

namespace {

// Writes bytes to the end of the run through the buffer.
struct RunAppender {
  RunFile& run;
  std::size_t size;
  std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(size);
  std::size_t used = 0;

  void flush() {
    if (auto error = platform::WriteTemporaryPiece(run.file, run.size,
                                                   std::string_view(buffer.get(), used))) {
      RaiseTemporaryFailure(*error);
    }
    run.size += used;
    used = 0;
  }

  void append(std::string_view line) {
    // The extra 1 is the newline: with size 8, a line of 7 bytes just fills an empty buffer, while
    // one of 8 goes straight to the file and leaves only its newline to the buffer.
    if (size - used < line.size() + 1) {
      flush();
      if (line.size() + 1 > size) {
        used = 0;
        if (auto error = platform::WriteTemporaryPiece(run.file, run.size, line)) {
          RaiseTemporaryFailure(*error);
        }
        run.size += line.size();
      }
    }
    if (line.size() + 1 <= size) {
      std::memcpy(buffer.get() + used, line.data(), line.size());
      used += line.size();
    }
    buffer[used++] = '\n';
  }
};

// Merges the last count runs, every copy of every line kept, into one run that takes their place.
void CombineLast(SortedRuns& runs, std::size_t count, std::size_t bufferBytes) {
  const std::size_t first = runs.files.size() - count;
  RunFile combined;
  combined.level = runs.files[first].level + 1;
  CreateRunFile(combined);
  {
    RunCursor cursor;
    const std::vector<RunStretch> sources =
        WholeRuns(std::span<const RunFile>(runs.files).subspan(first));
    OpenRunCursor(cursor, sources, bufferBytes);
    RunAppender out{combined, bufferBytes};
    for (AdvanceLine(cursor); !cursor.exhausted; AdvanceLine(cursor)) out.append(cursor.current);
    out.flush();
  }
  // The sources are closed only after the combined run's last bytes are written and the cursor
  // reading them is gone.
  for (std::size_t i = first; i < runs.files.size(); ++i) {
    platform::CloseTemporaryFile(runs.files[i].file);
  }
  runs.files.resize(first);
  runs.files.push_back(combined);
}

}  // namespace

void CombineFullLevels(SortedRuns& runs, std::size_t bufferBytes) {
  // Repeats because the new run may complete a set at the next level.
  while (runs.files.size() >= kRunsCombined) {
    const std::size_t first = runs.files.size() - kRunsCombined;
    const unsigned level = runs.files.back().level;
    for (std::size_t i = first; i < runs.files.size(); ++i) {
      if (runs.files[i].level != level) return;
    }
    CombineLast(runs, kRunsCombined, bufferBytes);
  }
}
