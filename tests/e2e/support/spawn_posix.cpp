// Starting the program on POSIX systems: posix_spawn with an argument vector.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/spawn.h"

extern char** environ;

namespace {

std::string ReadCapture(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  file.close();
  std::remove(path.c_str());
  return bytes.str();
}

// The test's environment with the extra variables set over it.
std::vector<std::string> ChildEnvironment(const Environment& extra) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable(*entry);
    if (!extra.contains(variable.substr(0, variable.find('=')))) variables.push_back(variable);
  }
  for (const auto& [name, value] : extra) variables.push_back(name + "=" + value);
  return variables;
}

std::vector<char*> NullTerminated(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

void Check(int result, const char* what) {
  if (result != 0) throw std::runtime_error(std::string(what) + ": " + std::strerror(result));
}

}  // namespace

std::string ProgramPath() {
  const char* program = std::getenv("LINEMATE_PROGRAM");
  if (program == nullptr || *program == '\0') {
    throw std::runtime_error("LINEMATE_PROGRAM does not name the program under test");
  }
  // The child changes directory before it starts, so a relative path would no longer hold.
  return std::filesystem::absolute(program).string();
}

namespace {

// A prefix of capture-file names that no other run of this process uses, even one that overlaps.
std::string CapturePrefix(const std::string& folder) {
  static std::atomic<unsigned> runs{0};
  const std::string parent = std::filesystem::path(folder).parent_path().string();
  return parent + "/linemate-e2e-" + std::to_string(runs++);
}

// The child's standard output as the setup asks; brokenPipe receives the pipe's writing end,
// which the parent closes once the child has its copy.
void SetUpOutput(posix_spawn_file_actions_t& actions, const ChildSetup& setup,
                 const std::string& outPath, int& brokenPipe) {
  switch (setup.output) {
    case OutputKind::kCaptured:
      Check(posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644),
            "stdout");
      break;
    case OutputKind::kFile:
      Check(posix_spawn_file_actions_addopen(&actions, 1, setup.outputPath.c_str(), O_WRONLY, 0),
            "stdout");
      break;
    case OutputKind::kClosed:
      Check(posix_spawn_file_actions_addclose(&actions, 1), "stdout");
      break;
    case OutputKind::kBrokenPipe: {
      int ends[2];
      if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
      close(ends[0]);
      brokenPipe = ends[1];
      Check(posix_spawn_file_actions_adddup2(&actions, brokenPipe, 1), "stdout");
      break;
    }
  }
}

bool HasLimits(const ChildSetup& setup) {
  return setup.addressSpaceLimit != 0 || setup.fileSizeLimit != 0;
}

// Limits go through the shell's ulimit, which sets them in the child itself before it becomes
// the program: posix_spawn has no way to set one. Spawned as /bin/sh.
std::vector<std::string> CommandLine(const std::string& program, const std::string& invokedAs,
                                     const std::vector<std::string>& arguments,
                                     const ChildSetup& setup) {
  std::vector<std::string> argv;
  if (HasLimits(setup)) {
    std::string limits;
    if (setup.addressSpaceLimit != 0) {
      limits += "ulimit -v " + std::to_string(setup.addressSpaceLimit / 1024) + " && ";
    }
    if (setup.fileSizeLimit != 0) {  // in blocks of 512 bytes
      limits += "ulimit -f " + std::to_string(setup.fileSizeLimit / 512) + " && ";
    }
    argv = {"/bin/sh", "-c", limits + "exec \"$0\" \"$@\"", program};
  } else {
    argv = {invokedAs};
  }
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

ProgramRun Spawn(const std::string& program, const std::string& invokedAs,
                 const std::string& folder, const std::vector<std::string>& arguments,
                 const ChildSetup& setup) {
  const std::string prefix = CapturePrefix(folder);
  const std::string outPath = prefix + ".stdout";
  const std::string errPath = prefix + ".stderr";

  std::vector<std::string> argv = CommandLine(program, invokedAs, arguments, setup);
  std::vector<std::string> envp = ChildEnvironment(setup.extra);
  std::vector<char*> argvPointers = NullTerminated(argv);
  std::vector<char*> envpPointers = NullTerminated(envp);

  posix_spawn_file_actions_t actions;
  Check(posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions_init");
  int brokenPipe = -1;
  int inputPipe[2] = {-1, -1};
  if (setup.pipedInput) {
    // Filled and closed before the child starts, which may end without reading it: small enough
    // for the pipe's buffer, so that the write never waits.
    const std::string& bytes = *setup.pipedInput;
    if (pipe2(inputPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    const bool filled =
        write(inputPipe[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(inputPipe[1]);
    if (!filled) throw std::runtime_error("cannot fill the input pipe");
    Check(posix_spawn_file_actions_adddup2(&actions, inputPipe[0], 0), "stdin");
  } else {
    const char* const input = setup.inputFile ? setup.inputFile->c_str() : "/dev/null";
    Check(posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0), "stdin");
  }
  SetUpOutput(actions, setup, outPath, brokenPipe);
  Check(posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644),
        "stderr");
  Check(posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()), "chdir");
  pid_t child = 0;
  const std::string file = HasLimits(setup) ? "/bin/sh" : program;
  const int spawned = posix_spawn(&child, file.c_str(), &actions, nullptr, argvPointers.data(),
                                  envpPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (brokenPipe >= 0) close(brokenPipe);
  if (setup.pipedInput) close(inputPipe[0]);
  Check(spawned, "posix_spawn");
  if (setup.whileRunning) setup.whileRunning(child);

  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) throw std::runtime_error("wait4 failed");
  }
  ProgramRun run;
  run.peakMemory = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
  // A signal shows as 128 + its number, as a shell would show it, so it never passes for 0, 1
  // or 99.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (setup.output == OutputKind::kCaptured) run.out = ReadCapture(outPath);
  run.err = ReadCapture(errPath);
  return run;
}

}  // namespace

ProgramRun RunProgram(const std::string& folder, const std::vector<std::string>& arguments,
                      const Environment& extra) {
  const std::string program = ProgramPath();
  ChildSetup setup;
  setup.extra = extra;
  return Spawn(program, program, folder, arguments, setup);
}

ProgramRun RunProgramWith(const std::string& folder, const std::vector<std::string>& arguments,
                          const ChildSetup& setup) {
  const std::string program = ProgramPath();
  return Spawn(program, program, folder, arguments, setup);
}

ProgramRun RunProgramFile(const std::string& programPath, const std::string& invokedAs,
                          const std::string& folder, const std::vector<std::string>& arguments) {
  return Spawn(programPath, invokedAs, folder, arguments, ChildSetup{});
}
