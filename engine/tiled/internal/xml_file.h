// One parsed TMX or TSX document, and the reading of its attributes and properties with errors
// that name the file, the line and the place: "map.tmx:12: layer 'floor': opacity 'x' is not a
// number". Strict: a value that is present must be well formed; an absent one takes the format's
// default. Internal to the TMX reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "common/result.h"
#include "engine/tiled/tile_map.h"

namespace orvanta::tiled::internal {

class XmlFile {
 public:
  // Parses `text`, which must outlive the XmlFile; `name` is how messages call the file.
  static Result<XmlFile> parse(std::string_view text, std::string name);

  XmlFile(XmlFile&&) = default;
  XmlFile& operator=(XmlFile&&) = default;

  const std::string& name() const { return name_; }
  pugi::xml_node root() const { return doc_->document_element(); }

  // "name:line: place: what" (line left out when pugixml cannot place the node, place when
  // empty); `offset_in_text` moves the line on from the node's start to a place in its text.
  Error error(ErrorCode code, pugi::xml_node at, std::string_view place, std::string_view what,
              std::size_t offset_in_text = 0) const;

  // Attribute readers: the default when the attribute is absent, an error when it is malformed.
  Result<int> int_attr(pugi::xml_node n, const char* attr, std::string_view place, int fallback, int minimum) const;
  Result<int> required_int(pugi::xml_node n, const char* attr, std::string_view place, int minimum) const;
  Result<std::uint32_t> uint_attr(pugi::xml_node n, const char* attr, std::string_view place, std::uint32_t fallback) const;
  Result<double> double_attr(pugi::xml_node n, const char* attr, std::string_view place, double fallback) const;
  Result<bool> bool_attr(pugi::xml_node n, const char* attr, std::string_view place, bool fallback) const;
  Result<std::optional<Color>> color_attr(pugi::xml_node n, const char* attr, std::string_view place) const;

  // The <properties> child of `n` (none: empty).
  Result<Properties> properties(pugi::xml_node n, std::string_view place) const;

 private:
  XmlFile(std::string name, std::string_view text);
  Result<Properties> properties_at_depth(pugi::xml_node n, std::string_view place, int depth) const;
  Result<Property> property(pugi::xml_node p, std::string_view place, int depth) const;

  std::string name_;
  std::string_view text_;
  std::unique_ptr<pugi::xml_document> doc_;  // pugi documents do not move
};

// Whole-string number parsers; nullopt for anything else (signs, spaces, trailing text ...).
std::optional<std::int64_t> parse_int(std::string_view text);
std::optional<double> parse_double(std::string_view text);
// "#AARRGGBB", "#RRGGBB" (alpha 255), the '#' optional.
std::optional<Color> parse_color(std::string_view text);

}  // namespace orvanta::tiled::internal
