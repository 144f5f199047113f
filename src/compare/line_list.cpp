#include "compare/line_list.h"

#include <algorithm>
#include <cstring>

int CompareLines(std::string_view a, std::string_view b) {
  // memcmp compares bytes as unsigned char, which is the order lines need.
  const std::size_t common = std::min(a.size(), b.size());
  if (common > 0) {
    const int order = std::memcmp(a.data(), b.data(), common);
    if (order != 0) return order;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  if (text.empty()) return {};
  const char* const begin = text.data();
  const char* const nul = static_cast<const char*>(std::memchr(begin, '\0', text.size()));
  const char* const end = nul != nullptr ? nul : begin + text.size();
  std::vector<std::string_view> lines;
  const char* p = begin;
  while (p < end) {
    const char* stop = p;
    while (stop < end && *stop != '\r' && *stop != '\n') ++stop;
    lines.emplace_back(p, static_cast<std::size_t>(stop - p));
    p = stop;
    if (p < end && *p == '\r') ++p;
    if (p < end && *p == '\n') ++p;
  }
  return lines;
}

void SortLines(std::vector<std::string_view>& lines) {
  std::sort(lines.begin(), lines.end(),
            [](std::string_view a, std::string_view b) { return CompareLines(a, b) < 0; });
}
