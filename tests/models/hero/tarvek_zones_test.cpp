// The hero's collision zones: zone 2 by mode, the default centres, the timed
// blend of zones 0, 1 and 4 and its re-application, and the foot collision
// object snapped to a foot.
#include <cmath>

#include "ai/library/ai_col.h"
#include "ai/library/ai_obj.h"
#include "models/hero/tarvek_leaf_world.h"

namespace tarvek_zones_test {

namespace {

using leaftest::ExpectVec;
using leaftest::V;

// Digits in the names are zone numbers, while the blend arrays are indexed 0, 1, 2 for zones 0, 1
// and 4.
constexpr V kDefault0{0, 0, 0.5f}, kDefault1{0, -0.1f, 1.6f}, kDefault4{0, -0.1f, 1.2f};

// Runs the hero's zone procedures on a loaded leaf world. The tests set the clock with Now, call
// the start, update, apply or reset, and read the zones back through Centre and Size.
class TarvekZones : public leaftest::LeafWorld {
 protected:
  void SetUp() override {
    LeafWorld::SetUp();
    LoadLeaf();
  }
  // Moves the three blended zones to places that differ from their defaults, so that a procedure
  // which leaves them alone can be told from one which puts them back.
  void Displace() {
    const V a{1, 0, 0}, b{0, 1, 0}, c{0, 0, 3};
    AI_EvalFunc_COLZDESetCenter_C(hero_, 0, &a);
    AI_EvalFunc_COLZDESetCenter_C(hero_, 1, &b);
    AI_EvalFunc_COLZDESetCenter_C(hero_, 4, &c);
  }
};

TEST_F(TarvekZones, ABlendWithNoOffsetTakesDisplacedZonesBackToTheDefaults) {
  Displace();
  const V none{0, 0, 0};
  // The start stores the current time as f_ZdeBlendStart, so the clock has to be set before it.
  Now(0.0f);
  Tarvek_fn_StartZdeCentreBlend(hero_, &none, 0.2f);
  Tarvek_tdst_Vars* v = Vars();
  EXPECT_EQ(v->f_ZdeBlend, 0.0f);
  EXPECT_EQ(v->f_ZdeBlendStart, 0.0f);
  EXPECT_EQ(v->f_ZdeBlendDuration, 0.2f);
  ExpectVec(v->av_ZdeBlendFrom[0], V{1, 0, 0});
  ExpectVec(v->av_ZdeBlendFrom[2], V{0, 0, 3});
  Now(0.1f);
  Tarvek_fn_UpdateZdeCentreBlend(hero_);
  EXPECT_NEAR(v->f_ZdeBlend, 0.5f, 1e-6f);
  // 0.1 s of 0.2 s is a blend of 0.5, so each centre is the mean of start and default. Zone 1 goes
  // from y 1 to -0.1, giving 0.45, and zone 4 from z 3 to 1.2, giving 2.1.
  ExpectVec(Centre(0), V{0.5f, 0, 0.25f}, 1e-4f);
  ExpectVec(Centre(1), V{0, 0.45f, 0.8f}, 1e-4f);
  ExpectVec(Centre(4), V{0, -0.05f, 2.1f}, 1e-4f);
  // The exact end and a time well past it give the same centres: the blend stops at 1 and does not
  // overshoot.
  for (float t : {0.2f, 0.5f}) {
    Now(t);
    Tarvek_fn_UpdateZdeCentreBlend(hero_);
    ExpectVec(Centre(0), kDefault0);
    ExpectVec(Centre(1), kDefault1);
    ExpectVec(Centre(4), kDefault4);
  }
  EXPECT_EQ(v->f_ZdeBlend, 1.0f);
  // Zone 2 takes no part.
  ExpectVec(Centre(2), V{0, 0, 0.5f});
}

TEST_F(TarvekZones, TheBlendTargetsAreTheOffsetPlusTheDefaultsInTheHerosFrame) {
  // The hero stands away from the origin turned a quarter: the start centres
  // are taken back into its frame.
  AI_EvalFunc_OBJRotateGlobalZ_C(hero_, 1.5707964f);
  const V at{5, 5, 0};
  AI_EvalFunc_OBJSetPosition_C(hero_, &at);
  Tarvek_fn_ResetZdeCentres(hero_);
  const V offset{0, 0.3f, 0};
  Tarvek_fn_StartZdeCentreBlend(hero_, &offset, 0.5f);
  Tarvek_tdst_Vars* v = Vars();
  ExpectVec(v->av_ZdeBlendFrom[0], kDefault0, 1e-5f);
  ExpectVec(v->av_ZdeBlendFrom[1], kDefault1, 1e-5f);
  ExpectVec(v->av_ZdeBlendFrom[2], kDefault4, 1e-5f);
  // The offset is added to each default, so for zones 1 and 4 y is -0.1 + 0.3 = 0.2. The hero's
  // turn and position do not enter into it.
  ExpectVec(v->av_ZdeBlendTo[0], V{0, 0.3f, 0.5f}, 1e-6f);
  ExpectVec(v->av_ZdeBlendTo[1], V{0, 0.2f, 1.6f}, 1e-6f);
  ExpectVec(v->av_ZdeBlendTo[2], V{0, 0.2f, 1.2f}, 1e-6f);
}

TEST_F(TarvekZones, AFinishedBlendIsLeftByTheUpdateAndReappliedByTheApply) {
  const V offset{0, 0.3f, 0};
  Tarvek_fn_StartZdeCentreBlend(hero_, &offset, 0.2f);
  Now(11.0f);
  Tarvek_fn_UpdateZdeCentreBlend(hero_);
  // The blend has already reached 1, so the next update must not write the centres. Displacing
  // them makes such a write visible.
  Displace();
  Tarvek_fn_UpdateZdeCentreBlend(hero_);
  ExpectVec(Centre(0), V{1, 0, 0});
  Tarvek_fn_ApplyZdeCentreBlend(hero_);
  ExpectVec(Centre(0), V{0, 0.3f, 0.5f}, 1e-6f);
  ExpectVec(Centre(1), V{0, 0.2f, 1.6f}, 1e-6f);
  ExpectVec(Centre(4), V{0, 0.2f, 1.2f}, 1e-6f);
}

TEST_F(TarvekZones, ABlendWithoutLengthEndsAtOnce) {
  Displace();
  const V none{0, 0, 0};
  // The clock stands still between start and update, so the blend is complete with no time
  // elapsed, for a negative duration as well as for zero.
  for (float duration : {0.0f, -1.0f}) {
    Tarvek_fn_StartZdeCentreBlend(hero_, &none, duration);
    Tarvek_fn_UpdateZdeCentreBlend(hero_);
    EXPECT_EQ(Vars()->f_ZdeBlend, 1.0f) << duration;
    ExpectVec(Centre(0), kDefault0);
  }
}

TEST_F(TarvekZones, TheResetPutsZonesZeroOneAndFourOnTheirDefaults) {
  Displace();
  Tarvek_fn_ResetZdeCentres(hero_);
  ExpectVec(Centre(0), kDefault0);
  ExpectVec(Centre(1), kDefault1);
  ExpectVec(Centre(4), kDefault4);
}

TEST_F(TarvekZones, AModePlacesAndSizesZoneTwoFromItsTables) {
  Tarvek_tdst_Vars* v = Vars();
  v->av_ZdeModeCentre[3] = V{0, 0.2f, 0.9f};
  v->av_ZdeModeSize[3] = V{0.4f, 0.6f, 1.0f};
  Tarvek_SetupZde(hero_, 3);
  EXPECT_EQ(v->i_ZdeMode, 3);
  ExpectVec(Centre(2), V{0, 0.2f, 0.9f}, 1e-6f);
  ExpectVec(Size(2), V{0.4f, 0.6f, 1.0f}, 1e-6f);
  // A mode past the tables is kept, and reads zeros.
  Tarvek_SetupZde(hero_, 6);
  EXPECT_EQ(v->i_ZdeMode, 6);
  ExpectVec(Centre(2), V{0, 0, 0});
  ExpectVec(Size(2), V{0, 0, 0});
  EXPECT_NE(Log().find("[Error] MOD_BadIndex() - index 6"), std::string::npos);
  // A table entry that is not a number moves nothing.
  Tarvek_SetupZde(hero_, 3);
  // Only the y of the centre is bad and the size is valid, yet zone 2 keeps both centre and size
  // from mode 3. The mode number is still stored.
  v->av_ZdeModeCentre[4] = V{0, std::nanf(""), 1};
  v->av_ZdeModeSize[4] = V{1, 1, 1};
  Tarvek_SetupZde(hero_, 4);
  EXPECT_EQ(v->i_ZdeMode, 4);
  ExpectVec(Centre(2), V{0, 0.2f, 0.9f}, 1e-6f);
  ExpectVec(Size(2), V{0.4f, 0.6f, 1.0f}, 1e-6f);
}

TEST_F(TarvekZones, TheFootCollisionObjectHangsOnTheChosenFoot) {
  OBJ_tdst_GameObject* collision = Loose();
  Bind(leaftest::kFootCollision, collision);
  OBJ_tdst_GameObject* foot1 = Loose();
  OBJ_tdst_GameObject* foot2 = Loose();
  Vars()->o_Foot1.Set(foot1);
  Vars()->o_Foot2.Set(foot2);
  struct Case {
    i32 foot;
    // Only 1 selects the first foot. Every other number tried here, 0 and 3 included, gives the
    // second.
    OBJ_tdst_GameObject* father;
  } cases[] = {{1, foot1}, {2, foot2}, {3, foot2}, {0, foot2}};
  for (const Case& c : cases) {
    Tarvek_fn_SnapFootZDE(hero_, c.foot);
    EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(collision), c.father) << c.foot;
    // The local matrix is relative to the foot, so the same offset and axes are expected on either
    // one.
    const MATH_tdst_Matrix& local = OBJ_pst_GetHierarchy(collision)->st_LocalMatrix;
    ExpectVec(local.T, V{0.3f, 0, 0});
    ExpectVec(local.I, V{0, 0, 1});
    ExpectVec(local.J, V{0, -1, 0});  // the sight (0, 1, 0) is minus J
    ExpectVec(local.K, V{1, 0, 0});
  }
}

}  // namespace

}  // namespace tarvek_zones_test
