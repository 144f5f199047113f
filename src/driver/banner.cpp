/*
 * Prints the help or version text in a fixed order: purpose, usage, an optional middle part, then
 * version and ownership. The switch code is first reduced to one of three variants, and only the
 * middle part depends on it. The program's own texts go through PrintFixed and names taken from
 * the running file through PrintPassed, so the two kinds of bytes stay apart.
 */
#include "driver/banner.h"

#include <string>
#include <string_view>

#include "base/console.h"
#include "base/file_names.h"
#include "base/texts.h"
#include "driver/version.h"
#include "platform/platform.h"

namespace {

constexpr std::string_view kProgramName = "linemate";
constexpr std::string_view kVersionLine = "\"linemate.exe\" for command-prompt of WindowsXP";
constexpr std::string_view kOwnershipLine =
    "Copyright (c) 2026 the linemate developers. MIT License.";

enum class BannerVariant { kPlain, kShort, kLong };

// Codes without a case get the short form, so a newly added code also lands there until it is
// given one.
BannerVariant VariantOf(SwitchCode code) {
  switch (code) {
    case SwitchCode::kLongHelp:
    case SwitchCode::kBareDoubleQuestion:
      return BannerVariant::kLong;
    case SwitchCode::kNoArguments:
    case SwitchCode::kVersionWord:
      return BannerVariant::kPlain;
    default:
      return BannerVariant::kShort;
  }
}

void PrintLine(std::string_view text) {
  PrintFixed(text);
  PrintFixed(kLineEnd);
}

void PrintUsageLine(std::string_view stem) {
  PrintPassed(stem);
  PrintLine(kBannerUsageText);
}

// linemate, then the first and third character of the version: linemate10.txt for 1.0.
std::string DocumentFileName() {
  std::string name(kProgramName);
  // Picked by position, so the version text must keep one character on each side of its separator:
  // 10.2 would give linemate1..txt.
  name += kVersionText.substr(0, 1);
  name += kVersionText.substr(2, 1);
  name += ".txt";
  return name;
}

void PrintLongHelp(std::string_view stem) {
  PrintLine(kBannerShortHelpText);
  PrintLine(kBannerSameSwitchesText);
  PrintFixed(kBannerDocumentHead);
  PrintFixed(DocumentFileName());
  PrintLine(kBannerDocumentTail);
  PrintLine("");
  PrintLine(kBannerDuplicateHead);
  PrintLine(kBannerDuplicateBody);
  PrintLine(kBannerSameValueHead);
  PrintLine(kBannerSameValueBody);
  PrintLine(kBannerDifferenceHead);
  PrintLine(kBannerDifferenceBody);
  PrintLine("");
  PrintUsageLine(stem);
}

}  // namespace

void ShowBanner(SwitchCode code) {
  // The name comes from the running file, not from the command line, so a renamed copy shows its
  // own name.
  const std::string_view path = platform::ProgramPath();
  const std::string_view fileName = FileNameOf(path);
  // Only the last suffix goes: linemate.old.exe leaves linemate.old. Without a dot, rfind gives
  // npos and substr keeps the whole name.
  const std::string_view stem = fileName.substr(0, fileName.rfind('.'));
  std::string expectedName(kProgramName);
  expectedName += platform::ExecutableSuffix();

  PrintLine("");
  PrintLine(kBannerPurposeText);
  PrintLine(kBannerResultText);
  PrintLine("");
  PrintUsageLine(stem);

  const BannerVariant variant = VariantOf(code);
  if (variant != BannerVariant::kPlain) PrintLine("");
  if (variant == BannerVariant::kShort) PrintLine(kBannerMoreHelpText);
  if (variant == BannerVariant::kLong) PrintLongHelp(stem);

  PrintLine("");
  PrintFixed(kVersionLine);
  PrintFixed("  version ");
  PrintLine(kVersionText);
  // Both sides are lower-cased, so LINEMATE.EXE still counts as the expected name where the suffix
  // is .exe.
  if (platform::LowerCaseText(fileName) != platform::LowerCaseText(expectedName)) {
    PrintFixed(" ( \"");
    PrintPassed(fileName);
    PrintLine("\" is not original name )");
  }
  PrintLine(kOwnershipLine);
}
