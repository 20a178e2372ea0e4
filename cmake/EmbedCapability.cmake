# Writes a C++ source that defines embedded_capability() as the text of the capability file.
file(READ "${INPUT}" text HEX)
string(LENGTH "${text}" hex_length)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${text}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from shell/config/capabilities/default.json. Do not edit.\n"
  "#include <string_view>\n\n#include \"permissions.h\"\n\nnamespace orvanta {\nnamespace {\n"
  "const char kCapability[] = {${bytes}};\n}  // namespace\n\n"
  "std::string_view embedded_capability() { return {kCapability, sizeof kCapability}; }\n\n"
  "}  // namespace orvanta\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
