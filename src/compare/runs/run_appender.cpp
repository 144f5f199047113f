#include "compare/runs/run_appender.h"

#include <algorithm>
#include <cstring>

#include "base/crc32c.h"
#include "base/worker_pool.h"
#include "compare/plan/memory_plan.h"

namespace {

// Lines are written in stretches of this many, each by one task.
constexpr std::size_t kStretchLines = std::size_t{1} << 16;
// From this many threads on runs are packed (PacksRuns).
constexpr std::size_t kThreadsThatPack = 8;
// Lines whose text is fetched ahead of their turn.
constexpr std::size_t kLinesAhead = 16;

RunKey KeyOf(std::uint64_t start, const char* text, std::size_t size) {
  RunKey key;
  key.start = start;
  const std::size_t looked = std::min(size, kKeyBytes + 1);
  const void* end = std::memchr(text, '\n', looked);
  const std::size_t line =
      end == nullptr ? looked : static_cast<std::size_t>(static_cast<const char*>(end) - text);
  key.whole = line <= kKeyBytes;
  key.length = static_cast<unsigned char>(std::min(line, kKeyBytes));
  std::memcpy(key.bytes, text, key.length);
  return key;
}

void WriteWaiting(RunAppender& out) {
  if (out.waiting == 0) return;
  const std::uint64_t at = out.fileEnd.fetch_add(out.waiting);
  if (auto error = platform::WriteTemporaryPiece(
          out.file, at, std::string_view(out.buffers.packed.get(), out.waiting))) {
    RaiseTemporaryFailure(*error);
  }
  std::vector<RunBlock>& blocks = out.done.blocks;
  for (std::size_t b = out.firstWaiting; b < blocks.size(); ++b) blocks[b].at += at;
  out.firstWaiting = blocks.size();
  out.waiting = 0;
}

// Packs size bytes of text, a block that begins inside a line where midLine says so.
void SealBlock(RunAppender& out, const char* text, std::size_t size, bool midLine) {
  AppendBuffers& buffers = out.buffers;
  if (buffers.packedBytes - out.waiting < PackedBound(size)) WriteWaiting(out);
  char* const packed = buffers.packed.get() + out.waiting;
  std::size_t stored = buffers.pack ? PackBlock(text, size, packed, *buffers.table) : size;
  if (stored >= size) {
    std::memcpy(packed, text, size);
    stored = size;
  }
  AppendedText& done = out.done;
  if (!midLine) done.keys.push_back(KeyOf(done.size, text, size));
  done.blocks.push_back({out.waiting, done.size, static_cast<std::uint32_t>(stored),
                         static_cast<std::uint32_t>(size), Crc32c(packed, stored)});
  out.waiting += stored;
  done.size += size;
}

void SealFilled(RunAppender& out) {
  if (out.used == 0) return;
  SealBlock(out, out.buffers.block.get(), out.used, out.midLine);
  out.used = 0;
  out.midLine = false;
}

}  // namespace

bool PacksRuns() { return ThreadCount() >= kThreadsThatPack; }

AppendBuffers::AppendBuffers(std::size_t blockSize, std::size_t packedSize)
    : blockBytes(blockSize),
      packedBytes(std::max(packedSize, PackedBound(blockSize))),
      block(std::make_unique_for_overwrite<char[]>(blockBytes)),
      packed(std::make_unique_for_overwrite<char[]>(packedBytes)),
      table(std::make_unique_for_overwrite<PackTable>()) {}

void RunAppender::Append(std::string_view line) {
  done.longestLines = std::max(done.longestLines, lineBefore + 1 + line.size());
  lineBefore = line.size();
  const std::size_t blockBytes = buffers.blockBytes;
  char* const block = buffers.block.get();
  if (blockBytes - used < line.size() + 1) {
    SealFilled(*this);
    // A line longer than a block fills blocks of its own; the block holding its end begins
    // inside it.
    bool inside = false;
    while (line.size() >= blockBytes) {
      SealBlock(*this, line.data(), blockBytes, inside);
      line.remove_prefix(blockBytes);
      inside = true;
    }
    midLine = inside;
  }
  std::memcpy(block + used, line.data(), line.size());
  used += line.size();
  block[used++] = '\n';
}

void RunAppender::Finish() {
  SealFilled(*this);
  WriteWaiting(*this);
}

void JoinAppended(RunFile& run, const AppendedText& text) {
  for (RunBlock block : text.blocks) {
    block.start += run.size;
    run.blocks.push_back(block);
  }
  for (RunKey key : text.keys) {
    key.start += run.size;
    run.keys.push_back(key);
  }
  run.size += text.size;
  run.longestLines = std::max(run.longestLines, text.longestLines);
}

void WriteRun(const LineList& sorted, std::size_t blockBytes, SortedRuns& runs) {
  RunFile& run = runs.files.emplace_back();
  run.blockBytes = blockBytes;
  CreateRunFile(run);
  const std::size_t count = sorted.count();
  const std::size_t stretches = (count + kStretchLines - 1) / kStretchLines;
  std::atomic<std::uint64_t> fileEnd{0};
  std::vector<AppendedText> appended(stretches);
  // A failed write raises in its task; the wait raises it again here.
  ForEachPiece(stretches, 1, [&](std::size_t begin, std::size_t end) {
    AppendBuffers buffers(blockBytes, kPackedWrite);
    for (std::size_t s = begin; s < end; ++s) {
      RunAppender out{run.file, fileEnd, buffers};
      // The stretch's first line follows the last of the stretch before.
      if (s > 0) out.lineBefore = sorted.line(s * kStretchLines - 1).size();
      const std::size_t last = std::min(count, (s + 1) * kStretchLines);
      for (std::size_t i = s * kStretchLines; i < last; ++i) {
        // Sorted lines lie all over the text: asking for those ahead early hides the wait.
        if (i + kLinesAhead < last) __builtin_prefetch(sorted.line(i + kLinesAhead).data());
        out.Append(sorted.line(i));
      }
      out.Finish();
      appended[s] = std::move(out.done);
    }
  });
  for (const AppendedText& text : appended) JoinAppended(run, text);
  run.stored = fileEnd.load();
  runs.lineCount += count;
}
