// Telling whether an input still holds what was read of it. A change of its size or last-write
// time is a change of content. A change of its status alone may be one too (a write that set the
// last-write time back) or none at all (a chmod, a new link, a read): the file is read once more
// and compared with what was read, so that only a change of its bytes ends the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "compare/read/read_input.h"
#include "platform/platform.h"

// Raises RunFailure where the file's size or last-write time is no longer what it was when
// opened: what tells a change of content at the cost of one look at its status.
void CheckSizeAndLastWrite(const platform::InputFile& file, std::string_view name);

// Raises RunFailure where the file's bytes from its start are no longer text, which is what was
// read of it; text.size() may be less than the file's size where its text ended at a NUL.
void CheckUnchangedFrom(platform::InputFile& file, std::string_view name,
                        std::span<const char> text);

// The same where only the checksums of the stretches read are left.
void CheckUnchangedFrom(platform::InputFile& file, std::string_view name,
                        const ReadChecksums& read);
