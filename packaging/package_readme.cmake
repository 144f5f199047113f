# Writes the README that the Linux package installs beside the guide: the README without its
# parts for a clone of the sources (between "<!-- sources only -->" and "<!-- end -->"), and with
# each link to a file of the sources that the package does not hold turned into the file's name in
# the sources, so that every link left works in the installed folder.
#   cmake -DSOURCE=README.md -DTARGET=out/README.md "-DINSTALLED=a|b" -P package_readme.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" INSTALLED "${INSTALLED}")
file(READ ${SOURCE} text)
string(REGEX REPLACE "<!-- sources only -->[^<]*<!-- end -->\n" "" text "${text}")
set(done "")
while(text MATCHES "\\[([^]]*)\\]\\(([^)]*)\\)")
  set(link "${CMAKE_MATCH_0}")
  set(label "${CMAKE_MATCH_1}")
  set(target "${CMAKE_MATCH_2}")
  string(FIND "${text}" "${link}" at)
  string(SUBSTRING "${text}" 0 ${at} before)
  string(LENGTH "${link}" length)
  math(EXPR after "${at} + ${length}")
  string(SUBSTRING "${text}" ${after} -1 text)
  if(target MATCHES "^[a-z]+:" OR target MATCHES "^#" OR target IN_LIST INSTALLED)
    string(APPEND done "${before}${link}")
  elseif(label STREQUAL target)
    string(APPEND done "${before}`${target}` in the sources")
  else()
    string(APPEND done "${before}${label} (`${target}` in the sources)")
  endif()
endwhile()
file(WRITE ${TARGET} "${done}${text}")
