# Included by the top CMakeLists.txt: installing the program and its user guide where the
# platform expects them, and the packages that CPack makes of them (a .deb on Linux, a zip on
# Windows) and of the sources.
set(LINEMATE_VERSION ${PROJECT_VERSION})
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_package.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/linux_package.cmake)
endif()

set(CPACK_PACKAGE_NAME linemate)
set(CPACK_PACKAGE_VERSION ${LINEMATE_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Compare two text files as collections of lines")
# Lines of at most 80 columns, as a Debian description wants them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "linemate splits two text files into lines, sorts the lines bytewise and walks"
       "both sorted lists in step; files larger than memory are sorted in pieces into"
       "temporary files and merged back. For each file it writes the surplus copies"
       "of repeated lines into a duplicates file and the lines the other file lacks"
       "into a differences file; the lines both files share go once into a same-value"
       "file. A summary of the counts goes to standard output."
       ""
       "Lines are compared as bytes, so text in any encoding, Shift_JIS included, is"
       "handled as it is. The messages are Japanese; manual pages in English and"
       "Japanese and a user guide in Japanese come with it.")
set(CPACK_PACKAGE_VENDOR "the linemate developers")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/packaging/cpack_options.cmake)
# The source package: what the repository holds, without builds and version-control files.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME linemate-${LINEMATE_VERSION}-source)
set(CPACK_SOURCE_IGNORE_FILES "/build/" "/\\\\.git/" "/\\\\.git$" "/\\\\.cache/" "~$"
                              "/CMakeUserPresets\\\\.json$")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER
      "linemate developers <maintainers@users.noreply.c-seed-3016905d.example>")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
