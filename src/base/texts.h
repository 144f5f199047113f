// The program's fixed texts, as the Shift_JIS (code page 932) bytes it writes.
// Each comment shows the text and says where it is used.
#pragma once

#include <string_view>

// "第１パラメータ指定のファイルが見つかりません。": argument 1 names no existing file
inline constexpr std::string_view kFirstArgumentMissingText =
    "\x91\xE6\x82P\x83p\x83\x89\x83\x81\x81[\x83^\x8Ew\x92\xE8\x82\xCC\x83t\x83@\x83"
    "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
    "B";
// "第２パラメータ指定のファイルが見つかりません。": argument 2 names no existing file
inline constexpr std::string_view kSecondArgumentMissingText =
    "\x91\xE6\x82Q\x83p\x83\x89\x83\x81\x81[\x83^\x8Ew\x92\xE8\x82\xCC\x83t\x83@\x83"
    "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
    "B";
// "比較するファイルの指定が同じです。": both arguments name the same file
inline constexpr std::string_view kSameFileText =
    "\x94\xE4\x8Ar\x82\xB7\x82\xE9\x83t\x83@\x83"
    "C\x83\x8B\x82\xCC\x8Ew\x92\xE8\x82\xAA\x93\xAF\x82\xB6\x82\xC5\x82\xB7\x81"
    "B";
// "結果ファイル名が比較するファイルと同じです。": a result file name names one of the inputs
inline constexpr std::string_view kResultNamesInputText =
    "\x8C\x8B\x89\xCA\x83t\x83@\x83"
    "C\x83\x8B\x96\xBC\x82\xAA\x94\xE4\x8Ar\x82\xB7\x82\xE9\x83t\x83@\x83"
    "C\x83\x8B\x82\xC6\x93\xAF\x82\xB6\x82\xC5\x82\xB7\x81"
    "B";
// "はゼロ件": follows the quoted name of an input without lines
inline constexpr std::string_view kZeroLinesText = "\x82\xCD\x83[\x83\x8D\x8C\x8F";
// " がモジュール ": report line 1, between kind and module
inline constexpr std::string_view kReportAtModuleText =
    " \x82\xAA\x83\x82\x83W\x83\x85\x81[\x83\x8B ";
// " の ": report line 1, between module and position
inline constexpr std::string_view kReportPositionText = " \x82\xCC ";
// " で発生しました。": report line 1, after the position
inline constexpr std::string_view kReportOccurredText =
    " \x82\xC5\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81"
    "B";
// "ファイル "": open failure, before the full path
inline constexpr std::string_view kOpenFailureHead =
    "\x83t\x83@\x83"
    "C\x83\x8B \"";
// "". ": open failure, between full path and system text
inline constexpr std::string_view kOpenFailureMiddle = "\". ";
// " は開けません": open failure, after the system text
inline constexpr std::string_view kOpenFailureTail =
    " \x82\xCD\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1";
// "ファイルが見つかりません": system error: file not found
inline constexpr std::string_view kFileNotFoundText =
    "\x83t\x83@\x83"
    "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// "ファイル名の指定が間違っています": system error: path not found
inline constexpr std::string_view kPathNotFoundText =
    "\x83t\x83@\x83"
    "C\x83\x8B\x96\xBC\x82\xCC\x8Ew\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xA2\x82\xDC"
    "\x82\xB7";
// "オープンしたファイルが多すぎます": system error: too many open files
inline constexpr std::string_view kTooManyOpenFilesText =
    "\x83I\x81[\x83v\x83\x93\x82\xB5\x82\xBD\x83t\x83@\x83"
    "C\x83\x8B\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xDC\x82\xB7";
// "ファイルへのアクセスが拒否されました": system error: access denied
inline constexpr std::string_view kAccessDeniedText =
    "\x83t\x83@\x83"
    "C\x83\x8B\x82\xD6\x82\xCC\x83"
    "A\x83N\x83Z\x83X\x82\xAA\x8B\x91\x94\xDB\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// "I/O エラー": any other system error, before its number
inline constexpr std::string_view kIoErrorText = "I/O \x83G\x83\x89\x81[";
// "読み込み中に内容が変更されました": an input changed while it was read in pieces
inline constexpr std::string_view kInputChangedText =
    "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x92\x86\x82\xC9\x93\xE0\x97"
    "e\x82\xAA\x95\xCF\x8DX\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// "メモリが足りません": memory exhausted
inline constexpr std::string_view kOutOfMemoryText =
    "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// "日付に変換できない値が渡されました": a time stamp cannot be formed
inline constexpr std::string_view kTimeStampText =
    "\x93\xFA\x95t\x82\xC9\x95\xCF\x8A\xB7\x82\xC5\x82\xAB\x82\xC8\x82\xA2\x92l\x82\xAA\x93n\x82"
    "\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// "読み込み": progress line: reading an input
