// The hero's weapons: the zone and trail switches of the three weapon slots,
// the sword and second weapon moved between hands and rest bones, a new
// sword equipped, and the trail element at the second weapon's tip.
#include <gtest/gtest.h>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_mdf.h"
#include "models/hero/tarvek_gear_world.h"

namespace {

using geartest::V;

class TarvekWeapons : public geartest::GearWorld {
 protected:
  // The object's local frame as set: X axis, Z axis, no offset. (Three of
  // the weapon frames are mirrored: the matrix keeps X and Z and makes Y
  // from them.)
  static void ExpectFrame(OBJ_tdst_GameObject* o, V x, V z, int line) {
    SCOPED_TRACE(line);
    const MATH_tdst_Matrix* m = Local(o);
    leaftest::ExpectVec(m->I, x);
    leaftest::ExpectVec(m->K, z);
    leaftest::ExpectVec(m->T, V{0, 0, 0});
    EXPECT_EQ(MATH_DotProduct(&m->J, &m->I), 0.0f);
    EXPECT_EQ(MATH_DotProduct(&m->J, &m->K), 0.0f);
  }
};

TEST_F(TarvekWeapons, SlotSwitchesTouchTheSelectedSlotsOnly) {
  struct Case {
    i32 which;
    bool slots[3];
  } cases[] = {{-1, {true, true, true}}, {0, {true, false, false}}, {1, {false, true, false}},
               {2, {false, false, true}}, {3, {false, false, false}}, {-2, {false, false, false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.which);
    for (i32 i = 0; i < 3; ++i) {
      AI_EvalFunc_COLSetZDEActivation_C(zoneSlots_[i], 0, 0x08);
      Vars()->ai_WeaponZoneActive[i] = 0;
      AI_EvalFunc_MDFType9Enable_C(trailSlots_[i], -1, 0);
    }
    Tarvek_fn_SetWeaponActivation(hero_, c.which, 1);
    Tarvek_fn_SetWeaponModifierActivation(hero_, c.which, 1);
    for (i32 i = 0; i < 3; ++i) {
      EXPECT_EQ(ZoneOn(zoneSlots_[i]), c.slots[i]) << i;
      EXPECT_EQ(Vars()->ai_WeaponZoneActive[i], c.slots[i] ? 1 : 0) << i;
      EXPECT_EQ(TrailOn(i), c.slots[i]) << i;
    }
    // And off again through the other names of the two switches.
    Tarvek_SetWeaponZonesActive(hero_, c.which, 0);
    Tarvek_SetWeaponTrailsEnabled(hero_, c.which, 0);
    for (i32 i = 0; i < 3; ++i) {
      EXPECT_FALSE(ZoneOn(zoneSlots_[i])) << i;
      EXPECT_EQ(Vars()->ai_WeaponZoneActive[i], 0) << i;
      EXPECT_FALSE(TrailOn(i)) << i;
    }
  }
  // Only bit 0x08 of the activation word is the switch's.
  AI_EvalFunc_COLSetZDEActivation_C(zoneSlots_[1], 0x05, 0);
  Tarvek_fn_SetWeaponActivation(hero_, 1, 0);
  EXPECT_EQ(AI_EvalFunc_COLGetZDEActivation_C(zoneSlots_[1]) & 0x0D, 0x05);
}

TEST_F(TarvekWeapons, DrawingAndSheathingMoveOnlyTheChosenWeapons) {
  Tarvek_tdst_Vars* v = Vars();
  AI_EvalFunc_MDFType9Enable_C(trailSlots_[0], -1, 1);
  // The second weapon alone into the first hand.
  Tarvek_fn_SnapSword(hero_, 1, 2);
  EXPECT_EQ(v->b_SwordDrawn, 1);
  EXPECT_EQ(v->i_WeaponsInHand, 2);
  EXPECT_EQ(Father(second_), hand1_);
  ExpectFrame(second_, V{0, -1, 0}, V{0, 0, -1}, __LINE__);
  EXPECT_EQ(Father(main_), nullptr);
  EXPECT_FALSE(TrailOn(0));

  // The sword into the second hand.
  Tarvek_fn_SnapSword(hero_, 1, 1);
  EXPECT_EQ(v->i_WeaponsInHand, 3);
  EXPECT_EQ(Father(main_), hand2_);
  ExpectFrame(main_, V{0, 1, 0}, V{0, 0, 1}, __LINE__);

  // Both to their rest bones: the sword on the display object, the second
  // weapon on the hero's bone of channel 18, in the same frame as in hand.
  Tarvek_fn_SnapSword(hero_, 0, 3);
  EXPECT_EQ(v->b_SwordDrawn, 0);
  EXPECT_EQ(v->i_WeaponsInHand, 0);
  EXPECT_EQ(Father(main_), displayBone_);
  ExpectFrame(main_, V{1, 0, 0}, V{0, 0, 1}, __LINE__);
  EXPECT_EQ(Father(second_), heroBone_);
  ExpectFrame(second_, V{0, -1, 0}, V{0, 0, -1}, __LINE__);

  // Sheathing the second weapon only keeps the sword's bit.
  v->i_WeaponsInHand = 3;
  Tarvek_fn_SnapSword(hero_, 0, 2);
  EXPECT_EQ(v->i_WeaponsInHand, 1);

  // Another draw value only switches the trails off.
  Tarvek_fn_SnapSword(hero_, 1, 3);
  for (i32 i = 0; i < 3; ++i) AI_EvalFunc_MDFType9Enable_C(trailSlots_[i], -1, 1);
  Tarvek_fn_SnapSword(hero_, 2, 3);
  EXPECT_EQ(v->b_SwordDrawn, 1);
  EXPECT_EQ(v->i_WeaponsInHand, 3);
  EXPECT_EQ(Father(main_), hand2_);
  for (i32 i = 0; i < 3; ++i) EXPECT_FALSE(TrailOn(i)) << i;
}

TEST_F(TarvekWeapons, EquippingSwapsTheSwordAndShowsItsKind) {
  Tarvek_tdst_Vars* v = Vars();
  Tarvek_fn_SnapSword(hero_, 1, 3);
  OBJ_tdst_GameObject* sword = Loose();
  sword->ul_StatusFlags |= OBJ_C_StatusFlag_NotDisplayed | OBJ_C_StatusFlag_Disabled;
  Tarvek_fn_EquipWeapon(hero_, sword, 2);
  // The old sword is hidden and out of the active tables.
  EXPECT_NE(main_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  EXPECT_NE(main_->ul_StatusFlags & OBJ_C_StatusFlag_Disabled, 0u);
  EXPECT_EQ(sword->ul_StatusFlags & (OBJ_C_StatusFlag_NotDisplayed | OBJ_C_StatusFlag_Disabled), 0u);
  EXPECT_EQ(v->i_WeaponIndex, 2);
  EXPECT_EQ(v->o_MainWeapon.Get(), sword);
  EXPECT_EQ(v->ao_WeaponZoneSlots[0].Get(), sword);
  EXPECT_EQ(v->ao_WeaponTrailSlots[0].Get(), sword);
  EXPECT_EQ(v->ai_WeaponZoneActive[0], 0);
  // Drawn: straight into the hand; the display object shows kind 2.
  EXPECT_EQ(Father(sword), hand2_);
  EXPECT_EQ(ActionOf(display_), 2);
  i32 index = -1;
  Tarvek_fn_iGetWeaponIndex(hero_, &index);
  EXPECT_EQ(index, 2);

  // Sheathed: onto the display object's bone.
  Tarvek_fn_SnapSword(hero_, 0, 3);
  OBJ_tdst_GameObject* other = Loose();
  Tarvek_fn_EquipWeapon(hero_, other, 3);
  EXPECT_EQ(Father(other), displayBone_);
  EXPECT_EQ(ActionOf(display_), 3);

  // An unknown kind or no object changes nothing.
  for (i32 bad : {4, -1}) {
    Tarvek_fn_EquipWeapon(hero_, sword, bad);
    EXPECT_EQ(v->i_WeaponIndex, 3);
    EXPECT_EQ(v->o_MainWeapon.Get(), other);
    EXPECT_EQ(other->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  }
  Tarvek_fn_EquipWeapon(hero_, nullptr, 1);
  EXPECT_EQ(v->i_WeaponIndex, 3);
}

TEST_F(TarvekWeapons, SheathingWithAnActionOnlyWhileDrawn) {
  Tarvek_tdst_Vars* v = Vars();
  Tarvek_fn_SheatheWithAction(hero_, 319);
  EXPECT_EQ(AI_EvalFunc_ANIGetSecondaryAction_C(hero_), -1);
  v->b_SwordDrawn = 1;
  Tarvek_fn_SnapSword(hero_, 1, 1);
  Tarvek_fn_SheatheWithAction(hero_, 319);
  EXPECT_EQ(v->b_SwordDrawn, 0);
  // The weapons stay where they are.
  EXPECT_EQ(Father(main_), hand2_);
}

TEST_F(TarvekWeapons, TheTrailElementSitsAtTheSecondWeaponsTip) {
  // The second weapon turned a quarter about Z and moved.
  const V sight{1, 0, 0}, up{0, 0, 1};
  AI_EvalFunc_OBJOrientBySight_C(second_, &sight, &up);
  Put(second_, V{2, 3, 1});
  i32 id = -7;
  Tarvek_fn_AddSecondWeaponTrail(hero_, &id);
  V expected;
  const V point{-0.022f, -0.088f, 0.1f};
  MATH_TransformVertex(&expected, OBJ_pst_GetAbsoluteMatrix(second_), &point);
  EXPECT_NE(expected.x, 2.0f - 0.022f);  // the weapon's turn counts
  // Each trail object moves to the tip and gets an element there; the id
  // answered is the last one's.
  for (OBJ_tdst_GameObject* t : trails_) {
    leaftest::ExpectVec(Pos(t), expected, 1e-6f);
    ASSERT_EQ(Sources(t)->l_NbSources, 2);
    leaftest::ExpectVec(Sources(t)->dst_Source[1].st_Matrix.T, expected, 1e-6f);
  }
  EXPECT_EQ(id, Sources(trails_[3])->dst_Source[1].l_Id);
  EXPECT_NE(id, Sources(trails_[2])->dst_Source[1].l_Id);
  // Without a second weapon nothing moves.
  Vars()->o_SecondWeapon.ul_Word = 0;
  Put(trails_[0], V{0, 0, 0});
  Tarvek_fn_AddSecondWeaponTrail(hero_, &id);
  leaftest::ExpectVec(Pos(trails_[0]), V{0, 0, 0});
}

}  // namespace
