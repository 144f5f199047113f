#include "compare/write/line_writer.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "base/run_failure.h"

namespace {

void WriteBuffered(LineWriter& writer) {
  const std::string_view pending(writer.buffer.get(), writer.used);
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
    if (writer.used == kWriterBufferSize) WriteBuffered(writer);
  }
}

// Pieces at most in one gathered write, beside the buffer's bytes that lead it.
constexpr std::size_t kPiecesAtOnce = 64;

// Writes the buffer's bytes and then the pieces, up to the last whole buffer's worth of the file;
// the rest stays in the buffer. So every write the system gets begins and ends at a multiple of
// the buffer's size in the file: the file system then fills whole pages, in folios as large as
// the write, with no page of one write touched again by the next.
void WriteGroup(LineWriter& writer, std::span<const std::string_view> pieces) {
  std::size_t total = 0;
  for (const std::string_view piece : pieces) total += piece.size();
  if (total < kWriterBufferSize - writer.used) {
    for (const std::string_view piece : pieces) Append(writer, piece);
    return;
  }
  std::string_view sent[kPiecesAtOnce + 1];
  std::size_t count = 0;
  if (writer.used > 0) sent[count++] = std::string_view(writer.buffer.get(), writer.used);
  std::size_t left = (writer.used + total) / kWriterBufferSize * kWriterBufferSize - writer.used;
  std::size_t p = 0;
  for (; left > 0; ++p) {
    const std::size_t take = std::min(left, pieces[p].size());
    sent[count++] = pieces[p].substr(0, take);
    left -= take;
  }
  if (auto error = platform::WriteOutputPieces(writer.file,
                                               std::span<const std::string_view>(sent, count))) {
    throw TextFileFailure(FailurePoint::kWriteResult, *error);
  }
  writer.used = 0;
  // The piece cut last gives its rest; less than the buffer's size is left in all.
  if (p > 0 && sent[count - 1].size() < pieces[p - 1].size()) {
    Append(writer, pieces[p - 1].substr(sent[count - 1].size()));
  }
  for (; p < pieces.size(); ++p) Append(writer, pieces[p]);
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
  Append(*this, line);
  Append(*this, kLineEnd);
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
    const std::size_t direct = bytes.size() - bytes.size() % kWriterBufferSize;
    if (auto error = platform::WriteOutputFile(file, bytes.substr(0, direct))) {
      throw TextFileFailure(FailurePoint::kWriteResult, *error);
    }
    bytes.remove_prefix(direct);
  }
  Append(*this, bytes);
}

void LineWriter::WritePieces(std::span<const std::string_view> pieces) {
  while (!pieces.empty()) {
    const std::span<const std::string_view> group =
        pieces.first(std::min(pieces.size(), kPiecesAtOnce));
    WriteGroup(*this, group);
    pieces = pieces.subspan(group.size());
  }
}

void LineWriter::Close() {
  WriteBuffered(*this);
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
