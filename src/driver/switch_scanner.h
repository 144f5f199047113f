// Classifies the command-line arguments into one switch code, before any file is touched.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

enum class SwitchCode {
  kNoSwitch,
  kHelpWord,
  kShortHelp,
  kLongHelp,
  kBareHelpWord,
  kBareQuestion,
  kBareDoubleQuestion,
  kNoArguments,
  kCustomaryHelp,  // a customary word that asks for the long help
  kVersionWord,    // a customary word that asks for the version alone
};

// The first argument that passes any switch test decides; the tests run in a fixed order, the
// program's own first, then the words that are the custom on the system.
SwitchCode ScanSwitches(const std::vector<std::string>& arguments);

// The same scan with the customary words given, so that either system's set can be tested.
SwitchCode ScanSwitches(const std::vector<std::string>& arguments,
                        std::span<const platform::CustomarySwitch> customary);
