/*
 * Erases the progress line, then writes through the platform layer, whose returned error becomes a
 * thrown failure marked as a standard output write.
 */
#include "base/console.h"

#include "base/progress.h"
#include "base/run_failure.h"

void PrintFixed(std::string_view text) {
  EndProgress();
  if (auto error = platform::WriteFixedText(platform::ConsoleStream::kOutput, text)) {
    throw TextFileFailure(FailurePoint::kWriteStandardOutput, *error);
  }
}

void PrintPassed(std::string_view bytes) {
  EndProgress();
  if (auto error = platform::WritePassedText(platform::ConsoleStream::kOutput, bytes)) {
    throw TextFileFailure(FailurePoint::kWriteStandardOutput, *error);
  }
}
