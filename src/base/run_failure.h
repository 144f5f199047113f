// The one error that ends a run; only the driver's failure path catches it to end there (the
// worker pool carries it from a task to the thread that waits for the task).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
  kTemporaryFile = 0x60,
};

// A stretch of a message: text in the program's code page (its own, or the system's), which a
// terminal shows in its own encoding; or a file name, passed through as the bytes it is.
struct MessagePiece {
  bool isName = false;
  std::string_view literal;  // one of the program's own texts, which live as long as the program
  std::string made;          // or bytes made for this failure: a path, the system's text, a number
  std::string_view bytes() const { return literal.empty() ? std::string_view(made) : literal; }
};

// A failure is made and reported without allocating anything when its message holds only the
// program's own texts and short numbers, so that running out of memory can still be reported.
struct RunFailure {
  FailureKind kind;
  FailurePoint point;
  std::array<MessagePiece, 5> message;  // unused pieces stay empty
};

// The message's bytes as one string.
std::string MessageText(const RunFailure& failure);

// The last byte of the message, or none when it is empty; allocates nothing.
std::optional<char> LastMessageByte(const RunFailure& failure);

// A failed operation on a result file or on standard output.
RunFailure TextFileFailure(FailurePoint point, const platform::SystemError& error);

// An input that cannot be opened (or read); fullPath is the input's full path, systemText the
// system's text for the error.
RunFailure InputOpenFailure(std::string_view fullPath, std::string_view systemText);

// An input that changed while it was read in pieces; fullPath is its full path.
RunFailure InputChangedFailure(std::string_view fullPath);

RunFailure MemoryFailure();

// An input's time stamp that can no longer be formed for the summary.
RunFailure TimeStampFailure();
