/*
 * Turns a table row and the two arguments into a result file's name.
 */
#include "compare/result_files.h"

#include "base/file_names.h"

std::string ResultFileName(const ResultFile& file, std::string_view firstArgument,
                           std::string_view secondArgument) {
  // Any number but 1 selects the second argument.
  return MarkedFileName(file.argument == 1 ? firstArgument : secondArgument, file.marker);
}
