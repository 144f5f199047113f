#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

bool NoLeadBytes(char) { return false; }

// The lead bytes of code page 932.
bool ShiftJisLeadBytes(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC);
}

struct SplitCase {
  std::string_view line;
  std::vector<std::string> arguments;
};

void ExpectSplits(const SplitCase& c, bool (*isLeadByte)(char)) {
  SCOPED_TRACE("command line " + testing::PrintToString(std::string(c.line)));
  EXPECT_EQ(SplitCommandLine(c.line, isLeadByte), c.arguments);
}

using Args = std::vector<std::string>;

TEST(SplitCommandLine, SplitsAtEveryBlankFromOneTo32) {
  static const SplitCase kCases[] = {
      {"prog a b", Args{"a", "b"}},
      {"prog   a \t b  ", Args{"a", "b"}},
      {"prog\ta\x01x\x1Fy\x20z", Args{"a", "x", "y", "z"}},
      {"prog a\r\nb", Args{"a", "b"}},
      {"  prog a", Args{"a"}},
      // 33 and up are ordinary bytes, 0x7F and the bytes above 0x7F included.
      {"prog !a\x7F\x80\xFF", Args{"!a\x7F\x80\xFF"}},
  };
  for (const SplitCase& c : kCases) ExpectSplits(c, NoLeadBytes);
}

TEST(SplitCommandLine, QuotesGroupBlanksAndTouchingStretchesJoin) {
  static const SplitCase kCases[] = {
      {"prog \"a b\" c", Args{"a b", "c"}},
      {"prog \"a\tb\"", Args{"a\tb"}},
      {"prog x\"a b\"y z", Args{"xa by", "z"}},
      {"prog \"a\"\"b\" c", Args{"ab", "c"}},
      {"prog \"a\"b\"c d\"", Args{"abc d"}},
      // An open quote runs to the end of the line.
      {"prog \"a b", Args{"a b"}},
      {"prog a\"b c", Args{"ab c"}},
      {"prog \" a", Args{" a"}},
  };
  for (const SplitCase& c : kCases) ExpectSplits(c, NoLeadBytes);
}

TEST(SplitCommandLine, BackslashIsAnOrdinaryByte) {
  static const SplitCase kCases[] = {
      {"prog C:\\dir\\ x", Args{"C:\\dir\\", "x"}},
      {"prog a\\\"b c\"", Args{"a\\b c"}},
      {"prog \"C:\\dir\\\" x", Args{"C:\\dir\\", "x"}},
      {"prog \\\\", Args{"\\\\"}},
  };
  for (const SplitCase& c : kCases) ExpectSplits(c, NoLeadBytes);
}

TEST(SplitCommandLine, EmptyQuotePairsWhereAnArgumentBeginsAreSkipped) {
  static const SplitCase kCases[] = {
      {"prog \"\" a", Args{"a"}},        {"prog \"\"\"\" a \"\"", Args{"a"}},
      {"prog a \"\" b", Args{"a", "b"}}, {"prog \"\"a", Args{"a"}},
      {"prog \"\"\"a b\"", Args{"a b"}}, {"\"\" prog a", Args{"a"}},
  };
  for (const SplitCase& c : kCases) ExpectSplits(c, NoLeadBytes);
}

TEST(SplitCommandLine, LoneQuoteAtTheEndEndsTheList) {
  static const SplitCase kCases[] = {
      {"prog a \"", Args{"a"}},
      {"prog a \"\"\"", Args{"a"}},
      {"prog \"", Args{}},
      {"\"", Args{}},
      // A quote with a blank after it is a quoted blank, which is an argument.
      {"prog a \" ", Args{"a", " "}},
  };
  for (const SplitCase& c : kCases) ExpectSplits(c, NoLeadBytes);
}

TEST(SplitCommandLine, ProgramNameIsSkipped) {
  static const SplitCase kCases[] = {
      {"", Args{}},
      {"   ", Args{}},
      {"prog", Args{}},
      {"prog   ", Args{}},
      {"\"C:\\Program Files\\linemate.exe\" a.txt b.txt", Args{"a.txt", "b.txt"}},
      {"C:\\bin\\lm\"x y\"z a", Args{"a"}},
  };
  for (const SplitCase& c : kCases) ExpectSplits(c, NoLeadBytes);
}

// A lead byte takes the byte after it into its character, so that byte can neither close a quote
// nor end the argument; a lead byte at the very end stands alone.
TEST(SplitCommandLine, StepsOverDoubleByteCharacters) {
  struct DoubleByteCase {
    std::string_view line;
    std::vector<std::string> withLeadBytes;
    std::vector<std::string> withoutLeadBytes;
  };
  static const DoubleByteCase kCases[] = {
      {"prog \"a\x81\" b", Args{"a\x81\" b"}, Args{"a\x81", "b"}},
      {"prog \x81\"x y\"", Args{"\x81\"x", "y"}, Args{"\x81x y"}},
      {"prog \xE0 x", Args{"\xE0 x"}, Args{"\xE0", "x"}},
      {"prog \"\x95\x5C b\" c", Args{"\x95\x5C b", "c"}, Args{"\x95\x5C b", "c"}},
      {"prog a\x81", Args{"a\x81"}, Args{"a\x81"}},
      // 0xA0 to 0xDF are single-byte characters in code page 932.
      {"prog \xA0 x", Args{"\xA0", "x"}, Args{"\xA0", "x"}},
  };
  for (const DoubleByteCase& c : kCases) {
    ExpectSplits({c.line, c.withLeadBytes}, ShiftJisLeadBytes);
    ExpectSplits({c.line, c.withoutLeadBytes}, NoLeadBytes);
  }
}

}  // namespace
