/*
 * Both functions open a handle, make one change through it and save the error code before
 * CloseHandle can replace it, so that the exception reports the call that failed.
 */
#include <windows.h>

#include <stdexcept>

#include "support/file_setup.h"

namespace {

// The default is evaluated at the call, so it fits only a throw right after the failed call.
std::runtime_error Failure(const std::string& what, const std::string& path,
                           DWORD error = GetLastError()) {
  return std::runtime_error(what + " " + path + " failed with error " + std::to_string(error));
}

// Never returns an invalid handle; the caller closes it.
HANDLE OpenForWriting(const std::string& path, DWORD access, DWORD disposition) {
  const HANDLE file = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw Failure("opening", path);
  return file;
}

}  // namespace

void SetLastWriteTime(const std::string& path, FileTime time) {
  // A FILETIME counts 100-nanosecond steps from 1601-01-01, 11644473600 seconds before 1970.
  const auto steps = (time.time_since_epoch().count() + 11644473600000LL) * 10000;
  FILETIME lastWrite;
  // For 1970-01-01 steps is 0x019DB1DED53E8000: low half 0xD53E8000, high half 0x019DB1DE.
  lastWrite.dwLowDateTime = static_cast<DWORD>(steps & 0xFFFFFFFF);
  lastWrite.dwHighDateTime = static_cast<DWORD>(steps >> 32);
  const HANDLE file = OpenForWriting(path, FILE_WRITE_ATTRIBUTES, OPEN_EXISTING);
  // The null pointers leave the creation and access times unchanged.
  const bool set = SetFileTime(file, nullptr, nullptr, &lastWrite);
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (!set) throw Failure("setting the time of", path, error);
}

void MakeFileOfSize(const std::string& path, std::uint64_t size) {
  const HANDLE file = OpenForWriting(path, GENERIC_WRITE, CREATE_ALWAYS);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  // SetEndOfFile puts the end at the file pointer, so the move must come first.
  const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (!sized) throw Failure("sizing", path, error);
}
