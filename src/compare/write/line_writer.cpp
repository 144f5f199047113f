#include "compare/write/line_writer.h"

#include <algorithm>
#include <cstring>

#include "base/run_failure.h"

namespace {

void WriteBuffered(LineWriter& writer) {
  const std::string_view pending(writer.buffer.get(), writer.used);
  // Reset before the write, so that after a failure AbandonWriter does not send the same bytes
  // again; pending still views them.
  writer.used = 0;
  if (auto error = platform::WriteOutputFile(writer.file, pending)) {
    throw TextFileFailure(FailurePoint::kWriteResult, *error);
  }
}

void Append(LineWriter& writer, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t room = kWriterBufferSize - writer.used;
    const std::size_t piece = std::min(room, bytes.size());
    std::memcpy(writer.buffer.get() + writer.used, bytes.data(), piece);
    writer.used += piece;
    bytes.remove_prefix(piece);
    // Emptying at once keeps room above zero, so each round of the loop makes progress.
    if (writer.used == kWriterBufferSize) WriteBuffered(writer);
  }
}

}  // namespace

void LineWriter::Prepare() {
  buffer = std::make_unique_for_overwrite<char[]>(kWriterBufferSize);
  used = 0;
}

void LineWriter::Open(std::string_view name) {
  if (auto error = platform::OpenOutputFile(name, file)) {
    throw TextFileFailure(FailurePoint::kCreateResult, *error);
  }
  // Set only once the open succeeded: AbandonWriter ignores a writer that never got its file.
  isOpen = true;
}

void LineWriter::RefuseInput(std::span<const platform::FileIdentity> inputs) const {
  // A new file cannot be an input, even where it got the number of an input removed meanwhile.
  if (!file.existed) return;
  for (const platform::FileIdentity& input : inputs) {
    if (file.identity == input) {
      throw TextFileFailure(FailurePoint::kCreateResult,
                            {platform::ErrorCondition::kAccessDenied, 0});
    }
  }
}

void LineWriter::Empty() {
  if (auto error = platform::EmptyOutputFile(file)) {
    throw TextFileFailure(FailurePoint::kCreateResult, *error);
  }
}

void LineWriter::AwaitEmptied() {
  if (auto error = platform::AwaitOutputEmptied(file)) {
    throw TextFileFailure(FailurePoint::kCreateResult, *error);
  }
}

void LineWriter::WriteLine(std::string_view line) {
  if (line.size() + kLineEnd.size() < kWriterBufferSize - used) {
    // The usual case, a line that fits with room to spare, in one copy.
    char* const at = buffer.get() + used;
    std::memcpy(at, line.data(), line.size());
    std::memcpy(at + line.size(), kLineEnd.data(), kLineEnd.size());
    used += line.size() + kLineEnd.size();
    return;
  }
  // What fills the buffer goes through it, whole buffers' worth of a long line behind that from
  // where the line stands: copying a line of a MiB through the buffer cost as much again as the
  // system's own copy of it.
  WriteBytes(line);
  Append(*this, kLineEnd);
}

void LineWriter::WriteCopies(std::string_view line, std::size_t copies) {
  const std::size_t size = line.size() + kLineEnd.size();
  const std::size_t perBuffer = kWriterBufferSize / size;
  // Many copies of a line that the buffer holds many times: the buffer is filled with copies once
  // and handed to the system again and again, a MiB a write, instead of a copy of the line for
  // every line of the file.
  constexpr std::size_t kLeastCopiesABuffer = 16;
  constexpr std::size_t kBuffersAWrite = 16;
  if (perBuffer < kLeastCopiesABuffer || copies < kBuffersAWrite * perBuffer) {
    for (; copies > 0; --copies) WriteLine(line);
    return;
  }
  if (used > 0) WriteBuffered(*this);
  for (std::size_t i = 0; i < perBuffer; ++i) {
    std::memcpy(buffer.get() + i * size, line.data(), line.size());
    std::memcpy(buffer.get() + i * size + line.size(), kLineEnd.data(), kLineEnd.size());
  }
  const std::string_view copiesInBuffer(buffer.get(), perBuffer * size);
  std::string_view pieces[kBuffersAWrite];
  std::fill(std::begin(pieces), std::end(pieces), copiesInBuffer);
  for (std::size_t buffers = copies / perBuffer; buffers > 0;) {
    const std::size_t count = std::min(buffers, kBuffersAWrite);
    if (auto error =
            platform::WriteOutputPieces(file, std::span<const std::string_view>(pieces, count))) {
      throw TextFileFailure(FailurePoint::kWriteResult, *error);
    }
    buffers -= count;
  }
  // The copies left over are those at the head of the buffer.
  used = copies % perBuffer * size;
}

void LineWriter::WriteBytes(std::string_view bytes) {
  // What fills the buffer goes through it; whole buffers' worth behind that go to the system
  // straight from where they are, in pieces no smaller than the buffer's.
  const std::size_t room = kWriterBufferSize - used;
  if (used > 0 && bytes.size() >= room) {
    Append(*this, bytes.substr(0, room));
    bytes.remove_prefix(room);
  }
  if (used == 0 && bytes.size() >= kWriterBufferSize) {
    // With an empty buffer, two and a half buffers' worth sends two directly and leaves half to
    // Append.
    const std::size_t direct = bytes.size() - bytes.size() % kWriterBufferSize;
    if (auto error = platform::WriteOutputFile(file, bytes.substr(0, direct))) {
      throw TextFileFailure(FailurePoint::kWriteResult, *error);
    }
    bytes.remove_prefix(direct);
  }
  Append(*this, bytes);
}

void LineWriter::WritePieces(std::span<const std::string_view> pieces) {
  std::size_t total = 0;
  for (const std::string_view piece : pieces) total += piece.size();
  if (total < kWriterBufferSize - used) {
    for (const std::string_view piece : pieces) Append(*this, piece);
    return;
  }
  // Earlier bytes must go out first to keep the output in order.
  if (used > 0) WriteBuffered(*this);
  if (auto error = platform::WriteOutputPieces(file, pieces)) {
    throw TextFileFailure(FailurePoint::kWriteResult, *error);
  }
}

void LineWriter::ExpectBytes(std::uint64_t bytes) {
  // What the buffer holds goes to the system before them.
  platform::ExpectOutputBytes(file, used + bytes);
}

void LineWriter::Close() {
  WriteBuffered(*this);
  // Cleared between the two steps: if the write throws, AbandonWriter still closes the file, and
  // if the close fails, it is not closed twice.
  isOpen = false;
  if (auto error = platform::CloseOutputFile(file)) {
    throw TextFileFailure(FailurePoint::kCloseResult, *error);
  }
}

void AbandonWriter(LineWriter& writer) {
  if (!writer.isOpen) return;
  writer.isOpen = false;
  platform::WriteOutputFile(writer.file, std::string_view(writer.buffer.get(), writer.used));
  writer.used = 0;
  platform::CloseOutputFile(writer.file);
}
