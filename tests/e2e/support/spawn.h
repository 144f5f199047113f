// Starting the real linemate program, the way a user's shell would, and collecting what it did.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ProgramRun {
  int exitCode = -1;
  std::string out;               // the exact bytes of standard output
  std::string err;               // the exact bytes of standard error
  std::uint64_t peakMemory = 0;  // the most memory the child held at once, in bytes; POSIX only
};

// Variables to set (or replace) in the child's environment, on top of the test's own.
using Environment = std::map<std::string, std::string>;

// The program under test: the path in LINEMATE_PROGRAM, in the form the system starts it by.
std::string ProgramPath();

// The program's file name without its directory, as the program finds it for itself.
inline std::string ProgramFileName() {
  const std::string path = ProgramPath();
  return path.substr(path.find_last_of("/\\") + 1);
}

// Runs the program with folder as its current directory and waits for it. Standard output and
// standard error go to capture files in folder's parent, named for the run alone so that runs may
// overlap, which the run removes again.
ProgramRun RunProgram(const std::string& folder, const std::vector<std::string>& arguments,
                      const Environment& extra = {});

// Runs the program file at programPath (a copy under another name, say) with a command line that
// calls it invokedAs, so that a test can tell which of the two the program takes its name from.
ProgramRun RunProgramFile(const std::string& programPath, const std::string& invokedAs,
                          const std::string& folder, const std::vector<std::string>& arguments);

// What the child's standard output is, for the runs that make it fail.
enum class OutputKind {
  kCaptured,    // a capture file, as RunProgram has it; the only kind that fills ProgramRun::out
  kFile,        // an existing file or device opened for writing: /dev/full, say
  kClosed,      // no standard output at all
  kBrokenPipe,  // a pipe whose reading end is closed before the program starts
};

struct ChildSetup {
  OutputKind output = OutputKind::kCaptured;
  std::string outputPath;                 // for OutputKind::kFile, in the system's form
  std::uint64_t addressSpaceLimit = 0;    // bytes the child may map, POSIX only; 0 for no limit
  std::uint64_t fileSizeLimit = 0;        // bytes a file the child writes may reach, POSIX only
  std::optional<std::string> pipedInput;  // standard input as a pipe with these bytes, POSIX only
  std::optional<std::string> inputFile;   // standard input read from this file, POSIX only
  Environment extra;
  // POSIX only: called with the child's process id once it has started and before it is waited
  // for, to signal it while it runs, say.
  std::function<void(int processId)> whileRunning;
};

// RunProgram with the child's standard output and limits as the setup says.
ProgramRun RunProgramWith(const std::string& folder, const std::vector<std::string>& arguments,
                          const ChildSetup& setup);

#ifdef _WIN32
// Runs the program with this exact command line after the quoted program path and one blank, so
// that the program's own splitting of GetCommandLineA is what decides the arguments.
ProgramRun RunProgramWithCommandLine(const std::string& folder, const std::string& tail);
#endif
