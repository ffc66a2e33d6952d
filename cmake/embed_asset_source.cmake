# Writes one embedded asset as C++ source, for targets whose assembler takes
# no .incbin (WebAssembly): the file's bytes as one string literal of \x
# escapes, 64 bytes a line, under the symbol the asset table names.
#   cmake -DINPUT=<file> -DSYMBOL=<name> -DOUTPUT=<file.cpp> -P embed_asset_source.cmake
# Written under a temporary name and renamed, so that a stopped build leaves
# no half file that a later build would take for finished.
cmake_minimum_required(VERSION 3.25)
file(READ ${INPUT} hex HEX)
file(SIZE ${INPUT} size)
string(REPEAT "[0-9a-f]" 128 line_of_hex)
string(REGEX REPLACE "(${line_of_hex})" "\\1\"\n\"" lines "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${lines}")
file(WRITE ${OUTPUT}.part
  "// Generated from ${INPUT} by cmake/embed_asset_source.cmake.\n"
  "#include <cstdint>\n"
  "// The literal's closing zero is not part of the asset.\n"
  "extern \"C\" alignas(16) const unsigned char ${SYMBOL}[${size} + 1] =\n\"${escaped}\";\n")
file(RENAME ${OUTPUT}.part ${OUTPUT})
