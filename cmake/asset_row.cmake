# One row of the asset table (assets/CMakeLists.txt, morvane_assets) read into
# id, kind, file, width and height, and sym, the symbol its bytes are embedded
# under: for the build and for cmake/embed_asset_source.cmake, which writes the
# same table as C++ and must name the same symbols.
macro(read_asset_row row)
  string(REPLACE ":" ";" entry "${row}")
  list(GET entry 0 id)
  list(GET entry 1 kind)
  list(GET entry 2 file)
  list(GET entry 3 width)
  list(GET entry 4 height)
  set(sym "morvane_asset_${kind}_${id}")
endmacro()
