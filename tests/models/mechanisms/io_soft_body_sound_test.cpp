// The soft-body contact sound on a real soft-body modifier: the stretch
// against the threshold, one sound per contact, and contacts that arrive
// while the last sound still plays.
#include "ai/library/ai_mdf.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "models/mechanisms/io_soft_body_sound/io_soft_body_sound.h"
#include "modifiers/mdf/mdf_softbody.h"
#include "models/runtime/small_model_world.h"

namespace io_soft_body_sound_test {

namespace {

using Strings = std::vector<std::string>;
using V = MATH_tdst_Vector;

constexpr u32 kInit = 0x060015DDu, kRun = 0x060015DCu;

inline u32 F(float f) { return aitool::FloatWord(f); }

class SoftBodySound : public smalltest::SmallModelWorld {
 protected:
  void TearDown() override {
    FreeBody();
    SmallModelWorld::TearDown();
  }
  void FreeBody() {
    if (hero_ && hero_->pst_Behaviour) hero_->pst_Behaviour->pst_Modifiers = nullptr;
    MEM_Free(modifier_);
    MEM_Free(body_);
    MEM_Free(point_);
    MEM_Free(position_);
    modifier_ = nullptr;
    body_ = nullptr;
    point_ = nullptr;
    position_ = nullptr;
  }

  // The model on the fixture's object with a soft body of one free point;
  // the first step runs the set-up, which sits on track 2 and hands that
  // track to the run.
  void LoadSound(float threshold) {
    FreeBody();
    sound_.reset();
    LoadModel(IOSOFTSND_gst_Model,
              {{"mi_SoundId", {smalltest::kSoundA}}, {"mf_StretchThreshold", {F(threshold)}}, {"mi_SoundHandle", {7}}},
              {{kInit, MOD_Native<IO_SoftBodySound_Init>}, {kRun, MOD_Native<IO_SoftBodySound_Run>}},
              {0, 0, kInit, 0, 0});
    static MDF_tdst_Type s_type;
    s_type.ul_Id = MDF_C_Type_SoftBody;
    position_ = static_cast<V*>(MEM_AllocZeroed(sizeof(V)));
    point_ = static_cast<MDF_tdst_SoftPoint*>(MEM_AllocZeroed(sizeof(MDF_tdst_SoftPoint)));
    point_->pst_Position = position_;
    body_ = static_cast<MDF_tdst_SoftBody*>(MEM_AllocZeroed(sizeof(MDF_tdst_SoftBody)));
    body_->ul_NbPoints = 1;
    body_->dst_Point = point_;
    modifier_ = static_cast<MDF_tdst_Modifier*>(MEM_AllocZeroed(sizeof(MDF_tdst_Modifier)));
    modifier_->pst_Type = &s_type;
    modifier_->p_Data = body_;
    OBJ_EnsureBehaviourParts(hero_)->pst_Modifiers = modifier_;
    StartSound();
    contactA_ = Loose();
    contactB_ = Loose();
  }

  // The body touched by the object (none: null) with the point moved by d
  // since the last step: a stretch of d / dt^2.
  void Touch(OBJ_tdst_GameObject* contact, float d) {
    body_->pst_LastHitObject = contact;
    point_->st_PrevPos = V{0.0f, 0.0f, 0.0f};
    *position_ = V{d, 0.0f, 0.0f};
  }
  float Stretch() { return AI_EvalFunc_MDFSoftBodyGetStretch_C(hero_); }
  i32 Handle() { return MOD_GetInt(Buf(), IOSOFTSND_C_SoundHandle); }
  u8* Buf() { return Instance()->pc_VarsBuffer.get(); }

  MDF_tdst_Modifier* modifier_ = nullptr;
  MDF_tdst_SoftBody* body_ = nullptr;
  MDF_tdst_SoftPoint* point_ = nullptr;
  V* position_ = nullptr;
  OBJ_tdst_GameObject* contactA_ = nullptr;
  OBJ_tdst_GameObject* contactB_ = nullptr;
};

TEST_F(SoftBodySound, SetUpForgetsTheLastSoundAndRunsOnTrackTwo) {
  LoadSound(1.0f);
  MOD_SetObjectWord(Buf(), IOSOFTSND_C_Contact, plat::PtrToWord(hero_));
  Step();
  EXPECT_EQ(Handle(), IOSOFTSND_C_NoSound);
  EXPECT_EQ(MOD_GetObjectWord(Buf(), IOSOFTSND_C_Contact), 0u);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kRun));
}

// Only a stretch above the threshold plays; an equal one does not. The
// sound is the model's event on category 2.
TEST_F(SoftBodySound, TheStretchMustExceedTheThreshold) {
  struct Case {
    float below;  // the threshold lies this far below the stretch
    Strings played;
  } cases[] = {{0.0f, {}}, {-0.5f, {}}, {0.5f, {"1/2"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.below);
    LoadSound(0.0f);
    Touch(contactA_, 0.002f);
    MOD_SetFloat(Buf(), IOSOFTSND_C_StretchThreshold, Stretch() - c.below);
    Step();
    Step();
    EXPECT_EQ(Played(), c.played);
    EXPECT_EQ(MOD_GetObjectWord(Buf(), IOSOFTSND_C_Contact), c.played.empty() ? 0u : plat::PtrToWord(contactA_));
  }
}

// A soft contact plays nothing; pushing harder during the same contact plays
// once, and the contact never plays again, even once its sound is over.
// After the contact ends a new one plays again.
TEST_F(SoftBodySound, OneSoundPerContact) {
  LoadSound(5.0f);  // a displacement of 0.002 over 0.02 s: 5
  Touch(contactA_, 0.001f);
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(Played(), Strings{});
  Touch(contactA_, 0.004f);
  Step();
  EXPECT_EQ(Played(), Strings{"1/2"});
  Step();
  SNDI_Stop(Handle(), 0.0f);
  Step();
  Step();
  EXPECT_EQ(Played(), Strings{});
  Touch(nullptr, 0.004f);
  Step();
  EXPECT_EQ(MOD_GetObjectWord(Buf(), IOSOFTSND_C_Contact), 0u);
  Touch(contactA_, 0.004f);
  Step();
  EXPECT_EQ(Played(), Strings{"1/2"});
}

// A new contact while the last sound plays is not heard until the sound
// ends, as long as that contact lasts.
TEST_F(SoftBodySound, ANewContactWaitsForTheSoundToEnd) {
  LoadSound(5.0f);
  Step();  // the set-up
  Touch(contactA_, 0.004f);
  Step();
  EXPECT_EQ(Played(), Strings{"1/2"});
  const i32 first = Handle();
  ASSERT_TRUE(SNDI_IsPlaying(first));
  Touch(contactB_, 0.004f);
  Step();
  Touch(nullptr, 0.0f);
  Step();
  Touch(contactB_, 0.004f);
  Step();
  EXPECT_EQ(Played(), Strings{});
  EXPECT_EQ(MOD_GetObjectWord(Buf(), IOSOFTSND_C_Contact), 0u);
  SNDI_Stop(first, 0.0f);
  Step();
  EXPECT_EQ(Played(), Strings{"1/2"});
  EXPECT_EQ(MOD_GetObjectWord(Buf(), IOSOFTSND_C_Contact), plat::PtrToWord(contactB_));
  EXPECT_NE(Handle(), first);
}

}  // namespace

}  // namespace io_soft_body_sound_test
