# The zip a platform build hands out: morvane-<version>-<platform>.zip in the
# build folder (`cpack -G ZIP`), holding what the build installs at its top,
# with no folder around it. A macro, so that CPack sees the settings in the
# including scope.
macro(morvane_release_zip platform)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME morvane)
  set(CPACK_PACKAGE_VENDOR ZELTAK)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_FILE_NAME morvane-${PROJECT_VERSION}-${platform})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
  include(CPack)
endmacro()
