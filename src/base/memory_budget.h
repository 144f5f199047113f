// The memory a run plans with: whether the inputs are held in memory whole, and how large the
// pieces are that go to sorted runs on disk when they are not.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// LINEMATE_MEMORY where it is set to a byte count, else the memory the system lets the process
// take.
std::uint64_t MemoryBudget();

// A byte count: digits, optionally followed by K, M, G or T (powers of 1024, either case); none
// for anything else, or for zero.
std::optional<std::uint64_t> ParseByteCount(std::string_view text);
