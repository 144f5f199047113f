// Giving a test's files a last-write time and a size. Like the file names elsewhere in the tests,
// paths go to the system's narrow calls: on Windows they are in the ANSI code page, as the
// program takes them.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

using FileTime = std::chrono::sys_time<std::chrono::milliseconds>;

void SetLastWriteTime(const std::string& path, FileTime time);

// Creates the file with that size and no data written: a sparse file where the file system can.
void MakeFileOfSize(const std::string& path, std::uint64_t size);
