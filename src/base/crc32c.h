// The CRC-32C (Castagnoli) of a stretch of bytes: the checksum that each block of a run carries,
// and that tells whether an input still holds what was read of it. crc32c_x86.cpp with the
// processor's CRC32 instruction where it has one (SSE4.2), a table anywhere else; CMake picks the
// file for the processor the program is built for.
#pragma once

#include <cstddef>
#include <cstdint>

std::uint32_t Crc32c(const char* bytes, std::size_t size);

// The same value, always from the table: what Crc32c falls back to, and checks it in the tests.
std::uint32_t Crc32cByTable(const char* bytes, std::size_t size);
