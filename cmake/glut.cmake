# The Linux build: X11 through GLUT and FLTK, the sound library on libpulse,
# SDL2 and libmpg123, the offscreen host of the tests, the benchmarks and the
# capture, and the Debian package.
option(MORVANE_BENCH "Build the benchmarks" ON)
option(MORVANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(MORVANE_TSAN "Build with ThreadSanitizer" OFF)

if(MORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(MORVANE_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
pkg_check_modules(GLU REQUIRED IMPORTED_TARGET glu)
pkg_check_modules(OSMESA REQUIRED IMPORTED_TARGET osmesa)
pkg_check_modules(GLUT REQUIRED IMPORTED_TARGET glut)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
find_library(MP3LAME_LIBRARY mp3lame REQUIRED)
find_path(MP3LAME_INCLUDE_DIR lame/lame.h REQUIRED)

# The fixed-function layer needs ES 2 and EGL; without them the show still builds.
pkg_check_modules(GLESV2 IMPORTED_TARGET glesv2)
pkg_check_modules(EGL IMPORTED_TARGET egl)
if(GLESV2_FOUND AND EGL_FOUND)
  set(MORVANE_FIXED_GL ON)
else()
  message(STATUS "No OpenGL ES 2 or EGL: the fixed-function layer and its comparison are not built")
endif()

# The layers call GL and link none: the host that makes the context does.
set(MORVANE_LAYER_GL "")

macro(morvane_platform_program)
  # The show drawn with the fixed-function layer, compared with Mesa's frames.
  if(TARGET morvane_fixed_gl)
    add_subdirectory(tools/fixed_gl_compare)
  endif()
  if(MORVANE_TESTS)
    enable_testing()
    add_subdirectory(tests)
  endif()
  if(MORVANE_BENCH AND EXISTS ${CMAKE_SOURCE_DIR}/bench/CMakeLists.txt)
    add_subdirectory(bench)
  endif()
  add_subdirectory(packaging)
endmacro()
