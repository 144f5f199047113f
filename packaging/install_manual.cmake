# Runs at install time: fills the documentation folder of the actual prefix into a manual page
# and installs it gzipped, as man expects. CPack installs with its own prefix (/usr), so the
# path cannot be fixed when the build is configured.
# Expects LINEMATE_MANUAL (the source page), LINEMATE_STAGE (a folder of the build),
# LINEMATE_DOCDIR_RELATIVE (the documentation folder below the prefix) and
# LINEMATE_MAN_DESTINATION (the folder below the prefix that receives the page).
set(LINEMATE_DOCDIR "${CMAKE_INSTALL_PREFIX}/${LINEMATE_DOCDIR_RELATIVE}")
get_filename_component(page_name "${LINEMATE_MANUAL}" NAME)
set(page "${LINEMATE_STAGE}/${page_name}")
configure_file("${LINEMATE_MANUAL}" "${page}" @ONLY)
# -n leaves out name and time, so the same page gives the same bytes.
execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE gzip_result)
if(NOT gzip_result EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${page}")
endif()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${LINEMATE_MAN_DESTINATION}" TYPE FILE
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES "${page}.gz")
