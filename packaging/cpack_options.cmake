# Read by CPack for each package it makes, with CPACK_GENERATOR naming that one, so that the
# folder the binary packages put their files in stays out of the source package.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  # One top folder named after the version, whatever the zip itself is called.
  set(CPACK_PACKAGING_INSTALL_PREFIX /linemate-${CPACK_PACKAGE_VERSION})
endif()
