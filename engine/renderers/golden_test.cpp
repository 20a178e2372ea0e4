// The renderers' pictures, in both shader forms, against the committed goldens in testdata/:
// sprites (SIMPLE with tint, TILED over a size that is not a multiple of the tile, RAW against
// CUSTOM), two cameras with visibility masks and DONT_CLEAR, and labels (system font centred and
// left-aligned, SHRINK, outline in the TrueType font, CJK). The scenes are in
// test_support/golden_cases.cpp; orvanta-renderers-goldens rewrites the goldens on purpose.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/test_support/gpu_test.h"
#include "engine/renderers/test_support/golden_cases.h"
#include "engine/renderers/test_support/golden_image.h"

namespace orvanta::engine::testing {
namespace {

// llvmpipe gives the same bytes run after run; the tolerance absorbs rounding that differs
// between the two shader forms and between Mesa builds, not visible changes.
constexpr int kTolerance = 2;

class GoldenTest : public render::testing::GpuTest {
 protected:
  void check(const char* name) {
    const GoldenCase* golden = nullptr;
    for (const GoldenCase& c : golden_cases()) {
      if (std::string(c.name) == name) golden = &c;
    }
    ASSERT_NE(golden, nullptr) << name;
    auto assets = GoldenAssets::load(device());
    ASSERT_TRUE(assets.ok()) << assets.message();
    auto picture = render_golden_case(device(), **assets, *golden);
    ASSERT_TRUE(picture.ok()) << picture.message();
    const std::string tag = std::string(name) + (glsl300() ? ".glsl300" : ".glsl100");
    const GoldenComparison result =
        compare_with_golden(*picture, golden_path(*golden), ORVANTA_GOLDEN_OUTPUT_DIR, tag, kTolerance);
    EXPECT_TRUE(result.matches) << name << ": " << result.message;
  }
};

TEST_P(GoldenTest, SimpleSpritesWithTintRotationAndChildOrder) { check("sprite_simple_tint"); }
TEST_P(GoldenTest, TiledSpritesStartAtTheBottomLeftAndCutAtTheEdges) { check("sprite_tiled"); }
TEST_P(GoldenTest, RawSizeModeShowsTheFrameSizeCustomStretches) { check("sprite_size_modes"); }
TEST_P(GoldenTest, InterfaceCameraDrawsOverTheGameView) { check("cameras_ui_over_game"); }
TEST_P(GoldenTest, SystemFontLabelsCentredAndLeftAligned) { check("label_system_font"); }
TEST_P(GoldenTest, ShrinkFitsTheBoxAndNeverEnlarges) { check("label_shrink"); }
TEST_P(GoldenTest, OutlinedTitleInTheTrueTypeFont) { check("label_outline_ttf"); }
TEST_P(GoldenTest, CjkTextInTheSystemAndTheTrueTypeFont) { check("label_cjk"); }

INSTANTIATE_FOR_BOTH_FORMS(GoldenTest);

}  // namespace
}  // namespace orvanta::engine::testing
