# Runs at build time: writes the user guide as a Linux install has it, with the section on what
# differs on Linux (SECTION, UTF-8 with LF) after the guide's own text (SOURCE, code page 932 with
# CR LF), in both encodings: LINUX_TARGET in code page 932 with CR LF, as the Windows guide is,
# and UTF8_TARGET in UTF-8 with LF line ends, for reading with less or cat.
execute_process(COMMAND iconv -f CP932 -t UTF-8 "${SOURCE}" OUTPUT_VARIABLE text
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "iconv cannot convert ${SOURCE}")
endif()
file(READ "${SECTION}" section)
string(REPLACE "\r\n" "\n" text "${text}")
file(WRITE "${UTF8_TARGET}" "${text}${section}")
include("${CMAKE_CURRENT_LIST_DIR}/code_page_932.cmake")
append_code_page_932("${SOURCE}" "${section}" "${LINUX_TARGET}")
