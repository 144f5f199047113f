#include "compare/read/read_input.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "base/crc32c.h"
#include "base/progress.h"
#include "base/run_failure.h"
#include "base/worker_pool.h"
#include "compare/lines/line_entry.h"

namespace {

// Pieces this large keep each read call long while a large file still gives every thread some:
// the first touch of the fresh memory that a read fills is most of its cost.
constexpr std::size_t kReadPiece = std::size_t{8} << 20;

struct PieceRead {
  std::optional<platform::SystemError> error;
  std::size_t got = 0;
  std::uint32_t checksum = 0;
  const void* nul = nullptr;  // the first NUL byte of the piece, where it is looked for
};

}  // namespace

void RaiseInputFailure(std::string_view name, const platform::SystemError& error) {
  throw InputOpenFailure(platform::FullPath(name), platform::SystemErrorText(error));
}

void OpenInput(std::string_view name, platform::InputFile& file) {
  if (auto error = platform::OpenInputFile(name, file)) RaiseInputFailure(name, *error);
  if (!file.lastWrite) {
    platform::CloseInputFile(file);
    throw TimeStampFailure();
  }
}

std::size_t ReadInputStretch(const platform::InputFile& file, std::string_view name,
                             std::uint64_t offset, std::span<char> bytes,
                             std::optional<ProgressPhase> phase, ReadChecksums* checksums,
                             bool* endsAtNul) {
  const std::size_t size = bytes.size();
  const std::size_t pieces = (size + kReadPiece - 1) / kReadPiece;
  std::vector<PieceRead> reads(pieces);
  ForEachPiece(pieces, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const std::size_t at = i * kReadPiece;
      const std::size_t length = std::min(kReadPiece, size - at);
      reads[i].error =
          platform::ReadInputPiece(file, offset + at, bytes.subspan(at, length), reads[i].got);
      if (checksums != nullptr) reads[i].checksum = Crc32c(bytes.data() + at, reads[i].got);
      if (endsAtNul != nullptr) reads[i].nul = std::memchr(bytes.data() + at, '\0', reads[i].got);
      if (phase) AddProgress(*phase, reads[i].got);
      // The text ends at or before this piece: no later piece of it counts.
      if (reads[i].error || reads[i].got < length || reads[i].nul != nullptr) return;
    }
  });
  // As one read from the start would have it: the bytes up to the first piece that failed or
  // ended short. What later pieces found after a file shrank and grew again is no part of it.
  std::size_t got = 0;
  if (endsAtNul != nullptr) *endsAtNul = false;
  for (std::size_t i = 0; i < pieces; ++i) {
    if (reads[i].error) RaiseInputFailure(name, *reads[i].error);
    if (checksums != nullptr) {
      checksums->push_back({offset + got, reads[i].got, reads[i].checksum});
    }
    if (reads[i].nul != nullptr) {
      *endsAtNul = true;
      return got + static_cast<std::size_t>(static_cast<const char*>(reads[i].nul) -
                                            (bytes.data() + i * kReadPiece));
    }
    got += reads[i].got;
    if (reads[i].got < std::min(kReadPiece, size - i * kReadPiece)) break;
  }
  return got;
}
