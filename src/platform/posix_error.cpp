/*
 * Sorts errno values into the few conditions the program tells apart and keeps the number beside
 * them; CreationError starts from PosixError's result and changes the condition for ENOENT alone.
 */
#include "platform/posix_error.h"

#include <cerrno>

namespace platform {

SystemError PosixError(int number) {
  SystemError error;
  error.number = number;
  switch (number) {
    case ENOENT:
      error.condition = ErrorCondition::kMissingFile;
      break;
    case ENOTDIR:
      error.condition = ErrorCondition::kMissingDirectory;
      break;
    case EMFILE:
    case ENFILE:
      error.condition = ErrorCondition::kTooManyOpenFiles;
      break;
    case EACCES:
    case EPERM:
    case EISDIR:  // a folder where a file was expected is refused as Windows refuses it
      error.condition = ErrorCondition::kAccessDenied;
      break;
    // Zero would land here too, so a caller must rule out success first.
    default:
      error.condition = ErrorCondition::kOther;
      break;
  }
  return error;
}

SystemError CreationError(int number) {
  SystemError error = PosixError(number);
  if (number == ENOENT) error.condition = ErrorCondition::kMissingDirectory;
  return error;
}

}  // namespace platform
