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
      {{}, SwitchCode::NoArguments},
      {{"a.txt"}, SwitchCode::NoSwitch},
      {{"a.txt", "b.txt"}, SwitchCode::NoSwitch},
  };
  ExpectCodes(kCases);
}

// One row per test of the scan, in the scan's order, with the variants each test accepts.
TEST(ScanSwitches, EachTestGivesItsCode) {
  static const ScanCase kCases[] = {
      {{"/??"}, SwitchCode::LongHelp},           {{"/???"}, SwitchCode::LongHelp},
      {{"/??x"}, SwitchCode::LongHelp},          {{"-??"}, SwitchCode::LongHelp},
      {{"-?? more"}, SwitchCode::LongHelp},      {{"+??"}, SwitchCode::LongHelp},
      {{"/?"}, SwitchCode::ShortHelp},           {{"-?"}, SwitchCode::ShortHelp},
      {{"+?"}, SwitchCode::ShortHelp},           {{"/help"}, SwitchCode::HelpWord},
      {{"/HELP"}, SwitchCode::HelpWord},         {{"-Help"}, SwitchCode::HelpWord},
      {{"+hElP"}, SwitchCode::HelpWord},         {{"??"}, SwitchCode::BareDoubleQuestion},
      {{"???"}, SwitchCode::BareDoubleQuestion}, {{"??abc"}, SwitchCode::BareDoubleQuestion},
      {{"?"}, SwitchCode::BareQuestion},         {{"help"}, SwitchCode::BareHelpWord},
      {{"HELP"}, SwitchCode::BareHelpWord},      {{"HeLp"}, SwitchCode::BareHelpWord},
  };
  ExpectCodes(kCases);
}

// Whole-argument tests take the argument exactly: nothing is trimmed, signs are not lower-cased.
TEST(ScanSwitches, NearMissesAreNoSwitches) {
  static const ScanCase kCases[] = {
      {{"/?x"}, SwitchCode::NoSwitch},    {{"-h"}, SwitchCode::NoSwitch},
      {{"/h"}, SwitchCode::NoSwitch},     {{"--help"}, SwitchCode::NoSwitch},
      {{"/help2"}, SwitchCode::NoSwitch}, {{"help.txt"}, SwitchCode::NoSwitch},
      {{"?x"}, SwitchCode::NoSwitch},     {{"x?"}, SwitchCode::NoSwitch},
      {{" /?"}, SwitchCode::NoSwitch},    {{"/? "}, SwitchCode::NoSwitch},
      {{"help "}, SwitchCode::NoSwitch},  {{"\\?"}, SwitchCode::NoSwitch},
      {{"*?"}, SwitchCode::NoSwitch},     {{"/ ??"}, SwitchCode::NoSwitch},
      {{"/hel"}, SwitchCode::NoSwitch},   {{"helpp"}, SwitchCode::NoSwitch},
      {{"/"}, SwitchCode::NoSwitch},      {{"-"}, SwitchCode::NoSwitch},
  };
  ExpectCodes(kCases);
}

// The first argument that passes any test decides, however late its test comes in the order.
TEST(ScanSwitches, PositionDecidesBeforeTestOrder) {
  static const ScanCase kCases[] = {
      {{"a.txt", "/?"}, SwitchCode::ShortHelp},
      {{"a.txt", "b.txt", "/??"}, SwitchCode::LongHelp},
      {{"/?", "/??"}, SwitchCode::ShortHelp},
      {{"/??", "/?"}, SwitchCode::LongHelp},
      {{"help", "b.txt"}, SwitchCode::BareHelpWord},
      {{"a.txt", "help", "/??"}, SwitchCode::BareHelpWord},
      {{"?", "-??"}, SwitchCode::BareQuestion},
      {{"??", "/help"}, SwitchCode::BareDoubleQuestion},
      {{"/?x", "-h", "HELP"}, SwitchCode::BareHelpWord},
  };
  ExpectCodes(kCases);
}

// Customary words are whole arguments in exact case, and an argument decides by its position
// as any switch does; the program's own switches keep their codes beside them.
TEST(ScanSwitches, CustomaryWordsGiveTheirCodes) {
  static const ScanCase kCases[] = {
      {{"--help"}, SwitchCode::LongHelp},
      {{"-h"}, SwitchCode::LongHelp},
      {{"--version"}, SwitchCode::VersionWord},
      {{"-V"}, SwitchCode::VersionWord},
      {{"a.txt", "b.txt", "--version"}, SwitchCode::VersionWord},
      {{"missing.txt", "-h"}, SwitchCode::LongHelp},
      {{"-V", "/?"}, SwitchCode::VersionWord},
      {{"/?", "-V"}, SwitchCode::ShortHelp},
      {{"help", "--help"}, SwitchCode::BareHelpWord},
      {{"./--help", "b.txt"}, SwitchCode::NoSwitch},
      {{"--HELP"}, SwitchCode::NoSwitch},
      {{"-H"}, SwitchCode::NoSwitch},
      {{"-v"}, SwitchCode::NoSwitch},
      {{"--version "}, SwitchCode::NoSwitch},
      {{"--help=all"}, SwitchCode::NoSwitch},
      {{"--vers"}, SwitchCode::NoSwitch},
      {{"-hV"}, SwitchCode::NoSwitch},
      {{"--"}, SwitchCode::NoSwitch},
      {{"/??"}, SwitchCode::LongHelp},
      {{"help"}, SwitchCode::BareHelpWord},
      {{}, SwitchCode::NoArguments},
  };
  ExpectCodes(kCases, kGnuWords);
}

}  // namespace
