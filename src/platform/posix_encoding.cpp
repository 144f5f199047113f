#include "platform/posix_encoding.h"

#include <iconv.h>
#include <locale.h>
#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

namespace platform {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

bool gCodesetIsShiftJis = false;
bool gConverts[3] = {};
iconv_t gToUtf8 = kNoConverter;  // Shift_JIS to UTF-8
iconv_t gToCodeset =
    kNoConverter;  // Shift_JIS to a locale's codeset that is neither UTF-8 nor ASCII
char gCodeset[64] = "";

bool IsOneOfCodesets(const char* codeset, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (strcasecmp(codeset, name) == 0) return true;
  }
  return false;
}

bool IsUtf8Codeset(const char* codeset) { return IsOneOfCodesets(codeset, {"UTF-8", "UTF8"}); }

// The C and POSIX locales, and a locale that is not installed, which falls back to them.
bool IsAsciiCodeset(const char* codeset) {
  return IsOneOfCodesets(codeset, {"ANSI_X3.4-1968", "ASCII", "US-ASCII", "646"});
}

bool IsShiftJisLeadByte(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC);
}

// A head of the text that converts into kTerminalPieceRoom bytes whatever it holds (a half-width
// katakana byte takes three in UTF-8), and does not cut a double-byte character in two.
std::size_t PieceLength(std::string_view text) {
  constexpr std::size_t kLongest = kTerminalPieceRoom / 4;
  if (text.size() <= kLongest) return text.size();
  std::size_t length = 0;
  while (true) {
    const std::size_t step = IsShiftJisLeadByte(text[length]) ? 2 : 1;
    if (length + step > kLongest) return length;
    length += step;
  }
}

// Converts the whole piece into out, or reports that it cannot.
bool ConvertPiece(iconv_t converter, std::string_view piece, char* out, std::size_t& produced) {
  if (converter == kNoConverter) return false;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(piece.data());
  std::size_t inLeft = piece.size();
  char* at = out;
  std::size_t outLeft = kTerminalPieceRoom;
  if (iconv(converter, &in, &inLeft, &at, &outLeft) == static_cast<std::size_t>(-1) ||
      iconv(converter, nullptr, nullptr, &at, &outLeft) == static_cast<std::size_t>(-1)) {
    return false;
  }
  produced = kTerminalPieceRoom - outLeft;
  return true;
}

std::string EnglishSystemText(int number) {
  const locale_t english = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (english == static_cast<locale_t>(nullptr)) return "Unknown error";
  std::string text = strerror_l(number, english);
  freelocale(english);
  return text;
}

bool IsShiftJisCodeset(const char* codeset) {
  return IsOneOfCodesets(codeset, {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J"});
}

void OpenConverters() {
  // A terminal of today is UTF-8, also where the locale is plain ASCII or not installed at all.
  if (gToUtf8 == kNoConverter) gToUtf8 = iconv_open("UTF-8", "CP932");
  if (gToCodeset == kNoConverter && !IsUtf8Codeset(gCodeset) && !IsAsciiCodeset(gCodeset)) {
    gToCodeset = iconv_open(gCodeset, "CP932");
  }
}

}  // namespace

void SetUpEncodings(const char* codeset) {
  std::strncpy(gCodeset, codeset, sizeof gCodeset - 1);
  gCodesetIsShiftJis = IsShiftJisCodeset(codeset);
  bool anyTerminal = false;
  for (int fd = 1; fd <= 2; ++fd) {
    gConverts[fd] = !gCodesetIsShiftJis && isatty(fd) == 1;
    anyTerminal = anyTerminal || gConverts[fd];
  }
  if (anyTerminal) OpenConverters();
}

bool CodesetIsShiftJis() { return gCodesetIsShiftJis; }

void ConvertForLocaleAlways(int fd) {
  if (gCodesetIsShiftJis || fd < 1 || fd > 2) return;
  gConverts[fd] = true;
  OpenConverters();
}

bool ConvertsForTerminal(int fd) { return fd >= 1 && fd <= 2 && gConverts[fd]; }

std::size_t ConvertForTerminal(std::string_view& text, char* out) {
  const std::string_view piece = text.substr(0, PieceLength(text));
  text.remove_prefix(piece.size());
  std::size_t produced = 0;
  // A codeset that cannot hold the Japanese text gets it in UTF-8 instead.
  if (ConvertPiece(gToCodeset, piece, out, produced) ||
      ConvertPiece(gToUtf8, piece, out, produced)) {
    return produced;
  }
  std::memcpy(out, piece.data(), piece.size());
  return piece.size();
}

namespace {

// The encoding of the descriptor's stream: what ConvertForTerminal turns the texts into, or the
// program's own Shift_JIS.
const char* StreamEncoding(int fd) {
  if (!ConvertsForTerminal(fd)) return "CP932";
  return gToCodeset != kNoConverter ? gCodeset : "UTF-8";
}

bool IsSameEncoding(const char* a, const char* b) {
  return strcasecmp(a, b) == 0 || (IsUtf8Codeset(a) && IsUtf8Codeset(b)) ||
         (IsShiftJisCodeset(a) && IsShiftJisCodeset(b));
}

}  // namespace

std::string SeparatorForStream(int fd, std::string_view separator) {
  bool ascii = true;
  for (const char byte : separator) ascii = ascii && static_cast<unsigned char>(byte) < 0x80;
  // ASCII reads the same in every encoding a stream may have.
  const char* const encoding = StreamEncoding(fd);
  if (ascii || IsSameEncoding(encoding, gCodeset)) return std::string(separator);
  const iconv_t converter = iconv_open(encoding, gCodeset);
  if (converter == kNoConverter) return " ";
  char converted[16];
  char* in = const_cast<char*>(separator.data());
  std::size_t inLeft = separator.size();
  char* out = converted;
  std::size_t outLeft = sizeof converted;
  const bool whole =
      iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1) &&
      iconv(converter, nullptr, nullptr, &out, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  if (!whole) return " ";
  return std::string(converted, sizeof converted - outLeft);
}

std::string SystemTextInShiftJis(int number) {
  const char* const text = std::strerror(number);
  if (gCodesetIsShiftJis) return text;
  const iconv_t converter = iconv_open("CP932", gCodeset);
  if (converter == kNoConverter) return EnglishSystemText(number);
  std::string converted(std::strlen(text) * 2 + 4, '\0');
  char* in = const_cast<char*>(text);
  std::size_t inLeft = std::strlen(text);
  char* out = converted.data();
  std::size_t outLeft = converted.size();
  const bool whole = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  if (!whole) return EnglishSystemText(number);
  converted.resize(converted.size() - outLeft);
  return converted;
}

}  // namespace platform
