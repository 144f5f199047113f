// The usage and version banner that a run prints instead of comparing.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "support/expected_texts.h"

enum class BannerVariant { kPlain, kShort, kLong };

inline void PrintTo(BannerVariant variant, std::ostream* os) {
  *os << (variant == BannerVariant::kPlain   ? "plain"
          : variant == BannerVariant::kShort ? "short"
                                             : "long");
}

// stem: the program's file name without its extension; noticeName: the file name that the name
// notice shows, when the program is not named as it was built.
inline std::string BannerText(BannerVariant variant, std::string_view stem,
                              const std::optional<std::string>& noticeName = std::nullopt) {
  const std::string usage = std::string(stem) + kUsageTail + "\r\n";
  std::string text = "\r\n" + kBannerPurpose + "\r\n" + kBannerResults + "\r\n\r\n" + usage;
  if (variant == BannerVariant::kShort) text += "\r\n" + kMoreHelp + "\r\n";
  if (variant == BannerVariant::kLong) {
    text += "\r\n" + kShortHelpSwitch + "\r\n" + kOtherHelpSwitches + "\r\n" + kGuidePointer +
            "\r\n\r\n" + kDuplicatesHead + "\r\n" + kDuplicatesBody + "\r\n" + kSameValuesHead +
            "\r\n" + kSameValuesBody + "\r\n" + kDifferencesHead + "\r\n" + kDifferencesBody +
            "\r\n\r\n" + usage;
  }
  text += "\r\n" + kVersionLine + "\r\n";
  if (noticeName) text += kNoticeHead + *noticeName + kNoticeTail + "\r\n";
  return text + kOwnershipLine + "\r\n";
}

// The banner of the program under test, which is named as it was built.
inline std::string ProgramBanner(BannerVariant variant) { return BannerText(variant, "linemate"); }
