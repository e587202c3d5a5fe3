# Turns the font text into a C++ source that holds its bytes, so that the program carries the
# text exactly, line ends included. Run as: cmake -DINPUT=<text> -DOUTPUT=<cpp> -P <this file>
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Written by the build from glyphs/builtin/quorath_mono.txt.\n"
"#include \"glyphs/builtin/builtin_font.hpp\"\n\n"
"namespace quorath {\n\n"
"namespace {\n\n"
"constexpr unsigned char font_text_bytes[${byte_count}] = {\n${bytes}\n};\n\n"
"}  // namespace\n\n"
"std::string_view builtin_font_text() {\n"
"  return {reinterpret_cast<const char*>(font_text_bytes), sizeof font_text_bytes};\n"
"}\n\n"
"}  // namespace quorath\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
