// The sprite engine: drawing order, the background world, the world's matrix and hit tests.
#include <gtest/gtest.h>

#include "host/imaging/descriptions.h"
#include "host/sprites/sprite_engine.h"
#include "tests/support/host.h"

namespace ferrolink::host {
namespace {

constexpr Argb kRed = MakeArgb(255, 0, 0), kBlue = MakeArgb(0, 0, 255), kGrey = MakeArgb(80, 80, 80);

// Uncompressed pictures of one colour.
struct Picture {
  Picture(int width, int height, Argb color) : world(World::Make(kFormatBGRA, width, height)) {
    Fill(world->View(), world->Bounds(), color);
    description = DescribePixels(world->View());
  }
  const uint8_t* Data() const { return world->View().base; }

  UniqueWorld world;
  UniqueDescription description;
};

// Each test gets a 16 by 16 layer and background with a sprite world over them. TearDown destroys
// that world while the ports and pictures it was given, being members, still exist.
class SpriteEngine : public testing::Test {
 protected:
  void SetUp() override {
    test::StartHost();
    ASSERT_EQ(CreateSpriteWorld(&world_, nullptr, layer_->Port(), &kGreyColor, background_->Port()),
              ResultOK);
  }
  void TearDown() override { DestroySpriteWorld(world_); }

  // EXPECT is used because ASSERT cannot return from a function with a result; a failed creation
  // shows up as a null sprite.
  Sprite Add(const Picture& picture, Matrix3x3 matrix, int16_t layer, bool visible = true) {
    Sprite sprite = nullptr;
    EXPECT_EQ(
        CreateSprite(&sprite, world_, picture.description.get(), picture.Data(), &matrix, visible, layer),
        ResultOK);
    return sprite;
  }

  // Draws before it reads the pixel, so changes made since the last step are taken in. The alpha
  // is forced to opaque, so that only the colour is compared.
  Argb Shown(int x, int y) {
    uint32_t result = 0;
    EXPECT_EQ(StepSpriteWorld(world_, kStepDraw, &result), ResultOK);
    return layer_->View().At(x, y) | kOpaque;
  }

  Sprite Hit(int x, int y) {
    Sprite sprite = nullptr;
    // Point16 takes the vertical coordinate first. A miss is still ResultOK, with a null sprite.
    EXPECT_EQ(SpriteAtPoint(world_, 0, Point16{static_cast<int16_t>(y), static_cast<int16_t>(x)}, &sprite),
              ResultOK);
    return sprite;
  }

  // The 16-bit form of kGrey: 80 * 257 is 0x5050, the byte 0x50 repeated.
  static constexpr ColorRGB16 kGreyColor = {80 * 257, 80 * 257, 80 * 257};
  UniqueWorld layer_ = World::Make(kFormatBGRA, 16, 16);
  UniqueWorld background_ = World::Make(kFormatBGRA, 16, 16);
  SpriteWorld world_ = nullptr;
  Picture red_{4, 4, kRed}, blue_{4, 4, kBlue};
};

// Scales first and then moves, so x and y are not scaled: with scale 2, a point at 3 lands on 6 +
// x.
Matrix3x3 Moved(int x, int y, int scale = 1) {
  Matrix3x3 matrix = kIdentityMatrix;
  matrix.a = matrix.d = scale * kFixedOne;
  matrix.tx = x * kFixedOne;
  matrix.ty = y * kFixedOne;
  return matrix;
}

TEST_F(SpriteEngine, LowerLayersLieInFrontAndTheBackgroundStaysBehind) {
  const Sprite back = Add(red_, Moved(0, 0), 5);
  const Sprite front = Add(blue_, Moved(2, 2), 1);
  Add(red_, Moved(10, 10), kBackgroundLayer);
  // Red covers 0 to 3 and blue 2 to 5 both ways, so they share only 2 and 3. Layer 1 wins over
  // layer 5 there.
  EXPECT_EQ(Shown(1, 1), kRed);
  EXPECT_EQ(Shown(3, 3), kBlue);
  EXPECT_EQ(Shown(11, 11), kRed);
  EXPECT_EQ(Shown(15, 0), kGrey);
  EXPECT_EQ(Hit(3, 3), front);
  EXPECT_EQ(Hit(1, 1), back);
  EXPECT_EQ(Hit(9, 1), nullptr);

  // Layer 9 now lies behind layer 5, so the order follows the property and not the order of
  // creation.
  ASSERT_EQ(AssignSpriteProperty(front, kSpriteLayer, 9), ResultOK);
  EXPECT_EQ(Shown(3, 3), kRed);
  EXPECT_EQ(Hit(3, 3), back);
  ASSERT_EQ(AssignSpriteProperty(back, kSpriteVisible, 0), ResultOK);
  EXPECT_EQ(Shown(1, 1), kGrey);
  EXPECT_EQ(Hit(1, 1), nullptr);
  // Blue is still visible at (3, 3) until now, so grey there shows that the flag hides the
  // sprites.
  ASSERT_EQ(ChangeSpriteWorldFlags(world_, kWorldHidden, kWorldHidden), ResultOK);
  EXPECT_EQ(Shown(3, 3), kGrey);
  EXPECT_EQ(Shown(11, 11), kRed);  // The background still shows.
}

TEST_F(SpriteEngine, TheWorldMatrixAppliesAfterEachSpritesOwn) {
  const Sprite sprite = Add(red_, Moved(1, 0), 0);
  const Matrix3x3 doubled = Moved(0, 2, 2);
  ASSERT_EQ(AssignSpriteWorldMatrix(world_, &doubled), ResultOK);
  // From (1, 0) to (5, 4), doubled and moved down: (2, 2) to (10, 10).
  EXPECT_EQ(Shown(2, 2), kRed);
  EXPECT_EQ(Shown(9, 9), kRed);
  // This point tells the order of the matrices apart. Were the world's applied first, the sprite
  // would cover (1, 2) to (9, 10), and this pixel would be red.
  EXPECT_EQ(Shown(1, 2), kGrey);
  EXPECT_EQ(Shown(10, 9), kGrey);
  bool hit = false;
  ASSERT_EQ(SpriteContainsPoint(sprite, 0, Point16{9, 9}, &hit), ResultOK);
  EXPECT_TRUE(hit);
  ASSERT_EQ(SpriteContainsPoint(sprite, 0, Point16{1, 9}, &hit), ResultOK);
  EXPECT_FALSE(hit);
}

TEST_F(SpriteEngine, StepsSayWhetherAnythingChanged) {
  const Sprite sprite = Add(red_, Moved(0, 0), 0);
  uint32_t result = 0;
  ASSERT_EQ(StepSpriteWorld(world_, kStepCheck, &result), ResultOK);
  // A check draws nothing and leaves the change pending, so the next draw still reports it.
  EXPECT_EQ(result, kStepNeedsDrawing);
  ASSERT_EQ(StepSpriteWorld(world_, kStepDraw, &result), ResultOK);
  EXPECT_EQ(result, kStepChanged);
  ASSERT_EQ(StepSpriteWorld(world_, kStepDraw, &result), ResultOK);
  // The result held kStepChanged before this step, so the step writes 0 itself when it has nothing
  // to do.
  EXPECT_EQ(result, 0u);
  MarkSpriteForRedraw(sprite);
  ASSERT_EQ(StepSpriteWorld(world_, kStepUpdate, &result), ResultOK);
  EXPECT_EQ(result, kStepChanged);
  EXPECT_EQ(StepSpriteWorld(world_, 3, &result), ErrBadParameter);
}

}  // namespace
}  // namespace ferrolink::host
