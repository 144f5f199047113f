/*
 * Sorts a Win32 error number into the few conditions the program tells apart and keeps the number
 * itself beside them.
 */
#include "platform/win32_error.h"

namespace platform {

SystemError WindowsError(DWORD number) {
  SystemError error;
  error.number = static_cast<std::int64_t>(number);
  switch (number) {
    case ERROR_FILE_NOT_FOUND:
      error.condition = ErrorCondition::kMissingFile;
      break;
    case ERROR_PATH_NOT_FOUND:
      error.condition = ErrorCondition::kMissingDirectory;
      break;
    case ERROR_TOO_MANY_OPEN_FILES:
      error.condition = ErrorCondition::kTooManyOpenFiles;
      break;
    case ERROR_ACCESS_DENIED:
      error.condition = ErrorCondition::kAccessDenied;
      break;
    // Any other number, ERROR_DISK_FULL for one, is told apart only by error.number.
    default:
      error.condition = ErrorCondition::kOther;
      break;
  }
  return error;
}

}  // namespace platform
