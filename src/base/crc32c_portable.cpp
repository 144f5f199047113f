/*
 * Sends each checksum straight to the table routine, with no processor check.
 */
#include "base/crc32c.h"

std::uint32_t Crc32c(const char* bytes, std::size_t size) { return Crc32cByTable(bytes, size); }
