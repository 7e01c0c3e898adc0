// The creature models' shared vector helpers: a vector set to a length
// keeps a null or undefined direction as it is, shortening leaves short
// vectors alone, the finite guard replaces any vector with a non-finite
// component, and the object getters fall back without an object.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "models/runtime/model_vectors.h"

namespace model_vectors_test {
namespace {

using modvec::V;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

bool Same(const V& a, const V& b) {
  auto eq = [](float x, float y) { return x == y || (std::isnan(x) && std::isnan(y)); };
  return eq(a.x, b.x) && eq(a.y, b.y) && eq(a.z, b.z);
}

TEST(ModelVectors, LengthsAndDirections) {
  const struct {
    const char* name;
    V in;
    float length;
    V withLength, shortened;
  } cases[] = {
      {"long", {3, 0, 4}, 2.5f, {1.5f, 0, 2}, {1.5f, 0, 2}},
      {"short", {0.3f, 0, 0.4f}, 2.5f, {1.5f, 0, 2}, {0.3f, 0, 0.4f}},
      {"exactly the length", {0, 2.5f, 0}, 2.5f, {0, 2.5f, 0}, {0, 2.5f, 0}},
      {"null stays null", {0, 0, 0}, 2.0f, {0, 0, 0}, {0, 0, 0}},
      {"no direction when undefined", {kNaN, 1, 0}, 2.0f, {kNaN, 1, 0}, {kNaN, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Same(modvec::WithLength(c.in, c.length), c.withLength));
    EXPECT_TRUE(Same(modvec::Shortened(c.in, c.length), c.shortened));
  }
  const V n = modvec::Normalised(V{0, -4, 3});
  EXPECT_FLOAT_EQ(n.y, -0.8f);
  EXPECT_FLOAT_EQ(n.z, 0.6f);
  EXPECT_TRUE(Same(modvec::Normalised(V{0, 0, 0}), V{0, 0, 0}));
}

TEST(ModelVectors, FiniteGuard) {
  const struct {
    V in;
    bool finite;
  } cases[] = {{{1, -2, 3}, true}, {{kNaN, 0, 0}, false}, {{0, kInf, 0}, false}, {{0, 0, -kInf}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << " " << c.in.y << " " << c.in.z);
    EXPECT_EQ(modvec::IsFinite(c.in), c.finite);
    EXPECT_TRUE(Same(modvec::Finite(c.in), c.finite ? c.in : V{0, 0, 0}));
  }
}

TEST(ModelVectors, NoObjectGivesTheFallback) {
  EXPECT_TRUE(Same(modvec::Position(nullptr), V{0, 0, 0}));
  EXPECT_TRUE(Same(modvec::SightOf(nullptr, V{0, 1, 0}), V{0, 1, 0}));
}

}  // namespace
}  // namespace model_vectors_test
