# Included by packaging/packages.cmake for the Linux build: the program, its user guide, the
# licence, the changelog, the README and the manual pages where a .deb puts them.

install(TARGETS linemate RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The guide is Shift_JIS with CR LF for the Windows console. A Linux install has it with a
# section of its own on what differs there, and a UTF-8 copy beside it, both made at build time.
set(linux_guide ${CMAKE_CURRENT_BINARY_DIR}/linemate10.txt)
set(utf8_guide ${CMAKE_CURRENT_BINARY_DIR}/linemate10.utf8.txt)
add_custom_command(
  OUTPUT ${linux_guide} ${utf8_guide}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/doc/linemate10.txt
          -DSECTION=${CMAKE_CURRENT_SOURCE_DIR}/packaging/guide-linux.txt
          -DLINUX_TARGET=${linux_guide} -DUTF8_TARGET=${utf8_guide}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/convert_guide.cmake
  DEPENDS doc/linemate10.txt packaging/guide-linux.txt packaging/convert_guide.cmake
          packaging/code_page_932.cmake
  COMMENT "Making the Linux copies of the user guide")
add_custom_target(utf8_guide ALL DEPENDS ${linux_guide} ${utf8_guide})

# The licence as a Debian copyright file, which is where a Linux user looks for it.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
file(READ LICENSE licence)
string(REGEX REPLACE "^MIT License\n\n([^\n]*)\n\n" "" licence_body "${licence}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${licence}")
set(copyright_holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n\n" "\n.\n" licence_body "${licence_body}")
string(REGEX REPLACE "\n$" "" licence_body "${licence_body}")
string(REPLACE "\n" "\n " licence_body " ${licence_body}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: linemate\n\n"
     "Files: *\nCopyright: ${copyright_holder}\nLicense: Expat\n${licence_body}\n")

# The Debian changelog, gzipped as a package has it; -n keeps the bytes the same each build.
set(changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog
          ${CMAKE_CURRENT_BINARY_DIR}/changelog
  COMMAND gzip -9nf ${CMAKE_CURRENT_BINARY_DIR}/changelog
  DEPENDS packaging/changelog)
add_custom_target(changelog ALL DEPENDS ${changelog_gz})

# The README as a user of the package reads it: the documents that it links to and the package
# holds, at the same paths under the documentation folder; the others named as files of the
# sources, and no commands for a clone.
set(package_documents doc/past-one-machine.md doc/messages.md)
set(package_readme ${CMAKE_CURRENT_BINARY_DIR}/package/README.md)
# A list would be cut into several arguments on the command line: the script takes it by '|'.
string(REPLACE ";" "|" package_installed "${package_documents}")
add_custom_command(
  OUTPUT ${package_readme}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/README.md
          -DTARGET=${package_readme} "-DINSTALLED=${package_installed}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/package_readme.cmake
  DEPENDS README.md packaging/package_readme.cmake
  COMMENT "Making the README of the package"
  VERBATIM)
add_custom_target(package_readme ALL DEPENDS ${package_readme})
foreach(document IN LISTS package_documents)
  get_filename_component(folder ${document} DIRECTORY)
  install(FILES ${document} DESTINATION ${CMAKE_INSTALL_DOCDIR}/${folder})
endforeach()

install(FILES ${linux_guide} ${utf8_guide} ${package_readme} ${CMAKE_CURRENT_BINARY_DIR}/copyright
              ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The manual pages name the documentation folder of the prefix that they are installed under.
foreach(page IN ITEMS "doc/linemate.1|man1" "man/ja/man1/linemate.1|ja/man1")
  string(REPLACE "|" ";" page "${page}")
  list(GET page 0 page_source)
  list(GET page 1 page_folder)
  set(stage ${CMAKE_CURRENT_BINARY_DIR}/manual/${page_folder})
  install(CODE "
    set(LINEMATE_MANUAL \"${CMAKE_CURRENT_SOURCE_DIR}/${page_source}\")
    set(LINEMATE_STAGE \"${stage}\")
    set(LINEMATE_DOCDIR_RELATIVE \"${CMAKE_INSTALL_DOCDIR}\")
    set(LINEMATE_MAN_DESTINATION \"${CMAKE_INSTALL_MANDIR}/${page_folder}\")
    include(\"${CMAKE_CURRENT_SOURCE_DIR}/packaging/install_manual.cmake\")")
endforeach()
