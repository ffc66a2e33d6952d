# Sets the program (emscripten's JavaScript with the WebAssembly module inside)
# into the page's template with its style and scripts: one self-contained HTML
# file that opens from file:// and from any static web server.
#   cmake -DPAGE_DIR=<platform/web/page> -DPROGRAM=<morvane.js> -DVERSION=<x.y.z>
#         -DOUTPUT=<morvane.html> -P assemble_page.cmake
# Written under a temporary name and renamed when complete.
cmake_minimum_required(VERSION 3.25)
file(READ ${PAGE_DIR}/page.html page)
file(READ ${PAGE_DIR}/page.css style)
# The page's scripts, each one job, in the order they build on one another.
set(scripts "")
foreach(part pointer_kind window_keys title_bar dialog message_box display heard_clock music_progress music page)
  file(READ ${PAGE_DIR}/${part}.js text)
  string(APPEND scripts "// --- ${part}.js\n${text}\n")
endforeach()
file(READ ${PROGRAM} program)

# A script ends at the first "</script"; none of ours may hold one.
foreach(part scripts program)
  string(TOLOWER "${${part}}" lower)
  string(FIND "${lower}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "assemble_page: the ${part} hold \"</script\" and cannot be inlined")
  endif()
endforeach()

string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
string(REPLACE "/*@STYLE@*/" "${style}" page "${page}")
string(REPLACE "/*@PAGE@*/" "${scripts}" page "${page}")
string(REPLACE "/*@PROGRAM@*/" "${program}" page "${page}")
file(WRITE ${OUTPUT}.part "${page}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
