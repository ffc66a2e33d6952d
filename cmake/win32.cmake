# The Windows build (cross-compiled with cmake/mingw-w64-x86_64.cmake): one
# self-contained, statically linked GUI program that imports only system DLLs,
# with platform/win32/ as its platform and the sound library's waveOut and
# system-codec back end. The content tools do not run here: the native build
# makes the assets and this build embeds the same files
# (MORVANE_NATIVE_ASSET_DIR).
enable_language(RC)

# No C++ run-time DLLs beside the program: libstdc++, libgcc and winpthread go in.
add_link_options(-static -static-libgcc -static-libstdc++)

# OpenGL 1.1 and GLU as every Windows has them, under the names the layers link.
add_library(OpenGL::GL INTERFACE IMPORTED)
set_target_properties(OpenGL::GL PROPERTIES INTERFACE_LINK_LIBRARIES opengl32)
add_library(PkgConfig::GLU INTERFACE IMPORTED)
set_target_properties(PkgConfig::GLU PROPERTIES INTERFACE_LINK_LIBRARIES "glu32;opengl32")
# The layers call GL and link none, for the host's context; here the system's
# opengl32 is every host's, and it must follow the lowest layer in the link.
set(MORVANE_LAYER_GL PkgConfig::GLU)

# The program goes to the zip's top level, beside its readme.
set(CMAKE_INSTALL_BINDIR .)

macro(morvane_platform_program)
  # The program: a GUI program with its icon, manifest and version resources.
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/morvane.manifest.in ${CMAKE_BINARY_DIR}/morvane.manifest @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/morvane.rc.in ${CMAKE_BINARY_DIR}/morvane.rc @ONLY)
  set_source_files_properties(${CMAKE_BINARY_DIR}/morvane.rc PROPERTIES
    OBJECT_DEPENDS "${MORVANE_ASSET_DIR}/101.group;${MORVANE_ASSET_DIR}/101.icon;${CMAKE_BINARY_DIR}/morvane.manifest")
  target_sources(morvane PRIVATE ${CMAKE_BINARY_DIR}/morvane.rc)
  set_target_properties(morvane PROPERTIES WIN32_EXECUTABLE ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

  # Programs the wine tests run beside morvane.exe, and the sound backend's own
  # probes that the sound tests run under wine.
  if(MORVANE_TESTS)
    add_subdirectory(tests/windows)
    add_subdirectory(tests/sound/win32)
  endif()

  # The zip: the program and a short plain-text readme. app/ installs the program.
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/readme.txt.in ${CMAKE_BINARY_DIR}/readme.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/readme.txt DESTINATION .)
  include(${CMAKE_SOURCE_DIR}/cmake/release_zip.cmake)
  morvane_release_zip(win64)
endmacro()
