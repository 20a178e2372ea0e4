// Trackable and WeakRef<T>: a reference to a node or component that notices when its target is
// gone. Hold one when a pointer must outlive the current frame (input capture, deferred work);
// within a frame, plain pointers are fine, since destruction is deferred to the frame's end.
// Single-threaded, like the rest of the engine.
#pragma once

#include <memory>

namespace orvanta::engine {

// Base of objects that WeakRef can follow. Copying or moving does not share the identity.
class Trackable {
 public:
  Trackable() : token_(std::make_shared<char>()) {}
  Trackable(const Trackable&) : Trackable() {}
  Trackable& operator=(const Trackable&) { return *this; }

 private:
  template <typename T>
  friend class WeakRef;
  std::shared_ptr<char> token_;
};

template <typename T>
class WeakRef {
 public:
  WeakRef() = default;
  WeakRef(T* target)  // NOLINT(google-explicit-constructor)
      : target_(target), token_(target ? std::weak_ptr<char>(target->token_) : std::weak_ptr<char>()) {}

  // The target, or nullptr once it has been deleted (or when none was set).
  T* get() const { return token_.expired() ? nullptr : target_; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }

 private:
  T* target_ = nullptr;
  std::weak_ptr<char> token_;
};

}  // namespace orvanta::engine
