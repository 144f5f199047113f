# Included by the build-time scripts that write texts for the Windows console and Notepad.

# Writes target: the bytes of the file source (code page 932 with CR LF), then utf8_text (UTF-8
# with LF line ends) converted to code page 932 with CR LF. Code page 932 reads 5C and 7E as "\"
# and "~", as the Windows program means them (SHIFT_JIS proper gives a yen sign and an overline).
function(append_code_page_932 source utf8_text target)
  file(WRITE "${target}.utf8" "${utf8_text}")
  execute_process(COMMAND iconv -f UTF-8 -t CP932 "${target}.utf8" OUTPUT_VARIABLE converted
                  RESULT_VARIABLE result)
  file(REMOVE "${target}.utf8")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "iconv cannot convert the text after ${source} to code page 932")
  endif()
  string(REPLACE "\n" "\r\n" converted "${converted}")
  # The source's bytes go through cat, which keeps them as they are.
  file(WRITE "${target}.tail" "${converted}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E cat "${source}" "${target}.tail"
                  OUTPUT_FILE "${target}" RESULT_VARIABLE result)
  file(REMOVE "${target}.tail")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot write ${target}")
  endif()
endfunction()
