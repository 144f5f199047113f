// The user guide that the long banner names, doc/linemate10.txt: a Shift_JIS text for the Windows
// command prompt that explains every message the program can print. The Linux install adds a
// UTF-8 copy made from it and the manual pages, which must hold the same messages.
#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "base/texts.h"
#include "support/shown_bytes.h"

namespace {

std::string ReadFile(std::string path) {
#ifdef _WIN32
  // Under Wine the build hands over a Unix path; Wine shows the Unix root as drive Z:.
  if (path.starts_with('/')) path.insert(0, "Z:");
#endif
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string ReadGuide() {
  return ReadFile(std::string(LINEMATE_SOURCE_DIR) + "/doc/linemate10.txt");
}

// Code page 932 to UTF-8 by the system's own tables (Wine's on Windows, the C library's on
// Linux), so that the two builds check the Linux documents against two converters.
std::string Utf8Of(std::string_view cp932) {
#ifdef _WIN32
  const int wideSize = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, cp932.data(),
                                           static_cast<int>(cp932.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
  MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, cp932.data(), static_cast<int>(cp932.size()),
                      wide.data(), wideSize);
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, utf8.data(), size, nullptr, nullptr);
  return utf8;
#else
  const iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) return "";
  std::string in(cp932), utf8(cp932.size() * 3, '\0');
  char* from = in.data();
  char* to = utf8.data();
  std::size_t fromLeft = in.size(), toLeft = utf8.size();
  const std::size_t result = iconv(converter, &from, &fromLeft, &to, &toLeft);
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1)) return "";
  utf8.resize(utf8.size() - toLeft);
  return utf8;
#endif
}

// Where the text stops being well-formed UTF-8 (shortest forms, no surrogates), or npos.
std::size_t FirstUtf8Fault(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = byte < 0x80                    ? 1
                               : byte >= 0xC2 && byte <= 0xDF ? 2
                               : byte >= 0xE0 && byte <= 0xEF ? 3
                               : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || i + length > text.size()) return i;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return i;
    }
    const auto second = static_cast<unsigned char>(length > 1 ? text[i + 1] : 0);
    if ((byte == 0xE0 && second < 0xA0) || (byte == 0xED && second >= 0xA0) ||
        (byte == 0xF0 && second < 0x90) || (byte == 0xF4 && second >= 0x90)) {
      return i;
    }
    i += length;
  }
  return std::string_view::npos;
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

struct Message {
  const char* name;
  std::string_view text;
};

// Every text of the program that a message can show, each as the documents must quote it.
const Message kMessages[] = {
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
TEST(UserGuide, HoldsEveryMessageOfTheProgram) {
  const std::string text = ReadGuide();
  for (const auto& message : kMessages) {
    EXPECT_NE(text.find(message.text), std::string::npos)
        << message.name << ": " << ShownBytes(message.text);
  }
}

// The Linux documents, in UTF-8: the copy of the guide made at build time (native builds only)
// and the two manual pages as the source holds them.
std::string Utf8GuidePath() {
#ifdef LINEMATE_UTF8_GUIDE
  return LINEMATE_UTF8_GUIDE;
#else
  return "";
#endif
}

TEST(Utf8Guide, IsTheGuideInUtf8WithLfLineEnds) {
  if (Utf8GuidePath().empty()) GTEST_SKIP() << "the Windows build makes no UTF-8 copy";
  const std::string copy = ReadFile(Utf8GuidePath());
  ASSERT_FALSE(copy.empty()) << "cannot read " << Utf8GuidePath();
  std::string expected = Utf8Of(ReadGuide());
  ASSERT_FALSE(expected.empty()) << "the guide does not convert from code page 932";
  for (std::size_t at = expected.find("\r\n"); at != std::string::npos;
       at = expected.find("\r\n", at)) {
    expected.erase(at, 1);
  }
  EXPECT_TRUE(copy == expected) << "the UTF-8 guide is not the guide converted";
  // The paths of the guide's examples keep their backslashes, as on the command prompt.
  EXPECT_NE(copy.find("C:\\work\\a.txt"), std::string::npos);
}

TEST(ManualPages, AreUtf8AndQuoteEveryMessage) {
  for (const char* page : {"/doc/linemate.1", "/man/ja/man1/linemate.1"}) {
    SCOPED_TRACE(page);
    const std::string text = ReadFile(std::string(LINEMATE_SOURCE_DIR) + page);
    ASSERT_FALSE(text.empty()) << "cannot read the page";
    const std::size_t fault = FirstUtf8Fault(text);
    EXPECT_EQ(fault, std::string::npos) << "not UTF-8 at byte " << fault;
    for (const auto& message : kMessages) {
      const std::string utf8 = Utf8Of(message.text);
      ASSERT_FALSE(utf8.empty()) << message.name << " does not convert";
      EXPECT_NE(text.find(utf8), std::string::npos) << message.name << ": " << utf8;
    }
    // The documentation folder is filled in when the page is installed.
    EXPECT_NE(text.find("@LINEMATE_DOCDIR@/linemate10.utf8.txt"), std::string::npos);
  }
}

}  // namespace
