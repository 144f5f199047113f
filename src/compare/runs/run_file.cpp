/*
 * Reads the blocks of a run back from its temporary file, and makes and closes such files.
 * FindRunBlock turns a text offset into the block index that ReadRunBlock takes, and ReadRunBlock
 * checks the stored bytes against their checksum before it unpacks them. Failures raised here all
 * leave through RaiseTemporaryFailure, as a TextFileFailure.
 */
#include "compare/runs/run_file.h"

#include <algorithm>
#include <span>

#include "base/crc32c.h"
#include "base/run_failure.h"
#include "base/worker_pool.h"
#include "compare/runs/block_codec.h"

namespace {

void ReadStored(const RunFile& run, const RunBlock& block, char* bytes) {
  std::size_t got = 0;
  if (auto error = platform::ReadTemporaryPiece(run.file, block.at,
                                                std::span<char>(bytes, block.stored), got)) {
    RaiseTemporaryFailure(*error);
  }
  // A run that gives fewer bytes than were written to it cannot be merged as it stands.
  if (got < block.stored || Crc32c(bytes, block.stored) != block.checksum) RaiseDamagedRun();
}

}  // namespace

SortedRuns::~SortedRuns() {
  for (RunFile& run : files) platform::CloseTemporaryFile(run.file);
}

std::size_t FindRunBlock(const RunFile& run, std::uint64_t offset) {
  const auto after = std::upper_bound(
      run.blocks.begin(), run.blocks.end(), offset,
      [](std::uint64_t value, const RunBlock& block) { return value < block.start; });
  // The search gives the first block that starts beyond offset, one past the block sought: with
  // starts 0, 100 and 250, offset 100 finds index 2 and returns 1. The first block must start at
  // or below offset, or the index wraps.
  return static_cast<std::size_t>(after - run.blocks.begin()) - 1;
}

void ReadRunBlock(const RunFile& run, std::size_t b, char* text, char* staging) {
  const RunBlock& block = run.blocks[b];
  // Equal sizes mark a block kept unpacked, so it is read straight into text and staging stays
  // untouched.
  if (block.stored == block.size) {
    ReadStored(run, block, text);
    return;
  }
  ReadStored(run, block, staging);
  if (!UnpackBlock(staging, block.stored, text, block.size)) RaiseDamagedRun();
}

void RaiseTemporaryFailure(const platform::SystemError& error) {
  throw TextFileFailure(FailurePoint::kTemporaryFile, error);
}

void RaiseDamagedRun() { RaiseTemporaryFailure(platform::CorruptDataError()); }

void RemoveRuns(SortedRuns& runs) {
  ForEachPiece(runs.files.size(), 1, [&runs](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) platform::CloseTemporaryFile(runs.files[i].file);
  });
  // Leaves the destructor no file to close a second time.
  runs.files.clear();
}

void CreateRunFile(RunFile& run) {
  if (auto error = platform::CreateTemporaryFile(run.file)) RaiseTemporaryFailure(*error);
}
