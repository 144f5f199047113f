# Runs at build time (and in the installer's test, for a second version): makes the Windows
# installer OUTPUT for VERSION with Debian's wixl and msibuild (msitools).
#
#   cmake -DSETTINGS=<build>/msi_settings.cmake -DVERSION=1.0 -DOUTPUT=<file> -P make_msi.cmake
#
# SETTINGS names the tools and the four files (PROGRAM, GUIDE, README, LICENSE, TEMPLATE, WIXL,
# MSIBUILD, STRIP); the configure step writes it.
include("${SETTINGS}")

# The upgrade code is the product's for good: every version finds the one before by it and
# replaces it (a major upgrade). The product code is new for each version and the package code
# for each content, both made from what they stand for, so that the same sources give the same
# codes.
set(UPGRADE_CODE 8D154801-19BF-475F-BFB6-F27D50C9A42F)
string(UUID PRODUCT_CODE NAMESPACE ${UPGRADE_CODE} NAME "linemate ${VERSION} x64" TYPE SHA1 UPPER)

get_filename_component(output_name "${OUTPUT}" NAME)
set(STAGE "${OUTPUT}.stage")
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
# strip stamps the program with the time it runs, unless SOURCE_DATE_EPOCH says otherwise: it
# keeps the time of the link (the PE header's TimeDateStamp, little-endian), so that the same
# program gives the same installer.
function(read_le32 offset out)
  file(READ "${PROGRAM}" bytes OFFSET ${offset} LIMIT 4 HEX)
  string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1" value "${bytes}")
  math(EXPR value "${value}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()
read_le32(60 pe_header)
math(EXPR stamp_offset "${pe_header} + 8")
read_le32(${stamp_offset} link_time)
execute_process(COMMAND "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=${link_time}
                        "${STRIP}" -o "${STAGE}/linemate.exe" "${PROGRAM}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${STRIP} cannot strip ${PROGRAM}")
endif()
file(COPY_FILE "${GUIDE}" "${STAGE}/linemate10.txt")
file(COPY_FILE "${README}" "${STAGE}/README.txt")
file(COPY_FILE "${LICENSE}" "${STAGE}/LICENSE")

set(content "${VERSION}")
foreach(file IN ITEMS linemate.exe linemate10.txt README.txt LICENSE)
  file(SHA256 "${STAGE}/${file}" hash)
  string(APPEND content " ${hash}")
endforeach()
string(UUID PACKAGE_CODE NAMESPACE ${UPGRADE_CODE} NAME "${content}" TYPE SHA1 UPPER)

configure_file("${TEMPLATE}" "${STAGE}/linemate.wxs" @ONLY)
# wixl finds the files by names relative to the folder it works in.
execute_process(COMMAND "${WIXL}" -a x64 -o "${output_name}" linemate.wxs
                WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wixl cannot make ${output_name}")
endif()

# What wixl leaves out: the installation folder on the system's PATH, put there as the program's
# component is installed and taken off as it is removed. It goes first in PATH: Wine's installer
# takes a value off together with the separator after it, so an entry at the end would leave a
# ";" behind there, one more with every upgrade. The folder holds one program, which shadows
# nothing of the system's.
set(environment_table
    "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL \
LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY \
`Environment`)")
# = sets it at install, - takes it off at removal, * in the system's environment (HKLM);
# [INSTALLDIR];[~] puts the folder before what PATH holds.
set(path_entry
    "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES \
('PATH', '=-*PATH', '[INSTALLDIR];[~]', 'Program')")
set(sequence "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES")
# The summary's -s comes last, as msibuild takes the words after it for its own; the package
# code replaces the random one of wixl. (The summary's time of creation stays the build's.)
execute_process(
  COMMAND "${MSIBUILD}" "${STAGE}/${output_name}"
          -q "${environment_table}" -q "${path_entry}"
          -q "${sequence} ('RemoveEnvironmentStrings', 3300)"
          -q "${sequence} ('WriteEnvironmentStrings', 5200)"
          -s "linemate ${VERSION}" "the linemate developers" "x64;1033" "{${PACKAGE_CODE}}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "msibuild cannot add the PATH entry to ${output_name}")
endif()
file(RENAME "${STAGE}/${output_name}" "${OUTPUT}")
file(REMOVE_RECURSE "${STAGE}")
