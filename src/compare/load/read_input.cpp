#include "compare/load/read_input.h"

#include <algorithm>
#include <optional>
#include <vector>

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
};

[[noreturn]] void RaiseInputFailure(std::string_view name, const platform::SystemError& error) {
  throw InputOpenFailure(platform::FullPath(name), platform::SystemErrorText(error));
}

}  // namespace

void OpenInput(std::string_view name, platform::InputFile& file) {
  if (auto error = platform::OpenInputFile(name, file)) RaiseInputFailure(name, *error);
}

std::size_t ReadInputStretch(const platform::InputFile& file, std::string_view name,
                             std::uint64_t offset, std::span<char> bytes, ProgressPhase phase) {
  const std::size_t size = bytes.size();
  const std::size_t pieces = (size + kReadPiece - 1) / kReadPiece;
  std::vector<PieceRead> reads(pieces);
  ForEachPiece(pieces, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const std::size_t at = i * kReadPiece;
      const std::size_t length = std::min(kReadPiece, size - at);
      reads[i].error =
          platform::ReadInputPiece(file, offset + at, bytes.subspan(at, length), reads[i].got);
      AddProgress(phase, reads[i].got);
      // The text ends at or before this piece: no later piece of it counts.
      if (reads[i].error || reads[i].got < length) return;
    }
  });
  // As one read from the start would have it: the bytes up to the first piece that failed or
  // ended short. What later pieces found after a file shrank and grew again is no part of it.
  std::size_t got = 0;
  for (std::size_t i = 0; i < pieces; ++i) {
    if (reads[i].error) RaiseInputFailure(name, *reads[i].error);
    got += reads[i].got;
    if (reads[i].got < std::min(kReadPiece, size - i * kReadPiece)) break;
  }
  return got;
}

InputText ReadInputText(std::string_view name) {
  platform::InputFile file;
  OpenInput(name, file);
  const ClosingInput closing{file};
  InputText text;
  text.identity = file.identity;
  // Refused from its size alone: reading it first would only fill the memory for nothing.
  if (file.size > kLargestText) throw MemoryFailure();
  const auto size = static_cast<std::size_t>(file.size);
  text.bytes = std::make_unique_for_overwrite<char[]>(size + kTextSlack);
  platform::AskForLargePages(text.bytes.get(), size);
  text.size = ReadInputStretch(file, name, 0, std::span<char>(text.bytes.get(), size),
                               ProgressPhase::kReading);
  return text;
}
