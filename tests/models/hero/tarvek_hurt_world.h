// The hero world of the hurt, melee and death tests: the gear world's hero
// with the hit-mark generator, the timed queue and the rewind controller
// bound by key, the track functions the hurts hand over to, a recorder, the
// game's sound on the null device (the plays seen as they start), falls and
// rewind starts seen through the call log, the pad through the input
// globals and the global object's button-time table, hurt messages built per
// case, and staged actions.
#pragma once
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "collision/col/col_world.h"
#include "engine/vcr/vcr.h"
#include "base/input/input.h"
#include "models/hero/segment_object.h"
#include "models/hero/tarvek/tarvek_hero.h"
#include "models/hero/tarvek/tarvek_hurt.h"
#include "sound/snd/snd_play.h"
#include "sound/sndi/sndi.h"
#include "support/game_sound.h"
#include "models/managers/rewind_manager.h"
#include "models/hero/tarvek_gear_world.h"
#include "models/camera/camera_instance.h"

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
    keys.insert(keys.end(), {kHitMark, kQueue, kRewindController, camtest::kCameraKey});
    return keys;
  }
  std::vector<u32> ExtraFunctions() const override {
    return {geartest::kDeathFunction, kLinkedMove, kFightStance, kHurtRecovery, kKnockDownRecovery,
            kKnockDownEnd,            kRetrieve,   kHang,        kInAir};
  }

  void AddFiles(bigtool::BigFileBuilder& b) override {
    GearWorld::AddFiles(b);
    rewindtest::WriteManager(b);
    camtest::WriteCamera(b);
  }

  void SetUp() override {
    GearWorld::SetUp();
    mark_ = Emitter();
    Bind(kHitMark, mark_);
    queue_ = Loose();
    Bind(kQueue, queue_);
    managerInstance_ = OwnInstance(rewindtest::kManagerInstance);
    rewind_ = Object(managerInstance_);
    rewind_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    Bind(kRewindController, rewind_);
    // The main camera, which a fatal trap tells.
    camera_ = Object(camtest::LoadCamera());
    camera_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    Bind(camtest::kCameraKey, camera_);
    // The sound events the hurts play, each playing the demo tone.
    std::vector<u32> events;
    for (u32 key : kSounds) events.push_back(key & 0x0FFFFFFFu);
    sound_ = std::make_unique<test::GameSound>(events);
    ASSERT_TRUE(sound_->ok());
    VCR_gpst_Recorder = VCR_Create();
    ENG_gf_FrameTime = 0.02f;
    Tarvek_tdst_Vars* v = Vars();
    v->i_Health = 100;
    v->i_Behaviour = 3;
    v->i_SubState = 1031;
    v->i_PoleLandAction = 130;  // a hold's action the tests do not play
    Put(hero_, V{0, 0, 0});
    Face(V{0, 1, 0});
    ClearCalls();
  }
  void TearDown() override {
    rewindtest::Accept(rewind_, managerInstance_, true);
    rewindtest::ResumeSounds();
    for (ACT_tdst_Action* a : staged_) MEM_Free(a);
    staged_.clear();
    if (ANI_tdst_Anim* a = OBJ_pst_GetAnim(hero_)) a->pst_CurrentAction = nullptr;
    ClearSegments();
    VCR_Destroy(VCR_gpst_Recorder);
    VCR_gpst_Recorder = nullptr;
    SNDI_gb_PlayAllowed = 1;
    sound_.reset();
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
    OBJ_tdst_GameObject* o = LooseSoldier();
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
  // The log and the plays seen so far forgotten.
  void ClearCalls() {
    calls_.Clear();
    if (sound_) sound_->NewPlays();
    plays_.clear();
  }
  // The plays started since the last ClearCalls, as (editor id, category).
  const std::vector<std::pair<u32, i32>>& Plays() {
    for (i32 id : sound_->NewPlays()) {
      const SND_tdst_PlayingSound* s = SND_fn_pFindPlayingSound(id);
      if (!s) continue;
      std::pair<u32, i32> play{0, -1};
      for (u32 key : kSounds)
        if (s->p_Event == SNDI_EventOfEditorId(key & 0x0FFFFFFFu)) play.first = key;
      for (i32 c = 0; c < 3; ++c)
        if (s->l_Type == SNDI_TypeOfCategory(c)) play.second = c;
      plays_.push_back(play);
    }
    return plays_;
  }
  // The sound event (its key) played on the hero's category 2 since the last
  // ClearCalls.
  bool Played(u32 key) {
    for (const auto& [event, category] : Plays())
      if (event == key && category == 2) return true;
    return false;
  }
  // The call log's line of a fall the hero started, from its arguments
  // after the hero.
  std::string FallCall(const std::string& args) const {
    return "Tarvek_fn_TransitionToFall " + std::to_string(plat::PtrToWord(hero_)) + " " + args;
  }
  // Rewind starts from here on are taken by the manager (`accepted`), or
  // meet an object without the manager's instance, which starts nothing.
  void RewindAnswers(bool accepted) { rewindtest::Accept(rewind_, managerInstance_, accepted); }
  V HeroSight() const { return SightOf(hero_); }
  // The recorder holds this share of its 9 seconds.
  static void Recorded(float ratio) {
    VCR_gpst_Recorder->ll_RecordedTime = static_cast<i64>(ratio * static_cast<float>(VCR_C_MaxRecordedTime));
  }

  static constexpr u32 kSounds[] = {0xf00f0010u, 0xf00f0011u, 0xf00300ebu, 0xf003010au, 0xf00300ecu, 0xf00f0043u};
  std::unique_ptr<test::GameSound> sound_;
  std::vector<std::pair<u32, i32>> plays_;
  OBJ_tdst_GameObject* mark_ = nullptr;
  OBJ_tdst_GameObject* queue_ = nullptr;
  OBJ_tdst_GameObject* rewind_ = nullptr;
  OBJ_tdst_GameObject* camera_ = nullptr;
  AI_tdst_Instance* managerInstance_ = nullptr;

 private:
  std::vector<ACT_tdst_Action*> staged_;
  std::vector<OBJ_tdst_GameObject*> segments_;
};

}  // namespace hurttest
