# Writes the layer's GLSL stages into one C++ header, each file a raw string
# named after it (glsl/vertex.glsl -> vertex_glsl), so that the shaders are
# edited as GLSL and compiled into the layer as text.
#   cmake -DOUTPUT=<header> -DSOURCES=<a.glsl;b.glsl> -P embed_glsl.cmake
# Written under a temporary name and renamed, so a failed run leaves no half header.
set(text "// Generated from the layer's glsl/ folder by fixed_gl/embed_glsl.cmake.\n#pragma once\n")
foreach(source IN LISTS SOURCES)
  get_filename_component(stage ${source} NAME_WE)
  file(READ ${source} body)
  string(FIND "${body}" ")glsl\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${source} holds the raw string's closing delimiter )glsl\"")
  endif()
  string(APPEND text "inline constexpr char ${stage}_glsl[] = R\"glsl(\n${body})glsl\";\n")
endforeach()
file(WRITE ${OUTPUT}.tmp "${text}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
