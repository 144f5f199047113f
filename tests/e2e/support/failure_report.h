// Checks of the three-line report that the failure path writes on standard error.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/expect_same_bytes.h"
#include "support/expected_texts.h"
#include "support/shown_bytes.h"
#include "support/spawn.h"

// Line 1 names the kind, the program's file name and an 8-digit upper-case hex position; which
// number the position is stays the program's business, so it is copied from the actual report.
inline void ExpectFailureReport(const std::string& err, std::string_view kind,
                                std::string_view messageLine) {
  const std::string head = std::string(kind) + kAtModule + ProgramFileName() + kAtPosition;
  std::string position = err.starts_with(head) ? err.substr(head.size(), 8) : "";
  const bool wellFormed =
      position.size() == 8 && position.find_first_not_of("0123456789ABCDEF") == std::string::npos;
  EXPECT_TRUE(wellFormed) << "no 8-digit hex position in \"" << ShownBytes(err) << "\"";
  if (!wellFormed) position = "XXXXXXXX";
  const std::string expected =
      head + position + kOccurred + "\r\n" + std::string(messageLine) + "\r\n\r\n";
  ExpectSameBytes(err, expected, "failure report");
}

// The report for an input that cannot be opened. The system's reason is whatever the platform
// says, but it must come trimmed of trailing blanks, control characters and full stops.
inline void ExpectOpenFailureReport(const std::string& err, const std::string& fullPath) {
  const std::string before = kOpenHead + fullPath + kOpenMiddle;
  const std::string after = kOpenTail + ".";
  const std::size_t lineStart = err.find("\r\n");
  const std::size_t lineEnd =
      lineStart == std::string::npos ? lineStart : err.find("\r\n", lineStart + 2);
  std::string reason = "<reason>";
  if (lineEnd != std::string::npos) {
    const std::string line = err.substr(lineStart + 2, lineEnd - lineStart - 2);
    if (line.size() > before.size() + after.size() && line.starts_with(before) &&
        line.ends_with(after)) {
      reason = line.substr(before.size(), line.size() - before.size() - after.size());
    }
  }
  const auto last = static_cast<unsigned char>(reason.back());
  EXPECT_TRUE(last > 32 && last != '.' && !reason.ends_with("\x81\x42"))
      << "untrimmed reason \"" << ShownBytes(reason) << "\"";
  ExpectFailureReport(err, "InputOpenError", before + reason + after);
}
