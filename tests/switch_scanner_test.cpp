#include "driver/switch_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ScanCase {
  std::vector<std::string> arguments;
  SwitchCode code;
};

template <std::size_t n>
void ExpectCodes(const ScanCase (&cases)[n]) {
  for (const ScanCase& c : cases) {
    SCOPED_TRACE("arguments " + testing::PrintToString(c.arguments));
    EXPECT_EQ(static_cast<int>(ScanSwitches(c.arguments)), static_cast<int>(c.code));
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

}  // namespace
