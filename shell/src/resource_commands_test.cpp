/*
 * Sends close commands through the command fixture and watches their effect on its resource table,
 * using a counter that the closers raise.
 */
#include "shell/src/resource_commands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shell/src/test_support/command_fixture.h"

namespace orvanta {
namespace {

using ResourceCommands = testing::CommandTest;

TEST_F(ResourceCommands, ClosingAResourceRunsItsCloserOnce) {
  int closed = 0;
  const std::uint32_t rid = services.resources.add([&] { ++closed; });
  ASSERT_TRUE(run("resource:close", {{"rid", rid}}).ok());
  EXPECT_EQ(closed, 1);
  // The id was forgotten by the first close, so the second is an error and the counter stays at 1.
  const auto again = run("resource:close", {{"rid", rid}});
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.message(), "no resource with id " + std::to_string(rid));
  EXPECT_EQ(closed, 1);

  // An id past the table's 32 bits names no resource, even when its low bits would.
  const std::uint32_t kept = services.resources.add([&] { ++closed; });
  // If `kept` is 2, this sends 4294967298, whose low 32 bits are 2.
  const auto wide = run("resource:close", {{"rid", (std::uint64_t{1} << 32) + kept}});
  ASSERT_FALSE(wide.ok());
  EXPECT_EQ(wide.message(), "no resource with id " + std::to_string((std::uint64_t{1} << 32) + kept));
  // The one resource left is `kept`, so the wide id closed nothing.
  EXPECT_EQ(services.resources.size(), 1u);
}

}  // namespace
}  // namespace orvanta
