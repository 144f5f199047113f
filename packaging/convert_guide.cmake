# Runs at build time: writes the user guide (code page 932, CR LF) as UTF-8 with LF line ends,
# for reading with less or cat on Linux. Expects SOURCE and TARGET. Code page 932 reads 5C and
# 7E as "\" and "~", as the Windows program means them (SHIFT_JIS proper gives a yen sign and an
# overline).
execute_process(COMMAND iconv -f CP932 -t UTF-8 "${SOURCE}" OUTPUT_VARIABLE text
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "iconv cannot convert ${SOURCE}")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
file(WRITE "${TARGET}" "${text}")
