/*
 * Turns the object elements of one group into MapObjects and stops at the first error, so a caller
 * gets either the whole list or one message. read_objects passes each element to read_object,
 * which reads the id first because later messages name the object by it, then the plain
 * attributes, the properties and last the shape child. Attribute syntax and message layout come
 * from XmlFile; the points list is split here and its numbers go through parse_double.
 */
#include "engine/tiled/internal/objects.h"

#include <string>

namespace orvanta::tiled::internal {

namespace {

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// "x1,y1 x2,y2 ...": pairs apart by whitespace, each pair's numbers by a comma.
std::optional<std::vector<Point>> parse_points(std::string_view text) {
  // Empty or all-blank text yields an empty list, not an error.
  std::vector<Point> points;
  std::size_t at = 0;
  while (true) {
    while (at < text.size() && is_space(text[at])) ++at;
    if (at == text.size()) return points;
    std::size_t end = at;
    while (end < text.size() && !is_space(text[end])) ++end;
    const std::string_view pair = text.substr(at, end - at);
    // The first comma splits the pair and parse_double must accept all of both halves: "1,2,3"
    // fails because y would be "2,3", and "1, 2" fails because the blank ends the pair at "1,".
    const std::size_t comma = pair.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto x = parse_double(pair.substr(0, comma)), y = parse_double(pair.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    points.push_back({*x, *y});
    at = end;
  }
}

Result<MapObject> read_object(const XmlFile& file, pugi::xml_node o, std::string_view group_place) {
  MapObject out;
  auto id = file.uint_attr(o, "id", group_place, 0);
  if (!id) return id.error();
  out.id = *id;
  const std::string place = std::string(group_place) + " object " + std::to_string(out.id);
  if (o.attribute("template")) return file.error(ErrorCode::Unsupported, o, place, "object templates are not supported");

  out.name = o.attribute("name").value();
  // Tiled 1.9 wrote an object's class as "class"; every other version as "type".
  out.type = o.attribute(o.attribute("type") ? "type" : "class").value();
  auto x = file.double_attr(o, "x", place, 0);
  if (!x) return x.error();
  auto y = file.double_attr(o, "y", place, 0);
  if (!y) return y.error();
  auto width = file.double_attr(o, "width", place, 0);
  if (!width) return width.error();
  auto height = file.double_attr(o, "height", place, 0);
  if (!height) return height.error();
  auto rotation = file.double_attr(o, "rotation", place, 0);
  if (!rotation) return rotation.error();
  auto gid = file.uint_attr(o, "gid", place, 0);
  if (!gid) return gid.error();
  auto visible = file.bool_attr(o, "visible", place, true);
  if (!visible) return visible.error();
  auto properties = file.properties(o, place);
  if (!properties) return properties.error();
  out.x = *x;
  out.y = *y;
  out.width = *width;
  out.height = *height;
  out.rotation = *rotation;
  out.gid = *gid;
  out.visible = *visible;
  out.properties = std::move(*properties);

  // Other children, such as <properties>, match no branch and are passed over. Without a shape
  // child the default shape of MapObject stays; with several, the last one sets it.
  for (pugi::xml_node shape : o.children()) {
    const std::string_view kind = shape.name();
    if (kind == "ellipse") {
      out.shape = ObjectShape::Ellipse;
    } else if (kind == "point") {
      out.shape = ObjectShape::Point;
    } else if (kind == "capsule") {
      out.shape = ObjectShape::Capsule;
    } else if (kind == "text") {
      out.shape = ObjectShape::Text;
      // An empty element gives an empty string here, since pugixml's get() does not return null.
      out.text = shape.text().get();
    } else if (kind == "polygon" || kind == "polyline") {
      out.shape = kind == "polygon" ? ObjectShape::Polygon : ObjectShape::Polyline;
      const std::string_view text = shape.attribute("points").value();
      auto points = parse_points(text);
      if (!points) {
        return file.error(ErrorCode::ParseError, shape, place,
                          std::string(kind) + " points '" + std::string(text) + "' are not x,y pairs");
      }
      out.points = std::move(*points);
    }
  }
  return out;
}

}  // namespace

Result<std::vector<MapObject>> read_objects(const XmlFile& file, pugi::xml_node group, std::string_view place) {
  std::vector<MapObject> objects;
  for (pugi::xml_node o : group.children("object")) {
    auto object = read_object(file, o, place);
    if (!object) return object.error();
    objects.push_back(std::move(*object));
  }
  return objects;
}

}  // namespace orvanta::tiled::internal
