#include "compare/load_sorted_lines.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/console.h"
#include "base/run_failure.h"
#include "base/texts.h"
#include "base/worker_pool.h"
#include "compare/line_entry.h"

namespace {

// Pieces this large keep each read call long while a large file still gives every thread some:
// the first touch of the fresh memory that a read fills is most of its cost.
constexpr std::size_t kReadPiece = std::size_t{8} << 20;

struct ClosingInput {
  platform::InputFile& file;
  ~ClosingInput() { platform::CloseInputFile(file); }
};

struct PieceRead {
  std::optional<platform::SystemError> error;
  std::size_t got = 0;
};

[[noreturn]] void RaiseInputFailure(std::string_view name, const platform::SystemError& error) {
  throw InputOpenFailure(platform::FullPath(name), platform::SystemErrorText(error));
}

// Reads and splits one input.
void LoadLines(InputSide& side, std::string_view name) {
  InputText text = ReadInputText(name);
  side.source = text.identity;
  side.lines.text = std::move(text.bytes);
  SplitLineList(side.lines, text.size);
}

// An input without lines prints its line and leaves its side exhausted; true for such an input.
bool ReportEmptyInput(InputSide& side, std::string_view name) {
  if (side.lines.count() != 0) return false;
  PrintFixed("\"");
  PrintPassed(name);
  PrintFixed("\"");
  PrintFixed(kZeroLinesText);
  PrintFixed(kLineEnd);
  side.exhausted = true;
  return true;
}

}  // namespace

InputText ReadInputText(std::string_view name) {
  platform::InputFile file;
  if (auto error = platform::OpenInputFile(name, file)) RaiseInputFailure(name, *error);
  const ClosingInput closing{file};
  InputText text;
  text.identity = file.identity;
  // Refused from its size alone: reading it first would only fill the memory for nothing.
  if (file.size > kLargestText) throw MemoryFailure();
  const auto size = static_cast<std::size_t>(file.size);
  text.bytes = std::make_unique_for_overwrite<char[]>(size + kTextSlack);
  platform::AskForLargePages(text.bytes.get(), size);
  const std::size_t pieces = (size + kReadPiece - 1) / kReadPiece;
  std::vector<PieceRead> reads(pieces);
  ForEachPiece(pieces, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const std::size_t offset = i * kReadPiece;
      const std::size_t length = std::min(kReadPiece, size - offset);
      reads[i].error = platform::ReadInputPiece(
          file, offset, std::span<char>(text.bytes.get() + offset, length), reads[i].got);
      // The text ends at or before this piece: no later piece of it counts.
      if (reads[i].error || reads[i].got < length) return;
    }
  });
  // As one read from the start would have it: the bytes up to the first piece that failed or
  // ended short. What later pieces found after a file shrank and grew again is no part of it.
  for (std::size_t i = 0; i < pieces; ++i) {
    if (reads[i].error) RaiseInputFailure(name, *reads[i].error);
    text.size += reads[i].got;
    if (reads[i].got < std::min(kReadPiece, size - i * kReadPiece)) break;
  }
  return text;
}

void LoadSortedInputs(InputSide& first, std::string_view firstName, InputSide& second,
                      std::string_view secondName, SortScratch& scratch) {
  LoadLines(first, firstName);
  TaskGroup firstSort;
  if (!ReportEmptyInput(first, firstName)) {
    // Memory running out for the scratch is met here, before the second input is opened.
    PrepareSortScratch(first.lines, scratch);
    RunTask(firstSort, [&first, &scratch] { SortLineList(first.lines, scratch); });
  }
  try {
    LoadLines(second, secondName);
  } catch (...) {
    // The first sort's failure came first; the task must end before its list may go, too.
    WaitFor(firstSort);
    throw;
  }
  WaitFor(firstSort);
  if (!ReportEmptyInput(second, secondName)) SortLineList(second.lines, scratch);
}
