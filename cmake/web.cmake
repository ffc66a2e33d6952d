# The web build (emscripten, configured by scripts/build-web.sh through
# emcmake): the show as one page, with the fixed-function layer (fixed_gl/) as
# its OpenGL and platform/web/ as its platform, whose music is the browser's
# Web Audio (no sound library). The content tools do not run here: the native
# build makes the assets and this build embeds the same files
# (MORVANE_NATIVE_ASSET_DIR).
#
# What comes out, in the build folder:
#   morvane.html                    the page: one file, the program and its assets inside
#   morvane-<version>-web.zip       the page and a short plain-text readme
# Link-time optimisation: the page's module is about 180 kB smaller (unused code
# and data dropped across files) and draws the same pixels; WebAssembly has no
# fused multiply-add, so inlining across files changes no result.
add_compile_options(-flto)
add_link_options(-flto)

set(MORVANE_FIXED_GL ON)
# The layers include <GL/gl.h> and <GL/glu.h>: here those are the fixed-function
# layer's, and every layer above the runtime sees them through it.
set(MORVANE_LAYER_GL morvane_fixed_gl)

macro(morvane_platform_program)
  # The program is made as JavaScript with the WebAssembly module inside
  # (morvane.js), then set into the page.
  set_target_properties(morvane PROPERTIES SUFFIX ".js")
  target_link_options(morvane PRIVATE
    # One file: the module inlined as base64, no fetch that file:// would refuse.
    -sSINGLE_FILE=1
    -sENVIRONMENT=web
    # A factory: the page makes a fresh program for every run of the dialog,
    # as a new process would be.
    -sMODULARIZE=1
    -sEXPORT_NAME=createMorvane
    -sINVOKE_RUN=0
    -sEXIT_RUNTIME=1
    # The dialog's message loop, the message box and the frame loop wait for the
    # page's events without returning to it: the program keeps its own order.
    -sASYNCIFY=1
    -sASYNCIFY_STACK_SIZE=65536
    # WebGL 1, no threads (no SharedArrayBuffer on a plain page).
    -sMIN_WEBGL_VERSION=1
    -sMAX_WEBGL_VERSION=1
    -sINITIAL_MEMORY=64MB
    -sALLOW_MEMORY_GROWTH=1
    "-sEXPORTED_FUNCTIONS=['_main','_web_letterbox','_web_test_render_at','_web_test_restart_scene','_web_test_music_bytes','_web_test_music_size']"
    "-sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString','HEAPU8','HEAP32']")

  # The page: the program's JavaScript set into the page's template with its
  # style and scripts.
  file(GLOB page_parts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/page/*)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/morvane.html
    COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${CMAKE_SOURCE_DIR}/platform/web/page
            -DPROGRAM=$<TARGET_FILE:morvane> -DVERSION=${PROJECT_VERSION}
            -DOUTPUT=${CMAKE_BINARY_DIR}/morvane.html
            -P ${CMAKE_SOURCE_DIR}/platform/web/assemble_page.cmake
    DEPENDS morvane ${page_parts} ${CMAKE_SOURCE_DIR}/platform/web/assemble_page.cmake
    COMMENT "Setting the program into the page"
    VERBATIM)
  add_custom_target(page ALL DEPENDS ${CMAKE_BINARY_DIR}/morvane.html)

  # The zip: the page and a short plain-text readme.
  configure_file(${CMAKE_SOURCE_DIR}/packaging/web/readme.txt.in ${CMAKE_BINARY_DIR}/readme.txt @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/morvane.html ${CMAKE_BINARY_DIR}/readme.txt DESTINATION .)
  include(${CMAKE_SOURCE_DIR}/cmake/release_zip.cmake)
  morvane_release_zip(web)
endmacro()
