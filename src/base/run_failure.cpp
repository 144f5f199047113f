#include "base/run_failure.h"

#include "base/double_byte.h"
#include "base/texts.h"

namespace {

// Drops trailing blanks, control characters and full stops (the ASCII one and the double-byte one)
// from a system error text, so that it reads as part of the program's sentence.
std::string TrimErrorText(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    const auto last = static_cast<unsigned char>(text[end - 1]);
    if (last <= 32 || last == '.') {
      --end;
      continue;
    }
    // The ideographic full stop is 0x81 0x42; it counts only where 0x81 begins a character.
    if (end >= 2 && text.substr(end - 2, 2) == kIdeographicFullStop) {
      if (platform::IsLeadByte(text[end - 2]) && !IsSecondByte(text, end - 2)) {
        end -= 2;
        continue;
      }
    }
    break;
  }
  return std::string(text.substr(0, end));
}

// The I/O error's number is made as a short string, which needs no memory of its own.
RunFailure TextFileFailureOf(FailurePoint point, std::string_view text, std::string number = {}) {
  RunFailure failure{FailureKind::kTextFile, point, {}};
  failure.message[0].literal = text;
  failure.message[1].made = std::move(number);
  return failure;
}

}  // namespace

std::string MessageText(const RunFailure& failure) {
  std::string text;
  for (const MessagePiece& piece : failure.message) text += piece.bytes();
  return text;
}

std::optional<char> LastMessageByte(const RunFailure& failure) {
  for (auto piece = failure.message.rbegin(); piece != failure.message.rend(); ++piece) {
    if (!piece->bytes().empty()) return piece->bytes().back();
  }
  return std::nullopt;
}

RunFailure TextFileFailure(FailurePoint point, const platform::SystemError& error) {
  switch (error.condition) {
    case platform::ErrorCondition::kMissingFile:
      return TextFileFailureOf(point, kFileNotFoundText);
    case platform::ErrorCondition::kMissingDirectory:
      return TextFileFailureOf(point, kPathNotFoundText);
    case platform::ErrorCondition::kTooManyOpenFiles:
      return TextFileFailureOf(point, kTooManyOpenFilesText);
    case platform::ErrorCondition::kAccessDenied:
      return TextFileFailureOf(point, kAccessDeniedText);
    case platform::ErrorCondition::kOther:
      break;
  }
  return TextFileFailureOf(point, kIoErrorText, " (" + std::to_string(error.number) + ")");
}

RunFailure InputOpenFailure(std::string_view fullPath, std::string_view systemText) {
  RunFailure failure{FailureKind::kInputOpen, FailurePoint::kOpenInput, {}};
  failure.message[0].literal = kOpenFailureHead;
  failure.message[1] = {true, {}, std::string(fullPath)};
  failure.message[2].literal = kOpenFailureMiddle;
  failure.message[3].made = TrimErrorText(systemText);
  failure.message[4].literal = kOpenFailureTail;
  return failure;
}

RunFailure InputChangedFailure(std::string_view fullPath) {
  RunFailure failure{FailureKind::kInputOpen, FailurePoint::kOpenInput, {}};
  failure.message[0].literal = kOpenFailureHead;
  failure.message[1] = {true, {}, std::string(fullPath)};
  failure.message[2].literal = kOpenFailureMiddle;
  failure.message[3].literal = kInputChangedText;
  return failure;
}

RunFailure MemoryFailure() {
  RunFailure failure{FailureKind::kMemory, FailurePoint::kAllocate, {}};
  failure.message[0].literal = kOutOfMemoryText;
  return failure;
}

RunFailure TimeStampFailure() {
  RunFailure failure{FailureKind::kTimeStamp, FailurePoint::kFormTimeStamp, {}};
  failure.message[0].literal = kTimeStampText;
  return failure;
}
