// Test support for the skeleton player's tests: reading fixture text (failing the test with the
// reader's message when it is refused), reading files, and a skeleton posed at a time.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_json.h"

namespace orvanta::skeleton::testing {

// The data of `json`, or null after failing the test with the reader's message.
inline std::shared_ptr<const SkeletonData> read_fixture(std::string_view json) {
  auto data = read_skeleton_json(json);
  if (!data) {
    ADD_FAILURE() << "fixture refused: " << data.message();
    return nullptr;
  }
  return std::make_shared<const SkeletonData>(std::move(*data));
}

// A fixture's skeleton posed at `time` of `animation` ("" for the setup pose).
inline std::optional<Skeleton> posed(std::string_view json, std::string_view animation = "", float time = 0.0f) {
  auto data = read_fixture(json);
  if (data == nullptr) return std::nullopt;
  Skeleton skeleton(data);
  if (!animation.empty()) {
    const Status s = skeleton.set_animation(animation);
    if (!s) {
      ADD_FAILURE() << s.message();
      return std::nullopt;
    }
    skeleton.set_time(time);
  }
  skeleton.update();
  return skeleton;
}

inline std::optional<std::string> file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace orvanta::skeleton::testing
