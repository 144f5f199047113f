// Inputs that are no regular file: a pipe, a socket or a device has no size to read whole and no
// folder to hold result files beside it, so it is refused as a missing file is, before anything
// is read or created. On Linux so is every name in /dev, /proc or /sys, or led there by a link,
// also where the link ends at a regular file (/dev/stdin with standard input from a file).
#include <ostream>
#include <string>
#include <vector>

#include "support/expected_texts.h"
#include "support/program_test.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

enum class Special { kNone, kFifo, kSocket, kLinkToStandardInput };

struct SpecialCase {
  const char* name;
  std::vector<std::string> arguments;
  const std::string& message;
  Special make = Special::kNone;  // made in the folder as "special" before the run
  bool pipedInput = false;        // standard input is a pipe that carries a text
  bool inputFromFile = false;     // standard input is the regular file b.txt
};

void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.name; }

#ifdef _WIN32
const SpecialCase kSpecials[] = {
    {"NulFirst", {"NUL", "b.txt"}, kFirstArgumentMissing},
    {"NulSecond", {"a.txt", "NUL"}, kSecondArgumentMissing},
    {"ConsoleFirst", {"CON", "b.txt"}, kFirstArgumentMissing},
    {"SerialPortSecond", {"a.txt", "COM1"}, kSecondArgumentMissing},
    {"DeviceNameWithExtension", {"nul.txt", "b.txt"}, kFirstArgumentMissing},
    {"PipeName", {"\\\\.\\pipe\\linemate-test", "b.txt"}, kFirstArgumentMissing},
};
#else
const SpecialCase kSpecials[] = {
    {"FifoFirst", {"special", "b.txt"}, kFirstArgumentMissing, Special::kFifo},
    {"FifoSecond", {"a.txt", "special"}, kSecondArgumentMissing, Special::kFifo},
    {"SocketFirst", {"special", "b.txt"}, kFirstArgumentMissing, Special::kSocket},
    {"DevNullFirst", {"/dev/null", "b.txt"}, kFirstArgumentMissing},
    {"DevNullSecond", {"a.txt", "/dev/null"}, kSecondArgumentMissing},
    {"StandardInputPipeFirst",
     {"/dev/stdin", "b.txt"},
     kFirstArgumentMissing,
     Special::kNone,
     true},
    // What a shell's <(...) gives: a descriptor of a pipe.
    {"DescriptorOfAPipeSecond",
     {"a.txt", "/dev/fd/0"},
     kSecondArgumentMissing,
     Special::kNone,
     true},
    // Each of these ends at the regular file b.txt, and its results would land in /dev or /proc.
    {"StandardInputFromAFile",
     {"b.txt", "/dev/stdin"},
     kSecondArgumentMissing,
     Special::kNone,
     false,
     true},
    {"DescriptorOfAFile",
     {"/dev/fd/0", "a.txt"},
     kFirstArgumentMissing,
     Special::kNone,
     false,
     true},
    {"ProcessDescriptorOfAFile",
     {"a.txt", "/proc/self/fd/0"},
     kSecondArgumentMissing,
     Special::kNone,
     false,
     true},
    {"LinkToStandardInput",
     {"a.txt", "special"},
     kSecondArgumentMissing,
     Special::kLinkToStandardInput,
     false,
     true},
    // Regular files of the system's trees.
    {"FileInProc", {"/proc/version", "b.txt"}, kFirstArgumentMissing},
    {"WildcardInProc", {"a.txt", "/proc/versio?"}, kSecondArgumentMissing},
};

void MakeSpecial(Special special, const std::string& path) {
  if (special == Special::kFifo) {
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  } else if (special == Special::kSocket) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
  } else if (special == Special::kLinkToStandardInput) {
    ASSERT_EQ(symlink("/dev/stdin", path.c_str()), 0);
  }
}
#endif

class SpecialInput : public ProgramTest, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialInput, IsRefusedAsMissing) {
  const SpecialCase& c = GetParam();
  Write("a.txt", "a\r\nb\r\n");
  Write("b.txt", "b\r\nc\r\n");
  ChildSetup setup;
  if (c.pipedInput) setup.pipedInput = "b\r\nd\r\n";
  if (c.inputFromFile) setup.inputFile = PathOf("b.txt");
#ifndef _WIN32
  MakeSpecial(c.make, PathOf("special"));
#endif
  const ProgramRun run = RunProgramWith(folder, c.arguments, setup);
  // Reading the folder would wait at a FIFO for a writer.
  if (c.make != Special::kNone) std::remove(PathOf("special").c_str());
  ExpectRun(run, 99, c.message + "\r\n", "");
  ExpectFolder({{"a.txt", "a\r\nb\r\n"}, {"b.txt", "b\r\nc\r\n"}});
  // Nor in the system's trees, where a run as root could create them.
  for (const std::string& argument : c.arguments) {
    if (!argument.starts_with("/dev/") && !argument.starts_with("/proc/")) continue;
    for (const char* marker : {".duplicate", ".difference", ".samevalue"}) {
      EXPECT_FALSE(ReadFileBytes(argument + marker)) << argument + marker << " was created";
    }
  }
  for (const char* created : {"/dev/stdin.duplicate", "/dev/stdin.difference"}) {
    EXPECT_FALSE(ReadFileBytes(created)) << created << " was created";
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, SpecialInput, ::testing::ValuesIn(kSpecials),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
