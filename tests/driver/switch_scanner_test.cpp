#include "driver/switch_scanner.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace {

struct ScanCase {
  std::vector<std::string> arguments;
  SwitchCode code;
};

// The words a Linux user expects, as the POSIX layer gives them; the program's own switches are
// tested without any (as on Windows), so that each table holds on every build.
constexpr platform::CustomarySwitch kGnuWords[] = {
    {"--help", platform::SwitchRequest::kLongHelp},
    {"-h", platform::SwitchRequest::kLongHelp},
    {"--version", platform::SwitchRequest::kVersion},
    {"-V", platform::SwitchRequest::kVersion},
};

template <std::size_t n>
void ExpectCodes(const ScanCase (&cases)[n],
                 std::span<const platform::CustomarySwitch> customary = {}) {
  for (const ScanCase& c : cases) {
    SCOPED_TRACE("arguments " + testing::PrintToString(c.arguments));
    EXPECT_EQ(static_cast<int>(ScanSwitches(c.arguments, customary)), static_cast<int>(c.code));
  }
}

TEST(ScanSwitches, NoArgumentsAndPlainNames) {
  static const ScanCase kCases[] = {
      {{}, SwitchCode::kNoArguments},
      {{"a.txt"}, SwitchCode::kNoSwitch},
      {{"a.txt", "b.txt"}, SwitchCode::kNoSwitch},
  };
  ExpectCodes(kCases);
}

// One row per test of the scan, in the scan's order, with the variants each test accepts.
TEST(ScanSwitches, EachTestGivesItsCode) {
  static const ScanCase kCases[] = {
      {{"/??"}, SwitchCode::kLongHelp},           {{"/???"}, SwitchCode::kLongHelp},
      {{"/??x"}, SwitchCode::kLongHelp},          {{"-??"}, SwitchCode::kLongHelp},
      {{"-?? more"}, SwitchCode::kLongHelp},      {{"+??"}, SwitchCode::kLongHelp},
      {{"/?"}, SwitchCode::kShortHelp},           {{"-?"}, SwitchCode::kShortHelp},
      {{"+?"}, SwitchCode::kShortHelp},           {{"/help"}, SwitchCode::kHelpWord},
      {{"/HELP"}, SwitchCode::kHelpWord},         {{"-Help"}, SwitchCode::kHelpWord},
      {{"+hElP"}, SwitchCode::kHelpWord},         {{"??"}, SwitchCode::kBareDoubleQuestion},
      {{"???"}, SwitchCode::kBareDoubleQuestion}, {{"??abc"}, SwitchCode::kBareDoubleQuestion},
      {{"?"}, SwitchCode::kBareQuestion},         {{"help"}, SwitchCode::kBareHelpWord},
      {{"HELP"}, SwitchCode::kBareHelpWord},      {{"HeLp"}, SwitchCode::kBareHelpWord},
  };
  ExpectCodes(kCases);
}

// Whole-argument tests take the argument exactly: nothing is trimmed, signs are not lower-cased.
TEST(ScanSwitches, NearMissesAreNoSwitches) {
  static const ScanCase kCases[] = {
      {{"/?x"}, SwitchCode::kNoSwitch},    {{"-h"}, SwitchCode::kNoSwitch},
      {{"/h"}, SwitchCode::kNoSwitch},     {{"--help"}, SwitchCode::kNoSwitch},
      {{"/help2"}, SwitchCode::kNoSwitch}, {{"help.txt"}, SwitchCode::kNoSwitch},
      {{"?x"}, SwitchCode::kNoSwitch},     {{"x?"}, SwitchCode::kNoSwitch},
      {{" /?"}, SwitchCode::kNoSwitch},    {{"/? "}, SwitchCode::kNoSwitch},
      {{"help "}, SwitchCode::kNoSwitch},  {{"\\?"}, SwitchCode::kNoSwitch},
      {{"*?"}, SwitchCode::kNoSwitch},     {{"/ ??"}, SwitchCode::kNoSwitch},
      {{"/hel"}, SwitchCode::kNoSwitch},   {{"helpp"}, SwitchCode::kNoSwitch},
      {{"/"}, SwitchCode::kNoSwitch},      {{"-"}, SwitchCode::kNoSwitch},
  };
  ExpectCodes(kCases);
}

// The first argument that passes any test decides, however late its test comes in the order.
TEST(ScanSwitches, PositionDecidesBeforeTestOrder) {
  static const ScanCase kCases[] = {
      {{"a.txt", "/?"}, SwitchCode::kShortHelp},
      {{"a.txt", "b.txt", "/??"}, SwitchCode::kLongHelp},
      {{"/?", "/??"}, SwitchCode::kShortHelp},
      {{"/??", "/?"}, SwitchCode::kLongHelp},
      {{"help", "b.txt"}, SwitchCode::kBareHelpWord},
      {{"a.txt", "help", "/??"}, SwitchCode::kBareHelpWord},
      {{"?", "-??"}, SwitchCode::kBareQuestion},
      {{"??", "/help"}, SwitchCode::kBareDoubleQuestion},
      {{"/?x", "-h", "HELP"}, SwitchCode::kBareHelpWord},
  };
  ExpectCodes(kCases);
}

// Customary words are whole arguments in exact case, and an argument decides by its position
// as any switch does; the program's own switches keep their codes beside them.
TEST(ScanSwitches, CustomaryWordsGiveTheirCodes) {
  static const ScanCase kCases[] = {
      {{"--help"}, SwitchCode::kCustomaryHelp},
      {{"-h"}, SwitchCode::kCustomaryHelp},
      {{"--version"}, SwitchCode::kVersionWord},
      {{"-V"}, SwitchCode::kVersionWord},
      {{"a.txt", "b.txt", "--version"}, SwitchCode::kVersionWord},
      {{"missing.txt", "-h"}, SwitchCode::kCustomaryHelp},
      {{"-V", "/?"}, SwitchCode::kVersionWord},
      {{"/?", "-V"}, SwitchCode::kShortHelp},
      {{"help", "--help"}, SwitchCode::kBareHelpWord},
      {{"./--help", "b.txt"}, SwitchCode::kNoSwitch},
      {{"--HELP"}, SwitchCode::kNoSwitch},
      {{"-H"}, SwitchCode::kNoSwitch},
      {{"-v"}, SwitchCode::kNoSwitch},
      {{"--version "}, SwitchCode::kNoSwitch},
      {{"--help=all"}, SwitchCode::kNoSwitch},
      {{"--vers"}, SwitchCode::kNoSwitch},
      {{"-hV"}, SwitchCode::kNoSwitch},
      {{"--"}, SwitchCode::kNoSwitch},
      {{"/??"}, SwitchCode::kLongHelp},
      {{"help"}, SwitchCode::kBareHelpWord},
      {{}, SwitchCode::kNoArguments},
  };
  ExpectCodes(kCases, kGnuWords);
}

}  // namespace
