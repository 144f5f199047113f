// The file-name rules: where a path's file name and its extension begin.
#pragma once

#include <string>
#include <string_view>

// The part of a path after its last directory delimiter (the whole path if it has none).
std::string_view FileNameOf(std::string_view path);

// The result file name for an argument: the marker inserted before the extension.
std::string MarkedFileName(std::string_view argument, std::string_view marker);
