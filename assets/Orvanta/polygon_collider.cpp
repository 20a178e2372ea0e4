/*
 * Registers the collider's class and ties its stored field names to private members.
 */
#include "assets/Orvanta/polygon_collider.h"

#include "engine/core/class_registry.h"

namespace orvanta::lighting {

void PolygonCollider2D::register_class(engine::ClassRegistry& classes) {
  // These strings must match the stored data; the C++ members can be renamed freely.
  classes.define<PolygonCollider2D>("cc.PolygonCollider2D")
      .field("_points", &PolygonCollider2D::points_)
      .field("_offset", &PolygonCollider2D::offset_)
      .field("tag", &PolygonCollider2D::tag_)
      .field("_sensor", &PolygonCollider2D::sensor_);
}

}  // namespace orvanta::lighting
