// Wine's Unix side, for what a Windows test cannot do itself: Wine starts Unix programs as well
// as Windows ones, and maps Unix paths to Windows paths and back. A Unix program started so gives
// no process to wait for, so the tests wait for a file it writes last.
#pragma once

#ifdef _WIN32

#include <windows.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace wine_unix_side {

// The Unix path of a Windows path, as Wine maps it; empty when not under Wine.
inline std::string UnixPathOf(const std::string& path) {
  using UnixName = char*(CDECL*)(const WCHAR*);
  // Through void*, as a FARPROC cast straight to another function type draws a warning.
  const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return {};
  std::wstring wide(path.size() + 1, L'\0');
  const int length =
      MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
  if (length == 0) return {};
  char* const converted = unixName(wide.c_str());
  if (converted == nullptr) return {};
  const std::string unix(converted);
  HeapFree(GetProcessHeap(), 0, converted);
  return unix;
}

// Starts a Unix program by its command line (split by the Windows rules); false when none can be
// started, as on Windows itself.
inline bool StartUnixProgram(std::string commandLine) {
  commandLine.resize(commandLine.size() + 64);  // room for CreateProcessA to write into
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// Waits until the file holds a line, and gives that line.
inline std::string AwaitLine(const std::string& path) {
  for (;;) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::string line = text.str();
    if (line.ends_with('\n')) return line.substr(0, line.size() - 1);
    file.close();
    Sleep(1);
  }
}

// Runs a command of the Unix shell and gives its exit status, or nothing when no Unix program
// can be started. The status goes through a file in the folder's parent.
inline std::optional<int> RunUnixShell(const std::string& folder, const std::string& command) {
  const std::string parent = folder.substr(0, folder.find_last_of('\\'));
  const std::string unixParent = UnixPathOf(parent);
  if (unixParent.empty()) return std::nullopt;
  const std::string statusPath = parent + "\\unix-shell-status";
  DeleteFileA(statusPath.c_str());
  if (!StartUnixProgram("/bin/sh -c \"" + command + "; echo $? > '" + unixParent +
                        "/unix-shell-status'\"")) {
    return std::nullopt;
  }
  const int status = std::stoi(AwaitLine(statusPath));
  DeleteFileA(statusPath.c_str());
  return status;
}

}  // namespace wine_unix_side

#endif
