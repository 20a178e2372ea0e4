// Shell objects handed to the page by number (images, menus, tray icons once they exist).
//
// Each resource is a closer that runs once, when the page closes the resource. Ids count up from 1
// for the whole run and are never reused.
// Does not: know what a resource is, or close the resources that are left when the run ends.
// Needs nothing beyond the standard library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

namespace orvanta {

class ResourceTable {
 public:
  using Closer = std::function<void()>;
  // Adds a resource and answers its id.
  std::uint32_t add(Closer on_close);
  // Runs the resource's closer and forgets it; false when no resource has that id.
  bool close(std::uint32_t id);
  // How many resources are open.
  std::size_t size() const { return resources_.size(); }

 private:
  std::uint32_t next_id_ = 1;
  std::map<std::uint32_t, Closer> resources_;
};

}  // namespace orvanta
