/*
 * Checks MarkedFileName, which puts a marker in front of a file name's extension, and FileNameOf,
 * which gives the part after the last delimiter. The tests walk tables of literal arguments and
 * expected results through two shared helpers, with separate rows where Windows and POSIX
 * delimiters lead to different answers. Tests that depend on double-byte characters first choose a
 * code page and assert what IsLeadByte says of 0x95, since the same bytes give other results in
 * another code page.
 */
#include "base/file_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <clocale>
#endif

#include "platform/platform.h"
#include "support/code_page_test.h"
#include "support/shown_bytes.h"

namespace {

using FileNamesTest = CodePageTest;

// The members are views, so a row must point at storage that outlives it, as the string literals
// here do.
struct NameCase {
  std::string_view argument;
  std::string_view result;
};

// The failure would carry this helper's line for any row, so the message names the argument.
// EXPECT rather than ASSERT lets the loop go on to the next row.
void ExpectMarked(const NameCase& c, std::string_view marker) {
  EXPECT_EQ(MarkedFileName(c.argument, marker), c.result) << "argument " << ShownBytes(c.argument);
}

void ExpectFileName(const NameCase& c) {
  EXPECT_EQ(std::string(FileNameOf(c.argument)), c.result) << "path " << ShownBytes(c.argument);
}

// Windows stops the scan at '\' and ':'; POSIX only at '/'. The delimiters are the only difference.
TEST_F(FileNamesTest, MarkerGoesBeforeTheExtension) {
  // The rows before the #ifdef hold on both platforms, because the scan from the right meets a '.'
  // before any delimiter, or there is no '.' at all. "dir.x/data" differs: with '/' as a delimiter
  // the scan ends there and the marker goes at the end, without it the scan runs on to the '.' of
  // "dir.x".
  static const NameCase kCases[] = {
      {"data.txt", "data.duplicate.txt"},
      {"data", "data.duplicate"},
      {"archive.tar.gz", "archive.tar.duplicate.gz"},
      {"name.", "name.duplicate."},
      {".profile", ".duplicate.profile"},
      {".", ".duplicate."},
      {"", ".duplicate"},
      {"C:\\work\\list.csv", "C:\\work\\list.duplicate.csv"},
      {"C:list", "C:list.duplicate"},
      {"C:.profile", "C:.duplicate.profile"},
#ifdef _WIN32
      {"dir.x/data", "dir.duplicate.x/data"},
      {"..\\logs.old\\server", "..\\logs.old\\server.duplicate"},
      {"dir.x\\", "dir.x\\.duplicate"},
      {"a.b:c", "a.b:c.duplicate"},
      {"dir.x\\.profile", "dir.x\\.duplicate.profile"},
#else
      {"dir.x/data", "dir.x/data.duplicate"},
      {"..\\logs.old\\server", "..\\logs.duplicate.old\\server"},
      {"dir.x\\", "dir.duplicate.x\\"},
      {"a.b:c", "a.duplicate.b:c"},
      {"dir.x/.profile", "dir.x/.duplicate.profile"},
      {"dir.x/", "dir.x/.duplicate"},
#endif
  };
  for (const NameCase& c : kCases) ExpectMarked(c, ".duplicate");
}

TEST_F(FileNamesTest, EveryMarkerIsInsertedTheSameWay) {
  // The marker brings its own leading '.', and none is added: "server" becomes
  // "server.difference".
  EXPECT_EQ(MarkedFileName("list.csv", ".samevalue"), "list.samevalue.csv");
  EXPECT_EQ(MarkedFileName("list.csv", ".difference"), "list.difference.csv");
  EXPECT_EQ(MarkedFileName("server", ".difference"), "server.difference");
}

TEST_F(FileNamesTest, FileNameIsThePartAfterTheLastDelimiter) {
  // A trailing delimiter leaves an empty name, and a path without a delimiter of the platform
  // comes back whole.
  static const NameCase kCases[] = {
      {"a.txt", "a.txt"},
      {"", ""},
#ifdef _WIN32
      {"C:\\work\\a.txt", "a.txt"},
      {"C:a.txt", "a.txt"},
      {"\\\\server\\share\\lm.exe", "lm.exe"},
      {"dir\\", ""},
      {"dir/a.txt", "dir/a.txt"},
#else
      {"/usr/bin/linemate", "linemate"},
      {"dir/a.txt", "a.txt"},
      {"dir/", ""},
      {"C:\\work\\a.txt", "C:\\work\\a.txt"},
#endif
  };
  for (const NameCase& c : kCases) ExpectFileName(c);
}

// In code page 932, 0x95 0x5C is one character; its second byte is no '\'. A byte counts as a
// second byte when an odd run of lead bytes stands right before it, even where that byte ('.' or
// '/') could not end a real character.
TEST_F(FileNamesTest, SecondBytesOfDoubleByteCharactersNeverStopTheScan) {
  if (!UseShiftJis()) GTEST_SKIP() << "no Shift_JIS code page on this system";
  // The expected results below rest on 0x95 opening a double-byte character, so the test stops
  // here if the code page says otherwise.
  ASSERT_TRUE(platform::IsLeadByte('\x95'));
  // In "\x95\x95\x95.txt" the first two bytes pair up and the third takes the '.', so no extension
  // is left and the marker goes at the end. With two lead bytes the '.' stands alone and counts.
  // In "\x95z\x95.txt" the 'z' ends the run, which leaves one lead byte before the '.'.
  static const NameCase kMarked[] = {
      {"a.\x95\x5C", "a.duplicate.\x95\x5C"},
      {"\x95.txt", "\x95.txt.duplicate"},
      {"\x95\x95.txt", "\x95\x95.duplicate.txt"},
      {"\x95\x95\x95.txt", "\x95\x95\x95.txt.duplicate"},
      {"\x95z\x95.txt", "\x95z\x95.txt.duplicate"},
      // 0xA0 to 0xDF are single-byte characters.
      {"\xB1.txt", "\xB1.duplicate.txt"},
#ifdef _WIN32
      {"a.b\x95\x5C", "a.duplicate.b\x95\x5C"},
      {"a.b\\\x95\x5C", "a.b\\\x95\x5C.duplicate"},
      {"a.b\x81\x81\\c", "a.b\x81\x81\\c.duplicate"},
#else
      {"a.b\x95/c", "a.duplicate.b\x95/c"},
      {"a.b\x81\x81/c", "a.b\x81\x81/c.duplicate"},
#endif
  };
  for (const NameCase& c : kMarked) ExpectMarked(c, ".duplicate");

  // A delimiter after one lead byte belongs to the name, so "C:\x95:x" is cut at its first ':'.
  // After two it is a real delimiter again.
  static const NameCase kFileNames[] = {
#ifdef _WIN32
      {"dir\\\x95\x5Cx", "\x95\x5Cx"},
      {"dir\\\x81\x81\\name", "name"},
      {"C:\x95:x", "\x95:x"},
#else
      {"dir/\x95/name", "\x95/name"},
      {"dir/\x81\x81/name", "name"},
#endif
  };
  for (const NameCase& c : kFileNames) ExpectFileName(c);
}

#ifndef _WIN32
// The same bytes in a single-byte code page: every '.', '/' stops the scan.
TEST_F(FileNamesTest, SingleByteCodePageHasNoSecondBytes) {
  UseSingleByte();
  ASSERT_FALSE(platform::IsLeadByte('\x95'));
  // With no lead bytes, "\x95.txt" has a real extension, and the '/' in "a.b\x95/c" ends the scan
  // before it reaches the '.'.
  static const NameCase kMarked[] = {
      {"a.\x95\x5C", "a.duplicate.\x95\x5C"},
      {"\x95.txt", "\x95.duplicate.txt"},
      {"\x95\x95\x95.txt", "\x95\x95\x95.duplicate.txt"},
      {"a.b\x95/c", "a.b\x95/c.duplicate"},
  };
  for (const NameCase& c : kMarked) ExpectMarked(c, ".duplicate");
  ExpectFileName({"dir/\x95/name", "name"});
}
#endif

}  // namespace
