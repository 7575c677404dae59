# Writes the window icon's raw RGBA bytes as a C++ array.
# cmake -DIN=icon.rgba -DOUT=window_icon.cpp -DSIZE=64 -P embed_icon.cmake
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR expected "${SIZE} * ${SIZE} * 4 * 2")
if(NOT digits EQUAL expected)
  message(FATAL_ERROR "${IN}: ${digits} hex digits, expected ${expected}")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT} "// Made at build time from dist/davadez.svg; do not edit.\n"
  "#include \"backends/window_icon.h\"\n\n"
  "const unsigned char WINDOW_ICON_RGBA[WINDOW_ICON_SIZE * WINDOW_ICON_SIZE * 4] = {\n${bytes}};\n")
