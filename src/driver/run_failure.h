// The one error that ends a run; only the driver's failure path catches it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

enum class FailureKind { kTextFile, kInputOpen, kMemory, kTimeStamp };

// Where the failure was met; printed as the position on the report's first line.
enum class FailurePoint : std::uint32_t {
  kWriteStandardOutput = 0x10,
  kOpenInput = 0x20,
  kCreateResult = 0x30,
  kWriteResult = 0x31,
  kCloseResult = 0x32,
  kAllocate = 0x40,
  kFormTimeStamp = 0x50,
};

// A stretch of a message: one of the program's own texts, or bytes passed through from the system.
struct MessagePiece {
  bool isFixed = true;
  std::string bytes;
};

struct RunFailure {
  FailureKind kind;
  FailurePoint point;
  std::vector<MessagePiece> message;
};

// The message's bytes as one string.
std::string MessageText(const RunFailure& failure);

// A failed operation on a result file or on standard output.
RunFailure TextFileFailure(FailurePoint point, const platform::SystemError& error);

// An input that cannot be opened (or read); fullPath is the input's full path.
RunFailure InputOpenFailure(std::string_view fullPath, const platform::SystemError& error);

RunFailure MemoryFailure();

// An input's time stamp that can no longer be formed for the summary.
RunFailure TimeStampFailure();
