/*
 * Builds the RunFailure values that describe why a run ended, and joins a failure's pieces into
 * one string. Each maker sets the kind and marks its pieces as fixed text or passed-through bytes,
 * which tells a printer how to write them.
 */
#include "driver/run_failure.h"

#include "driver/texts.h"

namespace {

// Drops trailing blanks, control characters and full stops (the ASCII one and the double-byte one)
// from a system error text, so that it reads as part of the program's sentence.
std::string TrimErrorText(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    // Taken as unsigned, because bytes from 0x80 up would be negative in a signed char and pass
    // the test for blanks.
    const auto last = static_cast<unsigned char>(text[end - 1]);
    if (last <= 32 || last == '.') {
      --end;
      continue;
    }
    // The ideographic full stop is 0x81 0x42; it counts only where 0x81 begins a character.
    if (end >= 2 && text.substr(end - 2, 2) == kIdeographicFullStop) {
      // Counts the unbroken run of lead-byte values before the 0x81. An even run pairs off, so
      // 0x81 begins a character. In 0x83 0x81 0x42 the run is one: 0x81 completes the character
      // begun by 0x83, and 0x42 is a letter B that must stay.
      std::size_t leadRun = 0;
      for (std::size_t i = end - 2; i > 0 && platform::IsLeadByte(text[i - 1]); --i) ++leadRun;
      if (platform::IsLeadByte(text[end - 2]) && leadRun % 2 == 0) {
        end -= 2;
        continue;
      }
    }
    break;
  }
  return std::string(text.substr(0, end));
}

std::string TextFileMessage(const platform::SystemError& error) {
  switch (error.condition) {
    case platform::ErrorCondition::kMissingFile:
      return std::string(kFileNotFoundText);
    case platform::ErrorCondition::kMissingDirectory:
      return std::string(kPathNotFoundText);
    case platform::ErrorCondition::kTooManyOpenFiles:
      return std::string(kTooManyOpenFilesText);
    case platform::ErrorCondition::kAccessDenied:
      return std::string(kAccessDeniedText);
    case platform::ErrorCondition::kOther:
      break;
  }
  // The conditions above have texts of their own; here the number is what tells errors apart, so
  // an error number of 28 adds (28).
  return std::string(kIoErrorText) + " (" + std::to_string(error.number) + ")";
}

}  // namespace

std::string MessageText(const RunFailure& failure) {
  std::string text;
  for (const MessagePiece& piece : failure.message) text += piece.bytes;
  return text;
}

// The caller names the point, since the same error texts serve different operations.
RunFailure TextFileFailure(FailurePoint point, const platform::SystemError& error) {
  return {FailureKind::kTextFile, point, {{true, TextFileMessage(error)}}};
}

// Only the path and the system's text are marked as not fixed. The tail follows the trimmed text
// directly.
RunFailure InputOpenFailure(std::string_view fullPath, const platform::SystemError& error) {
  return {FailureKind::kInputOpen,
          FailurePoint::kOpenInput,
          {{true, std::string(kOpenFailureHead)},
           {false, std::string(fullPath)},
           {true, std::string(kOpenFailureMiddle)},
           {false, TrimErrorText(error.text)},
           {true, std::string(kOpenFailureTail)}}};
}

RunFailure MemoryFailure() {
  return {FailureKind::kMemory, FailurePoint::kAllocate, {{true, std::string(kOutOfMemoryText)}}};
}

RunFailure TimeStampFailure() {
  return {
      FailureKind::kTimeStamp, FailurePoint::kFormTimeStamp, {{true, std::string(kTimeStampText)}}};
}
