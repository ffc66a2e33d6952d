# The Windows build (cross-compiled with cmake/mingw-w64-x86_64.cmake): one
# self-contained, statically linked GUI program that imports only system DLLs,
# from the same sources as the Linux build. The content tools do not run here:
# the native build makes the assets and this build embeds the same files.
enable_language(RC)

add_compile_options(-Wall -Wextra -Wshadow -Wno-unused-parameter)
# No C++ run-time DLLs next to the program: libstdc++, libgcc and winpthread go in.
add_link_options(-static -static-libgcc -static-libstdc++)

add_subdirectory(assets)

# The runtime and the eight scenes: OpenGL 1.1 and GLU, as the system provides them.
file(GLOB scene_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scenes/*.cpp)
add_library(morvane_core STATIC
  runtime/demo_state.cpp
  runtime/timeline.cpp
  runtime/frame.cpp
  runtime/render_resources.cpp
  runtime/music_wait.cpp
  runtime/scene_setup.cpp
  ${scene_sources})
target_include_directories(morvane_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(morvane_core PUBLIC morvane_assets glu32 opengl32)

# The start-up and the dialog's handler logic, shared with Linux.
add_library(morvane_start_up STATIC app/start_up.cpp app/version_check.cpp app/setup_dialog_handler.cpp)
target_include_directories(morvane_start_up PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(morvane_start_up PUBLIC morvane_core)

add_subdirectory(platform/win32)

# The sound backend (waveOut output, the system's MP3 codec) and the music layer over it.
if(EXISTS ${CMAKE_SOURCE_DIR}/sound/win32/CMakeLists.txt)
  add_subdirectory(sound)
endif()
if(TARGET morvane_sound)
  add_library(morvane_music STATIC app/music.cpp)
  target_include_directories(morvane_music PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(morvane_music PUBLIC morvane_core morvane_sound)

  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/morvane.rc.in ${CMAKE_BINARY_DIR}/morvane.rc @ONLY)
  set_source_files_properties(${CMAKE_BINARY_DIR}/morvane.rc PROPERTIES
    OBJECT_DEPENDS "${MORVANE_ASSET_DIR}/101.group;${MORVANE_ASSET_DIR}/101.icon")
  add_executable(morvane WIN32 platform/win32/win_main.cpp ${CMAKE_BINARY_DIR}/morvane.rc)
  target_link_libraries(morvane PRIVATE morvane_win32 morvane_start_up morvane_music)
  set_target_properties(morvane PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  install(TARGETS morvane RUNTIME DESTINATION .)
else()
  message(WARNING "No Windows sound backend (sound/win32/): morvane.exe is not built")
endif()

# Programs the wine tests run beside morvane.exe.
if(MORVANE_TESTS)
  add_subdirectory(tests/windows)
endif()

# The zip: the program and a short plain-text readme.
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/readme.txt.in ${CMAKE_BINARY_DIR}/readme.txt @ONLY
               NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/readme.txt DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VENDOR ZELTAK)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME morvane-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
