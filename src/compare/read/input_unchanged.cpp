#include "compare/read/input_unchanged.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "base/crc32c.h"
#include "base/run_failure.h"
#include "compare/read/read_input.h"

namespace {

constexpr std::size_t kCompareBytes = std::size_t{1} << 20;

platform::FileVersion VersionNow(const platform::InputFile& file, std::string_view name) {
  platform::FileVersion version;
  if (auto error = platform::ReadInputVersion(file, version)) RaiseInputFailure(name, *error);
  return version;
}

bool SameContentVersion(const platform::FileVersion& a, const platform::FileVersion& b) {
  return a.size == b.size && a.modified == b.modified;
}

// Compares what the file holds now with what was read, where its status changed since. The
// bytes decide: a status that moves again while they are compared (a backup or an indexer
// touching it in a loop) ends nothing, where the size and the last-write time stay as they were.
// The status as found before the comparison stands for the file from then on, so that a change
// met during it is looked at again by the next check.
void CheckUnchanged(platform::InputFile& file, std::string_view name,
                    const std::function<bool()>& sameBytes) {
  const platform::FileVersion before = VersionNow(file, name);
  if (!SameContentVersion(before, file.version))
    throw InputChangedFailure(platform::FullPath(name));
  if (before.statusChanged == file.version.statusChanged) return;
  const bool same = sameBytes();
  // A write while the file was compared shows in the version, if not in the bytes compared.
  if (!same || !SameContentVersion(VersionNow(file, name), file.version)) {
    throw InputChangedFailure(platform::FullPath(name));
  }
  file.version = before;
}

}  // namespace

void CheckSizeAndLastWrite(const platform::InputFile& file, std::string_view name) {
  if (!SameContentVersion(VersionNow(file, name), file.version)) {
    throw InputChangedFailure(platform::FullPath(name));
  }
}

void CheckUnchangedFrom(platform::InputFile& file, std::string_view name,
                        std::span<const char> text) {
  CheckUnchanged(file, name, [&file, name, text] {
    const std::size_t piece = std::min(kCompareBytes, std::max<std::size_t>(text.size(), 1));
    const auto bytes = std::make_unique_for_overwrite<char[]>(piece);
    for (std::size_t at = 0; at < text.size(); at += piece) {
      const std::size_t size = std::min(piece, text.size() - at);
      const std::size_t got =
          ReadInputStretch(file, name, at, std::span<char>(bytes.get(), size), std::nullopt);
      if (got != size || std::memcmp(bytes.get(), text.data() + at, size) != 0) return false;
    }
    return true;
  });
}

void CheckUnchangedFrom(platform::InputFile& file, std::string_view name,
                        const ReadChecksums& read) {
  CheckUnchanged(file, name, [&file, name, &read] {
    std::size_t largest = 1;
    for (const StretchChecksum& stretch : read) largest = std::max(largest, stretch.size);
    const auto bytes = std::make_unique_for_overwrite<char[]>(largest);
    for (const StretchChecksum& stretch : read) {
      const std::size_t got = ReadInputStretch(
          file, name, stretch.offset, std::span<char>(bytes.get(), stretch.size), std::nullopt);
      if (got != stretch.size || Crc32c(bytes.get(), got) != stretch.checksum) return false;
    }
    return true;
  });
}
