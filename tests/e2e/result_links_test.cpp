// Result names that lead to an input through a link: writing the result would change the input,
// so the run is refused before anything is read or written.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/expected_texts.h"
#include "support/program_test.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

enum class LinkKind { kHard, kSymbolic };

struct LinkCase {
  const char* name;
  std::vector<std::string> arguments;
  LinkKind kind;
  std::string link, target;  // the link made among the test's files; "." for the folder itself
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

const LinkCase kLinks[] = {
    {"FirstsDuplicatesLinkToTheSecond",
     {"a.txt", "b.txt"},
     LinkKind::kSymbolic,
     "a.duplicate.txt",
     "b.txt"},
    {"SecondsDifferencesLinkToTheFirst",
     {"a.txt", "b.txt"},
     LinkKind::kSymbolic,
     "b.difference.txt",
     "a.txt"},
    {"SameValuesHardLinkToTheFirst",
     {"a.txt", "b.txt"},
     LinkKind::kHard,
     "a.samevalue.txt",
     "a.txt"},
    {"SecondsDuplicatesHardLinkToTheSecond",
     {"a.txt", "b.txt"},
     LinkKind::kHard,
     "b.duplicate.txt",
     "b.txt"},
    // The second input is a link to the file that the first input's duplicates are named.
    {"SecondLinksToFirstsDuplicates",
     {"a.txt", "c.txt"},
     LinkKind::kSymbolic,
     "c.txt",
     "a.duplicate.txt"},
    // The same file under a folder that is a link: the names differ, the file does not.
    {"SecondThroughALinkedFolder",
     {"a.txt", "here/a.difference.txt"},
     LinkKind::kSymbolic,
     "here",
     "."},
};

class ResultLinksToInput : public ProgramTest, public ::testing::WithParamInterface<LinkCase> {
 protected:
  // Gives the reason when the link cannot be made here.
  std::optional<std::string> MakeLink(const LinkCase& c) const {
#ifdef _WIN32
    if (c.kind == LinkKind::kSymbolic) {
      return "symbolic links are tested natively: Wine 8 answers CreateSymbolicLinkA with "
             "success but makes no link, and Windows grants them only with a privilege";
    }
    if (!CreateHardLinkA(PathOf(c.link).c_str(), PathOf(c.target).c_str(), nullptr)) {
      return "CreateHardLinkA failed with error " + std::to_string(GetLastError());
    }
#else
    const int made = c.kind == LinkKind::kHard
                         ? link(PathOf(c.target).c_str(), PathOf(c.link).c_str())
                         : symlink(c.target.c_str(), PathOf(c.link).c_str());
    if (made != 0) throw std::runtime_error("cannot link " + c.link);
#endif
    return std::nullopt;
  }
};

TEST_P(ResultLinksToInput, IsRefusedAndChangesNothing) {
  const LinkCase& c = GetParam();
  const FolderContent inputs = {{"a.txt", "a\r\nx\r\n"},
                                {"b.txt", "b\r\nx\r\n"},
                                {"a.duplicate.txt", "d\r\n"},
                                {"a.difference.txt", "e\r\n"}};
  FolderContent expected;
  for (const auto& [name, bytes] : inputs) {
    if (name == c.link) continue;
    Write(name, bytes);
    expected[name] = bytes;
  }
  if (auto reason = MakeLink(c)) GTEST_SKIP() << *reason;
  if (c.target == ".") {
    expected[c.link + "/"] = "";
  } else {
    expected[c.link] = expected.at(c.target);
  }
  ExpectRun(Run(c.arguments), 99, kResultNamesInput + "\r\n", "");
  ExpectFolder(expected);
}

INSTANTIATE_TEST_SUITE_P(Links, ResultLinksToInput, ::testing::ValuesIn(kLinks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
