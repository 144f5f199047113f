// Starting the program on Windows: CreateProcessA with a raw command line, as cmd.exe would.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "support/spawn.h"

namespace {

struct Handle {
  HANDLE value = INVALID_HANDLE_VALUE;
  ~Handle() {
    if (value != INVALID_HANDLE_VALUE && value != nullptr) CloseHandle(value);
  }
};

std::runtime_error SystemFailure(const std::string& what) {
  return std::runtime_error(what + " failed with error " + std::to_string(GetLastError()));
}

HANDLE OpenInherited(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
  const HANDLE handle = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &attributes, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw SystemFailure("opening " + path);
  return handle;
}

std::string ReadCapture(const std::string& path) {
  std::string bytes;
  {
    Handle file{CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.value == INVALID_HANDLE_VALUE) throw SystemFailure("reading " + path);
    char piece[4096];
    DWORD got = 0;
    while (ReadFile(file.value, piece, sizeof piece, &got, nullptr) && got > 0) {
      bytes.append(piece, got);
    }
  }
  DeleteFileA(path.c_str());
  return bytes;
}

// The test's environment block with the extra variables set over it.
std::string EnvironmentBlock(const Environment& extra) {
  std::string block;
  char* strings = GetEnvironmentStringsA();
  for (const char* entry = strings; *entry != '\0'; entry += std::strlen(entry) + 1) {
    const std::string_view variable(entry);
    // Names like "=C:" hold the current directories of drives; their '=' is not the separator.
    const std::string name(variable.substr(0, variable.find('=', 1)));
    if (!extra.contains(name)) block.append(variable).push_back('\0');
  }
  FreeEnvironmentStringsA(strings);
  for (const auto& [name, value] : extra) block.append(name + "=" + value).push_back('\0');
  block.push_back('\0');
  return block;
}

std::string ParentOf(const std::string& folder) {
  const std::size_t last = folder.find_last_of("\\/");
  if (last == std::string::npos) throw std::runtime_error("no parent folder: " + folder);
  return folder.substr(0, last);
}

// A prefix of capture-file names that no other run of this process uses, even one that overlaps.
std::string CapturePrefix(const std::string& folder) {
  static std::atomic<unsigned> runs{0};
  return ParentOf(folder) + "\\linemate-e2e-" + std::to_string(runs++);
}

// The child's standard output as the setup asks. Null for a closed one: the child then finds no
// standard output handle.
HANDLE OutputHandle(const ChildSetup& setup, const std::string& outPath) {
  switch (setup.output) {
    case OutputKind::kCaptured:
      return OpenInherited(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    case OutputKind::kFile:
      return OpenInherited(setup.outputPath, GENERIC_WRITE, OPEN_EXISTING);
    case OutputKind::kClosed:
      return nullptr;
    case OutputKind::kBrokenPipe: {
      SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
      HANDLE reading = nullptr;
      HANDLE writing = nullptr;
      if (!CreatePipe(&reading, &writing, &attributes, 0)) throw SystemFailure("CreatePipe");
      CloseHandle(reading);
      return writing;
    }
  }
  return nullptr;
}

// Wine now and then reports ERROR_INTERNAL_ERROR when the new process ends before its start-up
// is done, which happens under load before any of the child's own code has run; starting it
// again is then sound. Any other failure is the test's to report.
bool CreateChild(const std::string& application, std::string& line, std::string& environment,
                 const std::string& folder, STARTUPINFOA& startup, PROCESS_INFORMATION& process) {
  for (int attempt = 1;; ++attempt) {
    const std::string original = line;
    if (CreateProcessA(application.empty() ? nullptr : application.c_str(), line.data(), nullptr,
                       nullptr, TRUE, 0, environment.empty() ? nullptr : environment.data(),
                       folder.c_str(), &startup, &process)) {
      return true;
    }
    if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 5) return false;
    line = original;
    Sleep(100);
  }
}

// application names the file to start; empty, the command line's first token does.
ProgramRun Start(const std::string& application, const std::string& folder,
                 const std::string& commandLine, const ChildSetup& setup) {
  if (setup.addressSpaceLimit != 0) {
    throw std::logic_error("Windows gives a child process no address-space limit");
  }
  const std::string prefix = CapturePrefix(folder);
  const std::string outPath = prefix + ".stdout";
  const std::string errPath = prefix + ".stderr";
  ProgramRun run;
  {
    const Handle input{OpenInherited("NUL", GENERIC_READ, OPEN_EXISTING)};
    const Handle output{OutputHandle(setup, outPath)};
    const Handle error{OpenInherited(errPath, GENERIC_WRITE, CREATE_ALWAYS)};
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.value;
    startup.hStdOutput = output.value;
    startup.hStdError = error.value;
    std::string line = commandLine;  // CreateProcessA may write into its command line
    const Environment& extra = setup.extra;
    std::string environment = extra.empty() ? std::string() : EnvironmentBlock(extra);
    PROCESS_INFORMATION process{};
    if (!CreateChild(application, line, environment, folder, startup, process)) {
      throw SystemFailure("starting " + commandLine);
    }
    const Handle thread{process.hThread};
    const Handle child{process.hProcess};
    WaitForSingleObject(child.value, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.value, &code);
    run.exitCode = static_cast<int>(code);
  }
  if (setup.output == OutputKind::kCaptured) run.out = ReadCapture(outPath);
  run.err = ReadCapture(errPath);
  return run;
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) about "\"" + text.
std::string Quoted(const std::string& text) {
  std::string quoted(1, '"');
  quoted += text;
  quoted += '"';
  return quoted;
}

bool HoldsBlank(const std::string& argument) {
  for (const char byte : argument) {
    if (static_cast<unsigned char>(byte) >= 1 && static_cast<unsigned char>(byte) <= 32) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string ProgramPath() {
  const char* program = std::getenv("LINEMATE_PROGRAM");
  if (program == nullptr || *program == '\0') {
    throw std::runtime_error("LINEMATE_PROGRAM does not name the program under test");
  }
  std::string path(program);
  // Under Wine the build hands over a Unix path; Wine shows the Unix root as drive Z:.
  if (path.front() == '/') {
    for (char& byte : path) {
      if (byte == '/') byte = '\\';
    }
    path.insert(0, "Z:");
  }
  return path;
}

namespace {

std::string CommandLineOf(const std::vector<std::string>& arguments) {
  std::string line = Quoted(ProgramPath());
  for (const std::string& argument : arguments) {
    line += ' ';
    line += HoldsBlank(argument) ? Quoted(argument) : argument;
  }
  return line;
}

}  // namespace

ProgramRun RunProgram(const std::string& folder, const std::vector<std::string>& arguments,
                      const Environment& extra) {
  ChildSetup setup;
  setup.extra = extra;
  return Start("", folder, CommandLineOf(arguments), setup);
}

ProgramRun RunProgramWith(const std::string& folder, const std::vector<std::string>& arguments,
                          const ChildSetup& setup) {
  return Start("", folder, CommandLineOf(arguments), setup);
}

ProgramRun RunProgramFile(const std::string& programPath, const std::string& invokedAs,
                          const std::string& folder, const std::vector<std::string>& arguments) {
  std::string line = Quoted(invokedAs);
  for (const std::string& argument : arguments) {
    line += ' ';
    line += HoldsBlank(argument) ? Quoted(argument) : argument;
  }
  return Start(programPath, folder, line, ChildSetup{});
}

ProgramRun RunProgramWithCommandLine(const std::string& folder, const std::string& tail) {
  return Start("", folder, Quoted(ProgramPath()) + " " + tail, ChildSetup{});
}
