# Writes src/base/texts.h, the fixed texts as Shift_JIS byte literals: python3 tools/make_texts.py > src/base/texts.h
import string
texts = [
 ("kFirstArgumentMissingText", "第１パラメータ指定のファイルが見つかりません。", "argument 1 names no existing file"),
 ("kSecondArgumentMissingText", "第２パラメータ指定のファイルが見つかりません。", "argument 2 names no existing file"),
 ("kSameFileText", "比較するファイルの指定が同じです。", "both arguments name the same file"),
 ("kResultNamesInputText", "結果ファイル名が比較するファイルと同じです。", "a result file name names one of the inputs"),
 ("kZeroLinesText", "はゼロ件", "follows the quoted name of an input without lines"),
 ("kReportAtModuleText", " がモジュール ", "report line 1, between kind and module"),
 ("kReportPositionText", " の ", "report line 1, between module and position"),
 ("kReportOccurredText", " で発生しました。", "report line 1, after the position"),
 ("kOpenFailureHead", "ファイル \"", "open failure, before the full path"),
 ("kOpenFailureMiddle", "\". ", "open failure, between full path and system text"),
 ("kOpenFailureTail", " は開けません", "open failure, after the system text"),
 ("kFileNotFoundText", "ファイルが見つかりません", "system error: file not found"),
 ("kPathNotFoundText", "ファイル名の指定が間違っています", "system error: path not found"),
 ("kTooManyOpenFilesText", "オープンしたファイルが多すぎます", "system error: too many open files"),
 ("kAccessDeniedText", "ファイルへのアクセスが拒否されました", "system error: access denied"),
 ("kIoErrorText", "I/O エラー", "any other system error, before its number"),
 ("kInputChangedText", "読み込み中に内容が変更されました", "an input changed while it was read in pieces"),
 ("kOutOfMemoryText", "メモリが足りません", "memory exhausted"),
 ("kTimeStampText", "日付に変換できない値が渡されました", "a time stamp cannot be formed"),
 ("kProgressReadingText", "読み込み", "progress line: reading an input"),
 ("kProgressSortingText", "並べ替え", "progress line: sorting the lines"),
 ("kProgressWritingRunsText", "一時ファイル書き出し", "progress line: writing sorted runs to temporary files"),
 ("kProgressMergingText", "照合", "progress line: merging into the result files"),
 ("kProgressLinesText", "行", "progress line: the unit of the phases that count lines"),
 ("kIdeographicFullStop", "。", "the double-byte full stop"),
 ("kBannerPurposeText", "パラメータで指定した２ファイルを内部ソートし比較する。", "banner: what the program does"),
 ("kBannerResultText", "比較結果は件数を標準出力し、ファイルに書き出す。", "banner: where the results go"),
 ("kBannerUsageText", " [/?[?]]|ファイル名 ファイル名", "banner: the usage line, after the program's stem"),
 ("kBannerMoreHelpText", " [/??]          より詳細な使い方を表示する。", "short banner: the pointer to the long help"),
 ("kBannerShortHelpText", " [/?]           簡単な使い方と、バージョン、作者情報を表示する。", "long banner: the short help switch"),
 ("kBannerSameSwitchesText", "                [-?] [+?]でも同じ処理を行い、他のパラメータは無視する。", "long banner: the other help switches"),
 ("kBannerDocumentHead", "                さらに詳しい説明は、\"", "long banner: before the documentation file name"),
 ("kBannerDocumentTail", "\"参照のこと。", "long banner: after the documentation file name"),
 ("kBannerDuplicateHead", " ・それぞれのファイルで重複する行は、", "long banner: repeated lines"),
 ("kBannerDuplicateBody", " 　１行残して重複分を拡張子の前に\".duplicate\"を付加したファイルに書き出す。", "long banner: the duplicates file"),
 ("kBannerSameValueHead", " ・２つのファイルで同一行は、", "long banner: lines in both files"),
 ("kBannerSameValueBody", " 　第１パラメータの拡張子の前に\".samevalue\"を付加したファイルに書き出す。", "long banner: the same-value file"),
 ("kBannerDifferenceHead", " ・２つのファイルで同一でない行は、", "long banner: lines in one file only"),
 ("kBannerDifferenceBody", " 　それぞれの拡張子の前に\".difference\"を付加したファイルに書き出す。", "long banner: the differences files"),
]
def lit(b):
    out = '"'
    prev_esc = False
    for c in b:
        ch = chr(c)
        if c >= 0x80 or c < 0x20 or ch in '"\\':
            if ch == '"': out += '\\"'; prev_esc=False; continue
            if ch == '\\': out += '\\\\'; prev_esc=False; continue
            out += '\\x%02X' % c; prev_esc = True
        else:
            if prev_esc and ch in string.hexdigits: out += '" "'
            out += ch; prev_esc = False
    return out + '"'
print("""// The program's fixed texts, as the Shift_JIS (code page 932) bytes it writes.
// Each comment shows the text and says where it is used.
#pragma once

#include <string_view>
""")
for name, t, why in texts:
    b = t.encode('cp932')
    print(f"// \"{t}\": {why}")
    print(f"inline constexpr std::string_view {name} = {lit(b)};")
