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

// The answers of the Linux program to its customary words, in UTF-8 with LF line ends, as a
// UTF-8 or ASCII locale gets them in every stream.
inline const std::string kVersionAnswer =
    "linemate 1.0\nCopyright (c) 2026 the linemate developers. MIT License.\n";

inline std::string CustomaryHelpText(std::string_view stem) {
  const std::string usage = std::string(stem) + " [/?[?]]|ファイル名 ファイル名\n";
  return "\n"
         "パラメータで指定した２ファイルを内部ソートし比較する。\n"
         "比較結果は件数を標準出力し、ファイルに書き出す。\n"
         "\n" +
         usage +
         "\n"
         " [/?]           簡単な使い方と、バージョン、作者情報を表示する。\n"
         "                [-?] [+?]でも同じ処理を行い、他のパラメータは無視する。\n"
         " [--help] [-h]  この使い方を表示する。\n"
         " [-V]           バージョンを表示する。[--version] でも同じ。\n"
         "                シェルでは /? と /?? を '/?' '/?\?' と引用符で囲む。\n"
         "                "
         "さらに詳しい説明は、\"/usr/share/doc/linemate/linemate10.txt\"参照のこと。\n"
         "                UTF-8 の写しは \"/usr/share/doc/linemate/linemate10.utf8.txt\"。\n"
         "\n"
         " ・それぞれのファイルで重複する行は、\n"
         " 　１行残して重複分を拡張子の前に\".duplicate\"を付加したファイルに書き出す。\n"
         " ・２つのファイルで同一行は、\n"
         " 　第１パラメータの拡張子の前に\".samevalue\"を付加したファイルに書き出す。\n"
         " ・２つのファイルで同一でない行は、\n"
         " 　それぞれの拡張子の前に\".difference\"を付加したファイルに書き出す。\n"
         "\n" +
         usage + "\n" + kVersionAnswer;
}
