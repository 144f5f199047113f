// The memory a run plans with: whether the inputs are held in memory whole, and how large the
// pieces are that go to sorted runs on disk when they are not.
#pragma once

#include <cstdint>

// LINEMATE_MEMORY where it is set to a count of bytes from 1 on (base/settings.h), else the
// memory the system lets the process take.
std::uint64_t MemoryBudget();
