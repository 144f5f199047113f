// The system's error numbers that the fault tests provoke, which the report shows in its text-file
// message "I/O エラー (<number>)".
#pragma once

#include <string>

#include "support/expected_texts.h"

#ifdef _WIN32
#include <windows.h>

inline constexpr int kDiskFullError = ERROR_DISK_FULL;
inline constexpr int kNoHandleError = ERROR_INVALID_HANDLE;
inline constexpr int kReaderGoneError = ERROR_NO_DATA;
inline constexpr int kHeldByAnotherError = ERROR_SHARING_VIOLATION;
inline constexpr int kNameTooLongError = ERROR_FILENAME_EXCED_RANGE;
inline constexpr int kFileTooLargeError = ERROR_FILE_TOO_LARGE;
inline constexpr int kCorruptDataError = ERROR_FILE_CORRUPT;
#else
#include <cerrno>

inline constexpr int kDiskFullError = ENOSPC;
// The program holds a closed standard output with a read-only /dev/null, which refuses writes.
inline constexpr int kNoHandleError = EBADF;
inline constexpr int kReaderGoneError = EPIPE;
inline constexpr int kHeldByAnotherError = EWOULDBLOCK;  // the lock is taken without waiting
inline constexpr int kNameTooLongError = ENAMETOOLONG;
inline constexpr int kFileTooLargeError = EFBIG;
// What the program gives for data that a temporary file gave back otherwise than written.
inline constexpr int kCorruptDataError = EIO;
#endif

// The message line of a text-file failure that the system gave this number for.
inline std::string IoErrorLine(int number) {
  return kIoError + " (" + std::to_string(number) + ").";
}
