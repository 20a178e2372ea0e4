// Shell objects handed to the page by number: images, menus and their items, tray icons.
//
// Each resource is an object of the table (or none, for a bare closer) and a closer that runs
// once, when the page closes the resource. Ids count up from 1 for the whole run and are never
// reused. Objects are shared: a menu keeps its items and a tray icon its image after the page
// closed their ids, and a closed id then finds nothing.
// Does not: know what a resource is, or close the resources that are left when the run ends.
// Needs nothing beyond the standard library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace orvanta {

// The base of every object that the table holds.
class ResourceObject {
 public:
  virtual ~ResourceObject() = default;
  // The object's id in the table (0 before it was added).
  std::uint32_t rid() const { return rid_; }

 private:
  friend class ResourceTable;
  std::uint32_t rid_ = 0;
};

class ResourceTable {
 public:
  using Closer = std::function<void()>;
  // Adds a resource and answers its id.
  std::uint32_t add(Closer on_close);
  // Adds an object, which the table keeps until the page closes it, and answers its id.
  std::uint32_t add(std::shared_ptr<ResourceObject> object, Closer on_close = {});
  // The object of that id when it is a T; nullptr for no resource or another kind.
  template <typename T>
  std::shared_ptr<T> find(std::uint32_t id) const {
    const auto it = resources_.find(id);
    return it == resources_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second.object);
  }
  // Every open object that is a T, oldest first.
  template <typename T>
  std::vector<std::shared_ptr<T>> all() const {
    std::vector<std::shared_ptr<T>> found;
    for (const auto& [id, entry] : resources_) {
      if (auto object = std::dynamic_pointer_cast<T>(entry.object)) found.push_back(std::move(object));
    }
    return found;
  }
  // Runs the resource's closer, lets the object go and forgets it; false when no resource has
  // that id.
  bool close(std::uint32_t id);
  // How many resources are open.
  std::size_t size() const { return resources_.size(); }

 private:
  struct Entry {
    Closer closer;
    std::shared_ptr<ResourceObject> object;
  };
  std::uint32_t next_id_ = 1;
  std::map<std::uint32_t, Entry> resources_;
};

}  // namespace orvanta
