/*
 * Counts the lead bytes backwards from an index.
 */
#include "base/double_byte.h"

#include "platform/platform.h"

bool IsSecondByte(std::string_view text, std::size_t index) {
  std::size_t leadRun = 0;
  while (leadRun < index && platform::IsLeadByte(text[index - leadRun - 1])) ++leadRun;
  // Two lead bytes pair with each other; a third takes this byte.
  return leadRun % 2 == 1;
}