inline constexpr std::string_view kProgressReadingText = "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD";
// "並べ替え": progress line: sorting the lines
inline constexpr std::string_view kProgressSortingText = "\x95\xC0\x82\xD7\x91\xD6\x82\xA6";
// "一時ファイル書き出し": progress line: writing sorted runs to temporary files
inline constexpr std::string_view kProgressWritingRunsText =
    "\x88\xEA\x8E\x9E\x83t\x83@\x83"
    "C\x83\x8B\x8F\x91\x82\xAB\x8Fo\x82\xB5";
// "照合": progress line: merging into the result files
inline constexpr std::string_view kProgressMergingText = "\x8F\xC6\x8D\x87";
// "行": progress line: the unit of the phases that count lines
inline constexpr std::string_view kProgressLinesText = "\x8Ds";
// "。": the double-byte full stop
inline constexpr std::string_view kIdeographicFullStop =
    "\x81"
    "B";
// "パラメータで指定した２ファイルを内部ソートし比較する。": banner: what the program does
inline constexpr std::string_view kBannerPurposeText =
    "\x83p\x83\x89\x83\x81\x81[\x83^\x82\xC5\x8Ew\x92\xE8\x82\xB5\x82\xBD\x82Q\x83t\x83@\x83"
    "C\x83\x8B\x82\xF0\x93\xE0\x95\x94\x83\\\x81[\x83g\x82\xB5\x94\xE4\x8Ar\x82\xB7\x82\xE9\x81"
    "B";
// "比較結果は件数を標準出力し、ファイルに書き出す。": banner: where the results go
inline constexpr std::string_view kBannerResultText =
    "\x94\xE4\x8Ar\x8C\x8B\x89\xCA\x82\xCD\x8C\x8F\x90\x94\x82\xF0\x95W\x8F\x80\x8Fo\x97\xCD\x82"
    "\xB5\x81"
    "A\x83t\x83@\x83"
    "C\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8Fo\x82\xB7\x81"
    "B";
// " [/?[?]]|ファイル名 ファイル名": banner: the usage line, after the program's stem
inline constexpr std::string_view kBannerUsageText =
    " [/?[?]]|\x83t\x83@\x83"
    "C\x83\x8B\x96\xBC \x83t\x83@\x83"
    "C\x83\x8B\x96\xBC";
// " [/??]          より詳細な使い方を表示する。": short banner: the pointer to the long help
inline constexpr std::string_view kBannerMoreHelpText =
    " [/??]          "
    "\x82\xE6\x82\xE8\x8F\xDA\x8D\xD7\x82\xC8\x8Eg\x82\xA2\x95\xFB\x82\xF0\x95\\\x8E\xA6\x82\xB7"
    "\x82\xE9\x81"
    "B";
// " [/?]           簡単な使い方と、バージョン、作者情報を表示する。": long banner: the short help
// switch
inline constexpr std::string_view kBannerShortHelpText =
    " [/?]           \x8A\xC8\x92P\x82\xC8\x8Eg\x82\xA2\x95\xFB\x82\xC6\x81"
    "A\x83o\x81[\x83W\x83\x87\x83\x93\x81"
    "A\x8D\xEC\x8E\xD2\x8F\xEE\x95\xF1\x82\xF0\x95\\\x8E\xA6\x82\xB7\x82\xE9\x81"
    "B";
// "                [-?] [+?]でも同じ処理を行い、他のパラメータは無視する。": long banner: the other
// help switches
inline constexpr std::string_view kBannerSameSwitchesText =
    "                [-?] "
    "[+?]\x82\xC5\x82\xE0\x93\xAF\x82\xB6\x8F\x88\x97\x9D\x82\xF0\x8Ds\x82\xA2\x81"
    "A\x91\xBC\x82\xCC\x83p\x83\x89\x83\x81\x81[\x83^\x82\xCD\x96\xB3\x8E\x8B\x82\xB7\x82\xE9\x81"
    "B";
// "                さらに詳しい説明は、"": long banner: before the documentation file name
inline constexpr std::string_view kBannerDocumentHead =
    "                \x82\xB3\x82\xE7\x82\xC9\x8F\xDA\x82\xB5\x82\xA2\x90\xE0\x96\xBE\x82\xCD\x81"
    "A\"";
// ""参照のこと。": long banner: after the documentation file name
inline constexpr std::string_view kBannerDocumentTail =
    "\"\x8EQ\x8F\xC6\x82\xCC\x82\xB1\x82\xC6\x81"
    "B";
