// The hero world of the hurt, melee and death tests: the gear world's hero
// with the hit-mark generator, the timed queue and the rewind controller
// bound by key, the track functions the hurts hand over to, a recorder, the
// sounds, falls and rewind starts seen through the hero's call tables, a pad
// a test sets, hurt messages built per case, and staged actions.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "collision/col/col_world.h"
#include "engine/vcr/vcr.h"
#include "models/segment_object.h"
#include "models/tarvek/tarvek_hero.h"
#include "models/tarvek/tarvek_hurt.h"
#include "tarvek_gear_world.h"

namespace hurttest {

using leaftest::V;

constexpr u32 kHitMark = 0x33000baau;
constexpr u32 kQueue = 0x320031fau;
constexpr u32 kRewindController = 0x0a000411u;
constexpr u32 kLinkedMove = 0x330009f6u;
constexpr u32 kFightStance = 0x057ccb4du;  // row 390
constexpr u32 kHurtRecovery = 0x33000c23u;
constexpr u32 kKnockDownRecovery = 0x330008d9u;  // row 402
constexpr u32 kKnockDownEnd = 0xfe000191u;  // row 401
constexpr u32 kRetrieve = 0x0a000529u;  // row 399
constexpr u32 kHang = 0xbb000019u;  // row 365
constexpr u32 kInAir = 0xbb000016u;
constexpr i32 kForce = static_cast<i32>(0x80000000u);

class HurtWorld : public geartest::GearWorld {
 protected:
  std::vector<u32> ExtraKeys() override {
    std::vector<u32> keys = GearWorld::ExtraKeys();
    keys.insert(keys.end(), {kHitMark, kQueue, kRewindController});
    return keys;
  }
  std::vector<u32> ExtraFunctions() const override {
    return {geartest::kDeathFunction, kLinkedMove, kFightStance, kHurtRecovery, kKnockDownRecovery,
            kKnockDownEnd,            kRetrieve,   kHang,        kInAir};
  }

  void SetUp() override {
    GearWorld::SetUp();
    self_ = this;
    mark_ = Emitter();
    Bind(kHitMark, mark_);
    queue_ = Loose();
    Bind(kQueue, queue_);
    rewind_ = Loose();
    Bind(kRewindController, rewind_);
    Tarvek_gst_HurtCalls.pfn_PlaySound = [](OBJ_tdst_GameObject*, i32 category, u32 event, i32 forced) {
      self_->calls_.calls.push_back("Sound " + std::to_string(category) + " " + std::to_string(event) + " " +
                                    std::to_string(forced));
    };
    Tarvek_gst_Calls.pfn_TransitionToFall = [](OBJ_tdst_GameObject*, i32 action, i32 jump, i32 ballistic,
                                               i32 transition, i32 flags, i32 blend, i32 more) {
      self_->calls_.calls.push_back("TableFall " + std::to_string(action) + " " + std::to_string(jump) + " " +
                                    std::to_string(ballistic) + " " + std::to_string(transition) + " " +
                                    std::to_string(flags) + " " + std::to_string(blend) + " " + std::to_string(more));
    };
    Tarvek_gst_Calls.pfn_ButtonDown = [](OBJ_tdst_GameObject*, i32, i32 button, i32* out) {
      *out = (self_->held_ >> button & 1u) ? 255 : 0;
    };
    Tarvek_gst_Calls.pfn_PressedWithin = [](OBJ_tdst_GameObject*, i32, i32 button, float seconds, i32* out) {
      *out = ENG_gf_GameTime - self_->pressTime_[button] < seconds;
    };
    Tarvek_gst_Calls.pfn_TimeRewindStart = [](OBJ_tdst_GameObject*, float, i32, i32, i32* out) {
      self_->calls_.calls.push_back("TimeRewind_Start");
      *out = self_->rewindAccepted_;
    };
    for (float& t : pressTime_) t = -100.0f;
    VCR_gpst_Recorder = VCR_Create();
    ENG_gf_FrameTime = 0.02f;
    Tarvek_tdst_Vars* v = Vars();
    v->i_Health = 100;
    v->i_Behaviour = 3;
    v->i_SubState = 1031;
    v->i_PoleLandAction = 130;  // a hold's action the tests do not play
    Put(hero_, V{0, 0, 0});
    Face(V{0, 1, 0});
    calls_.Clear();
  }
  void TearDown() override {
    Tarvek_gst_HurtCalls = Tarvek_gst_DefaultHurtCalls;
    Tarvek_gst_Calls = Tarvek_gst_DefaultCalls;
    for (ACT_tdst_Action* a : staged_) MEM_Free(a);
    staged_.clear();
    if (ANI_tdst_Anim* a = OBJ_pst_GetAnim(hero_)) a->pst_CurrentAction = nullptr;
    ClearSegments();
    VCR_Destroy(VCR_gpst_Recorder);
    VCR_gpst_Recorder = nullptr;
    self_ = nullptr;
    GearWorld::TearDown();
  }

