/*
 * Reduces the whole command line to a single SwitchCode. The one-parameter ScanSwitches supplies
 * the platform's customary words to the other, which tries each argument against kSwitchTests
 * through Passes and then against those words, translated by CodeOf. Nothing is kept between
 * calls.
 */
#include "driver/switch_scanner.h"

#include <string_view>

#include "platform/platform.h"

namespace {

enum class Match { kPrefix, kWhole, kWholeLowerCased };

struct SwitchTest {
  Match match;
  // Must be lower case under kWholeLowerCased, since only the argument is lowered.
  std::string_view literal;
  SwitchCode code;
};

constexpr SwitchTest kSwitchTests[] = {
    {Match::kPrefix, "/??", SwitchCode::kLongHelp},
    {Match::kPrefix, "-??", SwitchCode::kLongHelp},
    {Match::kPrefix, "+??", SwitchCode::kLongHelp},
    {Match::kWhole, "/?", SwitchCode::kShortHelp},
    {Match::kWhole, "-?", SwitchCode::kShortHelp},
    {Match::kWhole, "+?", SwitchCode::kShortHelp},
    {Match::kWholeLowerCased, "/help", SwitchCode::kHelpWord},
    {Match::kWholeLowerCased, "-help", SwitchCode::kHelpWord},
    {Match::kWholeLowerCased, "+help", SwitchCode::kHelpWord},
    {Match::kPrefix, "??", SwitchCode::kBareDoubleQuestion},
    {Match::kWhole, "?", SwitchCode::kBareQuestion},
    {Match::kWholeLowerCased, "help", SwitchCode::kBareHelpWord},
};

bool Passes(const SwitchTest& test, std::string_view argument, const std::string& lowered) {
  switch (test.match) {
    case Match::kPrefix:
      return argument.substr(0, test.literal.size()) == test.literal;
    case Match::kWhole:
      return argument == test.literal;
    case Match::kWholeLowerCased:
      return lowered == test.literal;
  }
  return false;
}

SwitchCode CodeOf(platform::SwitchRequest request) {
  switch (request) {
    case platform::SwitchRequest::kLongHelp:
      return SwitchCode::kCustomaryHelp;
    case platform::SwitchRequest::kVersion:
      return SwitchCode::kVersionWord;
  }
  return SwitchCode::kNoSwitch;
}

}  // namespace

SwitchCode ScanSwitches(const std::vector<std::string>& arguments) {
  return ScanSwitches(arguments, platform::CustomarySwitches());
}

SwitchCode ScanSwitches(const std::vector<std::string>& arguments,
                        std::span<const platform::CustomarySwitch> customary) {
  // Kept apart from kNoSwitch, which RunProgram takes as a request to compare.
  if (arguments.empty()) return SwitchCode::kNoArguments;
  // Argument order outranks test order: "a.txt --help /?" gives kCustomaryHelp.
  for (const std::string& argument : arguments) {
    const std::string lowered = platform::LowerCaseText(argument);
    for (const SwitchTest& test : kSwitchTests) {
      if (Passes(test, argument, lowered)) return test.code;
    }
    for (const platform::CustomarySwitch& word : customary) {
      if (argument == word.word) return CodeOf(word.request);
    }
  }
  return SwitchCode::kNoSwitch;
}
