// The user guide that the long banner names, doc/linemate10.txt: a Shift_JIS text for the Windows
// command prompt that explains every message the program can print.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "driver/texts.h"
#include "support/shown_bytes.h"

namespace {

std::string ReadGuide() {
  std::string path = std::string(LINEMATE_SOURCE_DIR) + "/doc/linemate10.txt";
#ifdef _WIN32
  // Under Wine the build hands over a Unix path; Wine shows the Unix root as drive Z:.
  if (path.starts_with('/')) path.insert(0, "Z:");
#endif
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool IsLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsTrailByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// Where the text stops being code page 932 with CR LF line ends, or npos. Besides broken pairs
// and lone CR or LF bytes it refuses the single bytes that code page 932 leaves unassigned
// (80, A0, FD to FF) and control bytes other than TAB.
std::size_t FirstFault(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(byte)) {
      if (i + 1 == text.size() || !IsTrailByte(static_cast<unsigned char>(text[i + 1]))) return i;
      ++i;
    } else if (byte == '\r') {
      if (i + 1 == text.size() || text[i + 1] != '\n') return i;
      ++i;
    } else if (byte == 0x80 || byte == 0xA0 || byte >= 0xFD || (byte < 0x20 && byte != '\t') ||
               byte == 0x7F) {
      return i;
    }
  }
  return std::string_view::npos;
}

TEST(UserGuide, IsShiftJisWithCrLfAtTheEndOfEveryLine) {
  const std::string text = ReadGuide();
  ASSERT_FALSE(text.empty()) << "cannot read doc/linemate10.txt";
  const std::size_t fault = FirstFault(text);
  if (fault != std::string::npos) {
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(
                                     text.begin(), text.begin() + static_cast<long>(fault), '\n'));
    ADD_FAILURE() << "not Shift_JIS with CR LF at byte " << fault << " (line " << line
                  << "): " << ShownBytes(text.substr(fault, 4));
  }
  EXPECT_TRUE(text.ends_with("\r\n")) << "the last line has no CR LF";
}

TEST(UserGuide, HoldsEveryMessageOfTheProgram) {
  static const struct {
    const char* name;
    std::string_view text;
  } kMessages[] = {
      {"first argument missing", kFirstArgumentMissingText},
      {"second argument missing", kSecondArgumentMissingText},
      {"same file", kSameFileText},
      {"result name names an input", kResultNamesInputText},
      {"input without lines", kZeroLinesText},
      {"file not found", kFileNotFoundText},
      {"path not found", kPathNotFoundText},
      {"too many open files", kTooManyOpenFilesText},
      {"access denied", kAccessDeniedText},
      {"other I/O error", kIoErrorText},
      {"memory exhausted", kOutOfMemoryText},
      {"time stamp", kTimeStampText},
      {"open failure, before the path", kOpenFailureHead},
      {"open failure, after the path", kOpenFailureMiddle},
      {"open failure, after the reason", kOpenFailureTail},
      {"report, before the module", kReportAtModuleText},
      {"report, before the position", kReportPositionText},
      {"report, after the position", kReportOccurredText},
  };
  const std::string text = ReadGuide();
  for (const auto& message : kMessages) {
    EXPECT_NE(text.find(message.text), std::string::npos)
        << message.name << ": " << ShownBytes(message.text);
  }
}

}  // namespace
