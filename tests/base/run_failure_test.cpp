/*
 * Checks how a failure of the run is built and how its message reads. TextFileFailure,
 * InputOpenFailure and MemoryFailure each give a RunFailure, whose message is a list of pieces
 * that MessageText joins and whose final byte LastMessageByte returns. The trimming tests feed
 * system texts to InputOpenFailure and read the trimmed piece back by its place in that list.
 * Where trimming depends on double-byte characters, a test first chooses the code page and asserts
 * what IsLeadByte says of 0x81.
 */
#include "base/run_failure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <clocale>
#endif

#include "base/texts.h"
#include "platform/platform.h"
#include "support/code_page_test.h"
#include "support/shown_bytes.h"

namespace {

using platform::ErrorCondition;
using platform::SystemError;

using RunFailureTest = CodePageTest;

// The number is 64 bits wide, so that 4294967295, the largest unsigned 32-bit value, stays
// positive and is shown as such.
SystemError Error(ErrorCondition condition, std::int64_t number) { return {condition, number}; }

// The condition picks the text, not the number; only the last row shows the number.
TEST_F(RunFailureTest, TextFileFailureMessageFollowsTheCondition) {
  // The message is a string that owns its bytes: the kOther rows build theirs by concatenation,
  // and a view of that temporary would dangle.
  struct TextFileCase {
    SystemError error;
    std::string message;
  };
  // The numbers of the first four rows must not appear in their messages. Under kOther the number
  // follows in parentheses, and 0 is shown like the rest.
  const TextFileCase kCases[] = {
      {Error(ErrorCondition::kMissingFile, 2), std::string(kFileNotFoundText)},
      {Error(ErrorCondition::kMissingDirectory, 3), std::string(kPathNotFoundText)},
      {Error(ErrorCondition::kTooManyOpenFiles, 24), std::string(kTooManyOpenFilesText)},
      {Error(ErrorCondition::kAccessDenied, 13), std::string(kAccessDeniedText)},
      {Error(ErrorCondition::kOther, 112), std::string(kIoErrorText) + " (112)"},
      {Error(ErrorCondition::kOther, 5), std::string(kIoErrorText) + " (5)"},
      {Error(ErrorCondition::kOther, 0), std::string(kIoErrorText) + " (0)"},
      {Error(ErrorCondition::kOther, 4294967295), std::string(kIoErrorText) + " (4294967295)"},
  };
  for (const TextFileCase& c : kCases) {
    const RunFailure failure = TextFileFailure(FailurePoint::kWriteResult, c.error);
    EXPECT_EQ(failure.kind, FailureKind::kTextFile);
    EXPECT_EQ(failure.point, FailurePoint::kWriteResult);
    EXPECT_EQ(MessageText(failure), c.message) << "error number " << c.error.number;
  }
  // A second point shows that the caller's point is carried through, which a fixed kWriteResult
  // would not pass.
  EXPECT_EQ(TextFileFailure(FailurePoint::kCloseResult, Error(ErrorCondition::kOther, 1)).point,
            FailurePoint::kCloseResult);
}

// The bytes are spelled out here because a comparison with the named constants would hold whatever
// encoding those constants had.
TEST_F(RunFailureTest, FixedTextsAreShiftJisBytes) {
  // ファイルへのアクセスが拒否されました
  EXPECT_EQ(MessageText(TextFileFailure(FailurePoint::kCreateResult,
                                        Error(ErrorCondition::kAccessDenied, 5))),
            "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xD6\x82\xCC\x83\x41\x83\x4E\x83\x5A\x83\x58\x82"
            "\xAA\x8B\x91\x94\xDB\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD");
  // I/O エラー (28)
  EXPECT_EQ(
      MessageText(TextFileFailure(FailurePoint::kWriteResult, Error(ErrorCondition::kOther, 28))),
      "I/O \x83\x47\x83\x89\x81\x5B (28)");
  // ファイル "C:\a.txt". Access is denied は開けません
  EXPECT_EQ(MessageText(InputOpenFailure("C:\\a.txt", "Access is denied.\r\n")),
            "\x83\x74\x83\x40\x83\x43\x83\x8B \"C:\\a.txt\". Access is denied \x82\xCD\x8A\x4A\x82"
            "\xAF\x82\xDC\x82\xB9\x82\xF1");
}

// Only the path is a name, passed through as its bytes; the system's text is shown like the
// program's own, converted for a terminal.
TEST_F(RunFailureTest, InputOpenFailurePassesOnlyThePathThrough) {
  // The path ends in a full stop and a blank, both of which would be trimmed from a system text.
  const RunFailure failure = InputOpenFailure("/tmp/a. ", "No such file");
  EXPECT_EQ(failure.kind, FailureKind::kInputOpen);
  EXPECT_EQ(failure.point, FailurePoint::kOpenInput);
  std::vector<bool> names;
  std::string pieces;
  // The '|' after each piece makes the boundaries part of the comparison, so bytes that moved from
  // one piece to its neighbour would show.
  for (const MessagePiece& piece : failure.message) {
    names.push_back(piece.isName);
    pieces += std::string(piece.bytes()) + "|";
  }
  EXPECT_EQ(names, (std::vector<bool>{false, true, false, false, false}));
  // The path is never trimmed, only the system's text.
  EXPECT_EQ(pieces, std::string(kOpenFailureHead) + "|/tmp/a. |" + std::string(kOpenFailureMiddle) +
                        "|No such file|" + std::string(kOpenFailureTail) + "|");
}

struct TrimCase {
  std::string_view systemText;
  std::string_view trimmed;
};

// Index 3 is the system's text, after the head, the path and the middle; a change in the order of
// the pieces must be followed here. The bytes are copied while the temporary failure still exists.
std::string TrimmedBy(std::string_view systemText) {
  return std::string(InputOpenFailure("p", systemText).message[3].bytes());
}

void ExpectTrims(const TrimCase& c) {
  EXPECT_EQ(TrimmedBy(c.systemText), c.trimmed) << "system text " << ShownBytes(c.systemText);
}

TEST_F(RunFailureTest, TrimsTrailingBlanksControlsAndFullStops) {
  // Trimming works back from the end through any mix of these characters: "Access is denied.\r\n"
  // loses LF, CR and '.', then stops at 'd'. A full stop inside the text stays, as in "3.14", and
  // a text made up of nothing else becomes empty.
  static const TrimCase kCases[] = {
      {"No such file or directory", "No such file or directory"},
      {"Access is denied.\r\n", "Access is denied"},
      {"text. . \t\r\n", "text"},
      {"text...", "text"},
      {"x\x01\x1F", "x"},
      {" . \r\n", ""},
      {"", ""},
      {"a.b", "a.b"},
      {"  leading blanks stay", "  leading blanks stay"},
      {"3.14", "3.14"},
  };
  for (const TrimCase& c : kCases) ExpectTrims(c);
}

// 0x81 0x42 is the ideographic full stop only where 0x81 begins a character; after an odd run of
// lead bytes it is the second byte of one character followed by the letter 'B'.
TEST_F(RunFailureTest, TrimsTheDoubleByteFullStopWhereItIsACharacter) {
  if (!UseShiftJis()) GTEST_SKIP() << "no Shift_JIS code page on this system";
  // Were 0x81 no lead byte, the double-byte full stop would not exist and the rows below would
  // mean something else.
  ASSERT_TRUE(platform::IsLeadByte('\x81'));
  // In "\x81\x81\x42" the first two bytes form a character and 'B' is left, so nothing goes. With
  // three 0x81 the third pairs with 0x42 into a full stop, which goes and leaves "\x81\x81". 0x95
  // is a lead byte and takes the 0x81 after it, whereas 0xB1 is a character by itself and leaves
  // the full stop intact.
  static const TrimCase kCases[] = {
      // アクセスが拒否されました。 CR LF
      {"\x83\x41\x83\x4E\x83\x5A\x83\x58\x82\xAA\x8B\x91\x94\xDB\x82\xB3\x82\xEA\x82\xDC\x82\xB5"
       "\x82\xBD\x81\x42\r\n",
       "\x83\x41\x83\x4E\x83\x5A\x83\x58\x82\xAA\x8B\x91\x94\xDB\x82\xB3\x82\xEA\x82\xDC\x82\xB5"
       "\x82\xBD"},
      {"a\x81\x42", "a"},
      {"\x81\x42", ""},
      {"x\x81\x42.\x81\x42 \r\n", "x"},
      {"\x81\x81\x42", "\x81\x81\x42"},
      {"\x81\x81\x81\x42", "\x81\x81"},
      {"\x95\x81\x42", "\x95\x81\x42"},
      {"\xB1\x81\x42", "\xB1"},
      {"x\x81\x81\x42", "x\x81\x81\x42"},
  };
  for (const TrimCase& c : kCases) ExpectTrims(c);
}

#ifndef _WIN32
TEST_F(RunFailureTest, SingleByteCodePageHasNoDoubleByteFullStop) {
  UseSingleByte();
  ASSERT_FALSE(platform::IsLeadByte('\x81'));
  // Here 0x42 is a plain 'B', which ends the trimming: the second row loses its blank and '.' and
  // keeps the rest.
  static const TrimCase kCases[] = {
      {"a\x81\x42", "a\x81\x42"},
      {"x\x81\x42. ", "x\x81\x42"},
  };
  for (const TrimCase& c : kCases) ExpectTrims(c);
}
#endif

TEST_F(RunFailureTest, MessageTextJoinsThePieces) {
  // A piece may hold its bytes in either of its two text members, and one with both empty adds
  // nothing. The lone 0x81 at the end of the third piece is joined as it stands.
  const RunFailure failure{
      FailureKind::kTextFile,
      FailurePoint::kWriteResult,
      {{{false, "ab", ""}, {true, "", ""}, {true, "", "c\x81"}, {false, " d", ""}}}};
  EXPECT_EQ(MessageText(failure), "abc\x81 d");
  EXPECT_EQ(LastMessageByte(failure), 'd');
  // With no pieces there is no last byte, which is reported as nullopt and not as a zero byte.
  const RunFailure empty{FailureKind::kMemory, FailurePoint::kAllocate, {}};
  EXPECT_EQ(MessageText(empty), "");
  EXPECT_EQ(LastMessageByte(empty), std::nullopt);
  const RunFailure memory = MemoryFailure();
  EXPECT_EQ(memory.kind, FailureKind::kMemory);
  EXPECT_EQ(MessageText(memory), kOutOfMemoryText);
}

}  // namespace