// " ・それぞれのファイルで重複する行は、": long banner: repeated lines
inline constexpr std::string_view kBannerDuplicateHead =
    " \x81"
    "E\x82\xBB\x82\xEA\x82\xBC\x82\xEA\x82\xCC\x83t\x83@\x83"
    "C\x83\x8B\x82\xC5\x8F"
    "d\x95\xA1\x82\xB7\x82\xE9\x8Ds\x82\xCD\x81"
    "A";
// " 　１行残して重複分を拡張子の前に".duplicate"を付加したファイルに書き出す。": long banner: the
// duplicates file
inline constexpr std::string_view kBannerDuplicateBody =
    " \x81@\x82P\x8Ds\x8E"
    "c\x82\xB5\x82\xC4\x8F"
    "d\x95\xA1\x95\xAA\x82\xF0\x8Ag\x92\xA3\x8Eq\x82\xCC\x91O\x82\xC9\"."
    "duplicate\"\x82\xF0\x95t\x89\xC1\x82\xB5\x82\xBD\x83t\x83@\x83"
    "C\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8Fo\x82\xB7\x81"
    "B";
// " ・２つのファイルで同一行は、": long banner: lines in both files
inline constexpr std::string_view kBannerSameValueHead =
    " \x81"
    "E\x82Q\x82\xC2\x82\xCC\x83t\x83@\x83"
    "C\x83\x8B\x82\xC5\x93\xAF\x88\xEA\x8Ds\x82\xCD\x81"
    "A";
// " 　第１パラメータの拡張子の前に".samevalue"を付加したファイルに書き出す。": long banner: the
// same-value file
inline constexpr std::string_view kBannerSameValueBody =
    " \x81@\x91\xE6\x82P\x83p\x83\x89\x83\x81\x81[\x83^"
    "\x82\xCC\x8Ag\x92\xA3\x8Eq\x82\xCC\x91O\x82\xC9\"."
    "samevalue\"\x82\xF0\x95t\x89\xC1\x82\xB5\x82\xBD\x83t\x83@\x83"
    "C\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8Fo\x82\xB7\x81"
    "B";
// " ・２つのファイルで同一でない行は、": long banner: lines in one file only
inline constexpr std::string_view kBannerDifferenceHead =
    " \x81"
    "E\x82Q\x82\xC2\x82\xCC\x83t\x83@\x83"
    "C\x83\x8B\x82\xC5\x93\xAF\x88\xEA\x82\xC5\x82\xC8\x82\xA2\x8Ds\x82\xCD\x81"
    "A";
// " 　それぞれの拡張子の前に".difference"を付加したファイルに書き出す。": long banner: the
// differences files
inline constexpr std::string_view kBannerDifferenceBody =
    " \x81@\x82\xBB\x82\xEA\x82\xBC\x82\xEA\x82\xCC\x8Ag\x92\xA3\x8Eq\x82\xCC\x91O\x82\xC9\"."
    "difference\"\x82\xF0\x95t\x89\xC1\x82\xB5\x82\xBD\x83t\x83@\x83"
    "C\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8Fo\x82\xB7\x81"
    "B";
// " [--help] [-h]  この使い方を表示する。": long help of the customary words: the
// help words
inline constexpr std::string_view kHelpCustomaryHelpText =
    " [--help] [-h]  "
    "\x82\xB1\x82\xCC\x8Eg\x82\xA2\x95\xFB\x82\xF0\x95\x5C\x8E\xA6\x82\xB7\x82\xE9\x81\x42";
// " [-V]           バージョンを表示する。[--version] でも同じ。": long help of the customary
// words: the version words
inline constexpr std::string_view kHelpCustomaryVersionText =
    " [-V]           "
    "\x83o\x81[\x83W\x83\x87\x83\x93\x82\xF0\x95\x5C\x8E\xA6\x82\xB7\x82\xE9\x81\x42[--version] "
    "\x82\xC5\x82\xE0\x93\xAF\x82\xB6\x81\x42";
// "                シェルでは /? と /?? を '/?' '/??' と引用符で囲む。": long help of the customary
// words: switches that a shell would take for patterns
inline constexpr std::string_view kHelpQuoteSwitchesText =
    "                \x83V\x83\x46\x83\x8B\x82\xC5\x82\xCD /? \x82\xC6 /?? \x82\xF0 '/?' '/?\?' "
    "\x82\xC6\x88\xF8\x97p\x95\x84\x82\xC5\x88\xCD\x82\xDE\x81\x42";
// "                UTF-8 の写しは "": long help of the customary words: before
// the UTF-8 guide's path
inline constexpr std::string_view kHelpUtf8GuideHead =
    "                UTF-8 \x82\xCC\x8E\xCA\x82\xB5\x82\xCD \x22";
