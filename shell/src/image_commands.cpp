/*
 * Each handler checks its arguments, then makes an image or looks one up by id. The three that
 * make one end in `hold`, which puts a good image into the resource table and answers its id;
 * `rgba` and `size` take that id back through resource_arg and read the stored image. The resource
 * table is the state they share, and ORVANTA_COMMAND_TRY ends a handler at its first bad argument.
 */
#include "shell/src/image_commands.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "shell/src/app_files.h"
#include "shell/src/image.h"
#include "shell/src/resource_arg.h"

namespace orvanta::image_commands {
namespace {

using json = nlohmann::json;

// An error passes through before the table is touched, so a refused image leaves no entry behind.
CommandResult hold(const CommandCall& c, Result<Image> image) {
  if (!image) return image.error();
  return json(c.services.resources.add(std::make_shared<Image>(std::move(*image))));
}

// A size argument as a whole number; the image's own limits are checked by image_from_rgba.
Result<std::uint64_t> side_arg(const CommandCall& c, const char* name) {
  const json* v = c.field(name);
  const auto n = v ? whole_number(*v) : std::nullopt;
  if (!n) return c.invalid("\"" + std::string(name) + "\" must be a whole number");
  return *n;
}

}  // namespace

CommandResult new_image(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(width, side_arg(c, "width"));
  ORVANTA_COMMAND_TRY(height, side_arg(c, "height"));
  // The largest image allowed needs 16777216 × 4 = 67108864 bytes, so a longer array fits no size.
  ORVANTA_COMMAND_TRY(rgba, c.bytes_arg("rgba", kMaxImagePixels * 4));
  return hold(c, image_from_rgba(std::move(*rgba), *width, *height));
}

CommandResult from_bytes(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(bytes, c.bytes_arg("bytes", kMaxEncodedImageBytes));
  return hold(c, decode_image(*bytes));
}

CommandResult from_path(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(path, c.string_arg("path"));
  const auto roots = app_file_roots(c.services.folders, c.services.resource_folder);
  ORVANTA_COMMAND_TRY(bytes, read_app_file(*path, roots, c.services.working_directory(), kMaxEncodedImageBytes));
  return hold(c, decode_image(*bytes));
}

CommandResult rgba(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(image, resource_arg<Image>(c, "rid", "image"));
  return json((*image)->rgba);
}

CommandResult size(const CommandCall& c) {
  ORVANTA_COMMAND_TRY(image, resource_arg<Image>(c, "rid", "image"));
  return json{{"width", (*image)->width}, {"height", (*image)->height}};
}

}  // namespace orvanta::image_commands
