# Writes a C++ source that defines FUNCTION() (embedded_capability unless given) as the text of
# the capability file INPUT.
if(NOT FUNCTION)
  set(FUNCTION embedded_capability)
endif()
get_filename_component(name "${INPUT}" NAME)
file(READ "${INPUT}" text HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${text}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from shell/config/capabilities/${name}. Do not edit.\n"
  "#include <string_view>\n\n#include \"shell/src/permissions.h\"\n\nnamespace orvanta {\nnamespace {\n"
  "const char kCapability[] = {${bytes}};\n}  // namespace\n\n"
  "std::string_view ${FUNCTION}() { return {kCapability, sizeof kCapability}; }\n\n"
  "}  // namespace orvanta\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
