# Runs at build time: writes the user guide as a Linux install has it, with the section on what
# differs on Linux (SECTION, UTF-8 with LF) after the guide's own text (SOURCE, code page 932 with
# CR LF), in both encodings: LINUX_TARGET in code page 932 with CR LF, as the Windows guide is,
# and UTF8_TARGET in UTF-8 with LF line ends, for reading with less or cat. Code page 932 reads 5C
# and 7E as "\" and "~", as the Windows program means them (SHIFT_JIS proper gives a yen sign and
# an overline).
execute_process(COMMAND iconv -f CP932 -t UTF-8 "${SOURCE}" OUTPUT_VARIABLE text
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "iconv cannot convert ${SOURCE}")
endif()
execute_process(COMMAND iconv -f UTF-8 -t CP932 "${SECTION}" OUTPUT_VARIABLE section_cp932
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "iconv cannot convert ${SECTION} to code page 932")
endif()
file(READ "${SECTION}" section)
string(REPLACE "\r\n" "\n" text "${text}")
file(WRITE "${UTF8_TARGET}" "${text}${section}")
# file(READ) would drop the guide's CRs: its bytes go through cat.
string(REPLACE "\n" "\r\n" section_cp932 "${section_cp932}")
file(WRITE "${LINUX_TARGET}.section" "${section_cp932}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E cat "${SOURCE}" "${LINUX_TARGET}.section"
                OUTPUT_FILE "${LINUX_TARGET}" RESULT_VARIABLE result)
file(REMOVE "${LINUX_TARGET}.section")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot write ${LINUX_TARGET}")
endif()
