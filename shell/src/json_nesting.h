// How deeply a JSON text nests, read without parsing it, so that a reader can refuse a document
// before anything recurses over it: nlohmann-json parses without recursion, but copies, compares
// and writes values recursively, so a message nested some hundred thousand levels deep would
// overflow the stack of whatever handles it.
//
// Reads the text as JSON's lexical rules do (brackets inside strings do not count); the rest of
// the text need not be valid JSON. Pure, allocates nothing.
#pragma once

#include <cstddef>
#include <string_view>

namespace orvanta {

// The deepest nesting a message from the page may have: as deep as the engine's readers take.
inline constexpr std::size_t kMaxMessageDepth = 512;

// Whether `json_text` opens more than `levels` lists or objects inside one another.
bool nests_deeper_than(std::string_view json_text, std::size_t levels);

}  // namespace orvanta
