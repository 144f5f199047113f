// The blocks that Linux allocates for a result file ahead of its writes, and how they go back:
// a write then fills blocks in place, where otherwise it reserves them page by page (on ext4 a
// result file is written in two thirds of the time). The file's size moves with the writes alone,
// so that it holds whole lines at every moment; what is held past its end goes back at its close,
// when a signal ends the process, and for every result file at once where a request fails, the
// disk nears full or a write finds it full, so that the reservation never costs a run that the
// disk has room for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace platform {

// What the layer keeps of an output file, made at its open: the blocks asked for ahead of the
// writes (on Linux), and where it stands.
struct OutputFileState {
  std::uint64_t written = 0;   // bytes written to it so far, all of them since it was emptied
  std::uint64_t reserved = 0;  // bytes from its start whose blocks were asked for beforehand
  // The bytes from its start that are sure to be written (ExpectOutputBytes): no blocks are asked
  // for past them, but for the write that passes them.
  std::uint64_t sure = UINT64_MAX;
  bool reserves = true;  // its file system still takes such requests
  int slot = -1;         // where the layer keeps it while blocks may be held for it
};

// Begins a write of bytes to the file: the file's turn is held until EndReservedWrite, and the
// blocks for the bytes are asked for where the file takes requests. True where every result
// file must give back what it holds, before the run goes on (a request failed, or the disk is
// near full).
bool BeginReservedWrite(OutputFile& file, std::size_t bytes);
void EndReservedWrite(const OutputFile& file);

// Gives back what every result file holds past its end, each in its turn, and asks for no more
// blocks from then on. True where blocks may have been held, so that a write that found the disk
// full may find room once more. Called holding no turn.
bool GiveBackEverywhere();

// True for the errors of a disk or a quota that has no room left.
bool IsOutOfRoom(const SystemError& error);

// A write to a result file with its reservation: write writes what is left of the bytes each time
// it is called, and is called once more where the disk was full while blocks were held.
template <typename Write>
std::optional<SystemError> WriteReserving(OutputFile& file, std::size_t bytes, const Write& write) {
  const bool giveBack = BeginReservedWrite(file, bytes);
  std::optional<SystemError> error = write();
  EndReservedWrite(file);
  const bool full = error && IsOutOfRoom(*error);
  if ((giveBack || full) && GiveBackEverywhere() && full) {
    BeginReservedWrite(file, 0);
    error = write();
    EndReservedWrite(file);
  }
  return error;
}

// Gives back what the file holds past its end, before it is closed, and ends its care.
void StopReserving(OutputFile& file);

// For the handler of a signal that ends the process: gives back what every result file holds
// past its end, and lets no write to them follow. Async-signal-safe.
void GiveBackAtSignal();

}  // namespace platform
