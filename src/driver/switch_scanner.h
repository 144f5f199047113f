// Classifies the command-line arguments into one switch code, before any file is touched.
#pragma once

#include <string>
#include <vector>

enum class SwitchCode {
  NoSwitch = 0,
  HelpWord = 1,
  ShortHelp = 2,
  LongHelp = 3,
  BareHelpWord = 6,
  BareQuestion = 7,
  BareDoubleQuestion = 8,
  NoArguments = 9,
};

// The first argument that passes any switch test decides; the tests run in a fixed order.
SwitchCode ScanSwitches(const std::vector<std::string>& arguments);
