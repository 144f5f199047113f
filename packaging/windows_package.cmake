# Included by packaging/packages.cmake for the Windows build: the program and its guide, the
# texts that the zip and the installer share, and the installer linemate-VERSION-x64.msi (target
# msi, part of the build where wixl and msibuild are installed).

# A Windows user unpacks one folder, or has the installer make it: the program, its guide, the
# licence and a short README in the guide's own code page. The zip puts them under
# linemate-VERSION/.
install(TARGETS linemate RUNTIME DESTINATION .)
install(FILES doc/linemate10.txt DESTINATION .)

# README.txt (with the table of messages) and the licence, with CR LF line ends.
set(windows_texts ${CMAKE_CURRENT_BINARY_DIR}/windows)
set(windows_readme ${windows_texts}/README.txt)
set(windows_licence ${windows_texts}/LICENSE)
add_custom_command(
  OUTPUT ${windows_readme} ${windows_licence}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${windows_texts}
  COMMAND ${CMAKE_COMMAND} -DREADME_SOURCE=${CMAKE_CURRENT_SOURCE_DIR}/packaging/README-windows.txt
          -DMESSAGES=${CMAKE_CURRENT_SOURCE_DIR}/doc/messages.md
          -DLICENSE_SOURCE=${CMAKE_CURRENT_SOURCE_DIR}/LICENSE
          -DREADME_TARGET=${windows_readme} -DLICENSE_TARGET=${windows_licence}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows_documents.cmake
  DEPENDS packaging/README-windows.txt doc/messages.md LICENSE packaging/windows_documents.cmake
          packaging/code_page_932.cmake
  COMMENT "Making README.txt and LICENSE for Windows")
add_custom_target(windows_texts ALL DEPENDS ${windows_readme} ${windows_licence})
install(FILES ${windows_licence} ${windows_readme} DESTINATION .)

# The settings of packaging/make_msi.cmake, which the installer's test reads too, to make one
# of a higher version.
set(msi_settings ${CMAKE_CURRENT_BINARY_DIR}/msi_settings.cmake)
find_program(LINEMATE_WIXL wixl)
find_program(LINEMATE_MSIBUILD msibuild)
file(GENERATE OUTPUT ${msi_settings} CONTENT "\
set(PROGRAM \"$<TARGET_FILE:linemate>\")
set(GUIDE \"${CMAKE_CURRENT_SOURCE_DIR}/doc/linemate10.txt\")
set(README \"${windows_readme}\")
set(LICENSE \"${windows_licence}\")
set(TEMPLATE \"${CMAKE_CURRENT_SOURCE_DIR}/packaging/linemate.wxs.in\")
set(WIXL \"${LINEMATE_WIXL}\")
set(MSIBUILD \"${LINEMATE_MSIBUILD}\")
set(STRIP \"${CMAKE_STRIP}\")
")
set(msi ${CMAKE_CURRENT_BINARY_DIR}/linemate-${LINEMATE_VERSION}-x64.msi)
if(LINEMATE_WIXL AND LINEMATE_MSIBUILD)
  add_custom_command(
    OUTPUT ${msi}
    COMMAND ${CMAKE_COMMAND} -DSETTINGS=${msi_settings} -DVERSION=${LINEMATE_VERSION}
            -DOUTPUT=${msi} -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/make_msi.cmake
    DEPENDS linemate ${windows_readme} ${windows_licence} doc/linemate10.txt
            packaging/linemate.wxs.in packaging/make_msi.cmake ${msi_settings}
    COMMENT "Making the installer linemate-${LINEMATE_VERSION}-x64.msi")
  add_custom_target(msi ALL DEPENDS ${msi})
else()
  message(STATUS "wixl or msibuild not found (Debian: wixl, msitools): no installer")
  add_custom_target(msi COMMAND ${CMAKE_COMMAND} -E echo "the installer needs wixl and msibuild"
                    COMMAND ${CMAKE_COMMAND} -E false)
endif()
