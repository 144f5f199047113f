/*
 * Sends a failure to standard error as a line with its kind, the running program's file name and
 * its point, then its message and an empty line. Program texts and passed-through bytes take
 * separate platform calls, so each piece needs the matching helper.
 */
#include "driver/failure_report.h"

#include <cstdio>
#include <string>

#include "base/file_names.h"
#include "base/line_end.h"
#include "base/progress.h"
#include "base/texts.h"
#include "platform/platform.h"

namespace {

std::string_view KindName(FailureKind kind) {
  switch (kind) {
    case FailureKind::kTextFile:
      return "TextFileError";
    case FailureKind::kInputOpen:
      return "InputOpenError";
    case FailureKind::kMemory:
      return "OutOfMemory";
    case FailureKind::kTimeStamp:
      return "DateConversionError";
  }
  return "Failure";
}

void WriteFixed(std::string_view text) {
  platform::WriteFixedText(platform::ConsoleStream::kError, text);
}

void WritePassed(std::string_view bytes) {
  platform::WritePassedText(platform::ConsoleStream::kError, bytes);
}

}  // namespace

void ReportFailure(const RunFailure& failure) {
  EndProgress();
  // Eight hex digits and the closing NUL: a point of 0x30 prints as 00000030.
  char position[9];
  std::snprintf(position, sizeof position, "%08X", static_cast<unsigned>(failure.point));

  WriteFixed(KindName(failure.kind));
  WriteFixed(kReportAtModuleText);
  WritePassed(FileNameOf(platform::ProgramPath()));
  WriteFixed(kReportPositionText);
  WriteFixed(position);
  WriteFixed(kReportOccurredText);
  WriteFixed(kLineEnd);

  for (const MessagePiece& piece : failure.message) {
    piece.isName ? WritePassed(piece.bytes()) : WriteFixed(piece.bytes());
  }
  // An empty message has no last byte and gets no full stop; one already ending in '.' gets no
  // second.
  const std::optional<char> last = LastMessageByte(failure);
  if (last && *last != '.') WriteFixed(".");
  WriteFixed(kLineEnd);
  WriteFixed(kLineEnd);
}