  // A hurt message: hurt type (bits 0-3), sub-type or trap type (bits 4-7),
  // more type bits, damage, sender.
  static AI_tdst_Message Hurt(i32 type, i32 sub, float damage, OBJ_tdst_GameObject* sender = nullptr,
                              u32 moreBits = 0) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 1;
    m.i_Type = static_cast<i32>(static_cast<u32>(type) | static_cast<u32>(sub) << 4 | moreBits);
    m.f_Float1 = damage;
    m.pst_Sender = sender;
    return m;
  }
  static AI_tdst_Message Trap(i32 trapType, float damage, i32 value = 0) {
    AI_tdst_Message m = Hurt(1, trapType, damage);
    m.i_Value = value;
    return m;
  }
  // A melee blow: attack kind, direction, block type.
  static AI_tdst_Message Blow(OBJ_tdst_GameObject* attacker, float damage, i32 kind, i32 direction, i32 block = 0) {
    return Hurt(4, 1, damage, attacker,
                static_cast<u32>(kind) << 8 | static_cast<u32>(direction) << 12 | static_cast<u32>(block) << 20);
  }

  i32 Filter(const AI_tdst_Message& m) {
    i32 out = -1;
    Tarvek_fn_bProcessHurtMessages(hero_, &m, &out);
    return out;
  }
  i32 TrapHit(const AI_tdst_Message& m) {
    i32 out = -1;
    Tarvek_fn_bProcessTrapMessages(hero_, &m, &out);
    return out;
  }

  // The hero faces along the direction, upright.
  void Face(V sight) {
    const V up{0, 0, 1};
    AI_EvalFunc_OBJOrientBySight_C(hero_, &sight, &up);
  }
  // An attacker standing at the point.
  OBJ_tdst_GameObject* Attacker(V at) {
    OBJ_tdst_GameObject* o = Loose();
    Put(o, at);
    return o;
  }

  // The hero plays the action at the item (with its flags and its
  // next-item flags), finished or not; the model's record follows.
  void Stage(i32 action, i32 item = 0, u32 flags = 0, u32 nextFlags = 0, bool finished = false) {
    auto* act = static_cast<ACT_tdst_Action*>(MEM_AllocZeroed(4 + 8 * sizeof(ACT_tdst_ActionItem)));
    act->uc_NbItems = 8;
    act->uc_LoopItem = 255;
    act->ast_Items[item].uc_CustomFlags = static_cast<u8>(flags);
    act->ast_Items[item].uw_CustomFlags = static_cast<u16>(nextFlags);
    staged_.push_back(act);
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(hero_);
    a->pst_CurrentAction = act;
    a->uw_CurrentAction = static_cast<u16>(action);
    a->uc_CurrentItem = static_cast<u8>(item);
    a->uw_TargetAction = 0xFFFF;
    a->st_Transition.uw_Action = 0xFFFF;
    if (!ANI_pst_GetLayer(a, 0)) a->apst_Layers[0].pst_Layer = ANI_CreateLayer(hero_);
    ANI_tdst_Layer* l0 = ANI_pst_GetLayer(a, 0);
    if (finished)
      l0->uw_Flags |= ANI_C_Layer_Finished;
    else
      l0->uw_Flags &= static_cast<u16>(~ANI_C_Layer_Finished);
    Vars()->i_CurrentAction = action;
  }

  // Segments of the world around the origin.
  void Segments(const std::vector<modtest::Seg>& segs) {
    segments_.push_back(modtest::SegmentObject(World(), segs));
    hero_->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
    COL_CreateDetectionList(hero_);
  }

  void ClearSegments() {
    for (OBJ_tdst_GameObject* o : segments_) {
      TAB_KeyTable_Remove(&World()->st_CobObjects, plat::PtrToWord(o));
      WOR_DetachObject(World(), o);
      OBJ_GameObject_Remove(o, 0);
    }
    segments_.clear();
  }

  // The hit-mark elements added so far.
  i32 Marks() const { return Sources(mark_)->l_NbSources; }
  const GRO_tdst_ParticleSource& Mark(i32 i) const { return Sources(mark_)->dst_Source[i]; }

  AI_tdst_Function* Track2() { return Instance()->apst_Tracks[2].get(); }
  size_t Count(const std::string& name) const { return calls_.Named(name).size(); }
  std::string SoundCall(u32 key, i32 forced = 0) const {
    return "Sound 2 " + std::to_string(MOD_ResolveSound(key)) + " " + std::to_string(forced);
  }
  V HeroSight() const { return SightOf(hero_); }
  // The recorder holds this share of its 9 seconds.
  static void Recorded(float ratio) {
    VCR_gpst_Recorder->ll_RecordedTime = static_cast<i64>(ratio * static_cast<float>(VCR_C_MaxRecordedTime));
  }

  inline static HurtWorld* self_ = nullptr;
  OBJ_tdst_GameObject* mark_ = nullptr;
  OBJ_tdst_GameObject* queue_ = nullptr;
  OBJ_tdst_GameObject* rewind_ = nullptr;
  u32 held_ = 0;
  float pressTime_[8] = {};
  i32 rewindAccepted_ = 1;

 private:
  std::vector<ACT_tdst_Action*> staged_;
  std::vector<OBJ_tdst_GameObject*> segments_;
};

}  // namespace hurttest
