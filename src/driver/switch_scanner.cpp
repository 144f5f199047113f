#include "driver/switch_scanner.h"

#include <string_view>

#include "platform/platform.h"

namespace {

enum class Match { kPrefix, kWhole, kWholeLowerCased };

struct SwitchTest {
  Match match;
  std::string_view literal;
  SwitchCode code;
};

constexpr SwitchTest kSwitchTests[] = {
    {Match::kPrefix, "/??", SwitchCode::LongHelp},
    {Match::kPrefix, "-??", SwitchCode::LongHelp},
    {Match::kPrefix, "+??", SwitchCode::LongHelp},
    {Match::kWhole, "/?", SwitchCode::ShortHelp},
    {Match::kWhole, "-?", SwitchCode::ShortHelp},
    {Match::kWhole, "+?", SwitchCode::ShortHelp},
    {Match::kWholeLowerCased, "/help", SwitchCode::HelpWord},
    {Match::kWholeLowerCased, "-help", SwitchCode::HelpWord},
    {Match::kWholeLowerCased, "+help", SwitchCode::HelpWord},
    {Match::kPrefix, "??", SwitchCode::BareDoubleQuestion},
    {Match::kWhole, "?", SwitchCode::BareQuestion},
    {Match::kWholeLowerCased, "help", SwitchCode::BareHelpWord},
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
      return SwitchCode::LongHelp;
    case platform::SwitchRequest::kVersion:
      return SwitchCode::VersionWord;
  }
  return SwitchCode::NoSwitch;
}

}  // namespace

SwitchCode ScanSwitches(const std::vector<std::string>& arguments) {
  return ScanSwitches(arguments, platform::CustomarySwitches());
}

SwitchCode ScanSwitches(const std::vector<std::string>& arguments,
                        std::span<const platform::CustomarySwitch> customary) {
  if (arguments.empty()) return SwitchCode::NoArguments;
  for (const std::string& argument : arguments) {
    const std::string lowered = platform::LowerCaseText(argument);
    for (const SwitchTest& test : kSwitchTests) {
      if (Passes(test, argument, lowered)) return test.code;
    }
    for (const platform::CustomarySwitch& word : customary) {
      if (argument == word.word) return CodeOf(word.request);
    }
  }
  return SwitchCode::NoSwitch;
}
