#include "compare/run_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/run_failure.h"
#include "base/worker_pool.h"

namespace {

// Lines are formatted and written in stretches of this many, each by one task; their bytes are
// counted first, so that every stretch knows where in the file it goes.
constexpr std::size_t kStretchLines = std::size_t{1} << 16;
// Each task formats into a buffer of this size and writes it whole.
constexpr std::size_t kStretchBuffer = std::size_t{1} << 20;

std::uint64_t CountStretchBytes(const LineList& list, std::size_t begin, std::size_t end) {
  std::uint64_t bytes = 0;
  for (std::size_t i = begin; i < end; ++i) bytes += list.line(i).size() + 1;
  return bytes;
}

// Writes lines [begin, end) of the list from the offset on.
void WriteStretch(const LineList& list, std::size_t begin, std::size_t end, const RunFile& run,
                  std::uint64_t offset, char* buffer) {
  RunAppender out{run, offset, buffer, kStretchBuffer};
  for (std::size_t i = begin; i < end; ++i) out.append(list.line(i));
  out.flush();
}

}  // namespace

void RunAppender::flush() {
  if (auto error =
          platform::WriteTemporaryPiece(run.file, offset, std::string_view(buffer, used))) {
    RaiseTemporaryFailure(*error);
  }
  offset += used;
  used = 0;
}

void RunAppender::append(std::string_view line) {
  if (size - used < line.size() + 1) {
    flush();
    if (line.size() + 1 > size) {
      if (auto error = platform::WriteTemporaryPiece(run.file, offset, line)) {
        RaiseTemporaryFailure(*error);
      }
      offset += line.size();
      buffer[used++] = '\n';
      return;
    }
  }
  std::memcpy(buffer + used, line.data(), line.size());
  used += line.size();
  buffer[used++] = '\n';
}

SortedRuns::~SortedRuns() {
  for (RunFile& run : files) platform::CloseTemporaryFile(run.file);
}

std::uint64_t SortedRuns::size() const {
  std::uint64_t bytes = 0;
  for (const RunFile& run : files) bytes += run.size;
  return bytes;
}

void RaiseTemporaryFailure(const platform::SystemError& error) {
  throw TextFileFailure(FailurePoint::kTemporaryFile, error);
}

void RemoveRuns(SortedRuns& runs) {
  ForEachPiece(runs.files.size(), 1, [&runs](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) platform::CloseTemporaryFile(runs.files[i].file);
  });
  runs.files.clear();
}

void CreateRunFile(RunFile& run) {
  if (auto error = platform::CreateTemporaryFile(run.file)) RaiseTemporaryFailure(*error);
}

void WriteRun(const LineList& sorted, SortedRuns& runs) {
  RunFile& run = runs.files.emplace_back();
  CreateRunFile(run);
  const std::size_t count = sorted.count();
  const std::size_t stretches = (count + kStretchLines - 1) / kStretchLines;
  std::vector<std::uint64_t> offsets(stretches + 1, 0);
  ForEachPiece(stretches, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t s = begin; s < end; ++s) {
      offsets[s + 1] =
          CountStretchBytes(sorted, s * kStretchLines, std::min(count, (s + 1) * kStretchLines));
    }
  });
  for (std::size_t s = 0; s < stretches; ++s) offsets[s + 1] += offsets[s];
  // A failed write raises in its task; the wait raises it again here.
  ForEachPiece(stretches, 1, [&](std::size_t begin, std::size_t end) {
    const auto buffer = std::make_unique_for_overwrite<char[]>(kStretchBuffer);
    for (std::size_t s = begin; s < end; ++s) {
      WriteStretch(sorted, s * kStretchLines, std::min(count, (s + 1) * kStretchLines), run,
                   offsets[s], buffer.get());
    }
  });
  run.size = offsets[stretches];
  runs.lineCount += count;
}
