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

BannerVariant VariantOf(SwitchCode code) {
  switch (code) {
    case SwitchCode::kLongHelp:
    case SwitchCode::kBareDoubleQuestion:
      return BannerVariant::kLong;
    case SwitchCode::kNoArguments:
      return BannerVariant::kPlain;
    default:
      return BannerVariant::kShort;
  }
}

// The program's own banners end their lines as the console does; the answers to the customary
// switch words follow the custom of the system that has those words.
struct BannerLines {
  std::string_view end = kLineEnd;
};

void PrintLine(const BannerLines& lines, std::string_view text) {
  PrintFixed(text);
  PrintFixed(lines.end);
}

void PrintUsageLine(const BannerLines& lines, std::string_view stem) {
  PrintPassed(stem);
  PrintLine(lines, kBannerUsageText);
}

// linemate, then the first and third character of the version: linemate10.txt for 1.0.
std::string DocumentFileName(std::string_view extension) {
  std::string name(kProgramName);
  name += kVersionText.substr(0, 1);
  name += kVersionText.substr(2, 1);
  name += extension;
  return name;
}

void PrintHead(const BannerLines& lines, std::string_view stem) {
  PrintLine(lines, "");
  PrintLine(lines, kBannerPurposeText);
  PrintLine(lines, kBannerResultText);
  PrintLine(lines, "");
  PrintUsageLine(lines, stem);
}

void PrintResultFiles(const BannerLines& lines, std::string_view stem) {
  PrintLine(lines, "");
  PrintLine(lines, kBannerDuplicateHead);
  PrintLine(lines, kBannerDuplicateBody);
  PrintLine(lines, kBannerSameValueHead);
  PrintLine(lines, kBannerSameValueBody);
  PrintLine(lines, kBannerDifferenceHead);
  PrintLine(lines, kBannerDifferenceBody);
  PrintLine(lines, "");
  PrintUsageLine(lines, stem);
}

void PrintLongHelp(const BannerLines& lines, std::string_view stem) {
  PrintLine(lines, kBannerShortHelpText);
  PrintLine(lines, kBannerSameSwitchesText);
  PrintFixed(kBannerDocumentHead);
  PrintFixed(DocumentFileName(".txt"));
  PrintLine(lines, kBannerDocumentTail);
  PrintResultFiles(lines, stem);
}

// The program's file name without its extension, from the running file rather than the command
// line, so that a renamed copy shows its own name.
std::string_view ProgramStem() {
  const std::string_view fileName = FileNameOf(platform::ProgramPath());
  return fileName.substr(0, fileName.rfind('.'));
}

// The version as the system's tools read it: the name and the number on the first line.
void PrintVersion(const BannerLines& lines) {
  PrintFixed(kProgramName);
  PrintFixed(" ");
  PrintLine(lines, kVersionText);
  PrintLine(lines, kOwnershipLine);
}

// The long help with what the customary words add: the words themselves, the quotes that keep a
// shell from expanding /?? as a pattern, and the guide where the package puts it.
void PrintCustomaryHelp(const BannerLines& lines) {
  const std::string_view stem = ProgramStem();
  PrintHead(lines, stem);
  PrintLine(lines, "");
  PrintLine(lines, kBannerShortHelpText);
  PrintLine(lines, kBannerSameSwitchesText);
  PrintLine(lines, kHelpCustomaryHelpText);
  PrintLine(lines, kHelpCustomaryVersionText);
  PrintLine(lines, kHelpQuoteSwitchesText);
  PrintFixed(kBannerDocumentHead);
  PrintPassed(kGuideFolder);
  PrintFixed("/");
  PrintFixed(DocumentFileName(".txt"));
  PrintLine(lines, kBannerDocumentTail);
  PrintFixed(kHelpUtf8GuideHead);
  PrintPassed(kGuideFolder);
  PrintFixed("/");
  PrintFixed(DocumentFileName(".utf8.txt"));
  PrintFixed("\"");
  PrintLine(lines, kIdeographicFullStop);
  PrintResultFiles(lines, stem);
  PrintLine(lines, "");
  PrintVersion(lines);
}

}  // namespace

void ShowBanner(SwitchCode code) {
  if (code == SwitchCode::kCustomaryHelp || code == SwitchCode::kVersionWord) {
    platform::WriteInLocaleEncoding(platform::ConsoleStream::kOutput);
    const BannerLines lines{"\n"};
    if (code == SwitchCode::kVersionWord) PrintVersion(lines);
    if (code == SwitchCode::kCustomaryHelp) PrintCustomaryHelp(lines);
    return;
  }

  const BannerLines lines;
  const std::string_view path = platform::ProgramPath();
  const std::string_view fileName = FileNameOf(path);
  const std::string_view stem = ProgramStem();
  std::string expectedName(kProgramName);
  expectedName += platform::ExecutableSuffix();

  PrintHead(lines, stem);
  const BannerVariant variant = VariantOf(code);
  if (variant != BannerVariant::kPlain) PrintLine(lines, "");
  if (variant == BannerVariant::kShort) PrintLine(lines, kBannerMoreHelpText);
  if (variant == BannerVariant::kLong) PrintLongHelp(lines, stem);

  PrintLine(lines, "");
  PrintFixed(kVersionLine);
  PrintFixed("  version ");
  PrintLine(lines, kVersionText);
  if (platform::LowerCaseText(fileName) != platform::LowerCaseText(expectedName)) {
    PrintFixed(" ( \"");
    PrintPassed(fileName);
    PrintLine(lines, "\" is not original name )");
  }
  PrintLine(lines, kOwnershipLine);
}
