#include <cstring>

#include "base/crc32c.h"

namespace {

// The instruction takes eight bytes a step; the bytes of the last partial word one at a time.
__attribute__((target("sse4.2"))) std::uint32_t Crc32cByInstruction(const char* bytes,
                                                                    std::size_t size) {
  std::uint64_t crc = 0xFFFFFFFF;
  for (; size >= 8; bytes += 8, size -= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    crc = __builtin_ia32_crc32di(crc, word);
  }
  auto narrow = static_cast<std::uint32_t>(crc);
  for (; size > 0; ++bytes, --size) {
    narrow = __builtin_ia32_crc32qi(narrow, static_cast<unsigned char>(*bytes));
  }
  return ~narrow;
}

// Every x86-64 processor since about 2008 has it; the first ones did not. Asked while the
// program starts, perhaps before the runtime's own look at the processor, which is made first.
const bool kHasInstruction = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse4.2") != 0;
}();

}  // namespace

std::uint32_t Crc32c(const char* bytes, std::size_t size) {
  return kHasInstruction ? Crc32cByInstruction(bytes, size) : Crc32cByTable(bytes, size);
}
