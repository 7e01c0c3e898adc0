// A small world around the vizier: the vizier (the fixture's object, his
// rows as the link table, an action kit with layer 0), his partner (a second
// instance of the model, under the partner's key), the hero (a loose object
// in actor slot 0), a creature template running the creature's model, the
// actor list, the registry, the rewind control and the final-phase object
// under their keys, and the notified objects. Frame time 1/30 s, game time
// from 100 s; the voice queue, effect writes and gestures are read from the
// call log.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "base/input/input.h"
#include "engine/act/act.h"
#include "engine/ani/ani.h"
#include "models/hero/hero_layer_stage.h"
#include "models/enemies/vizier/vizier.h"
#include "models/enemies/vizier_boss/vizier_boss.h"
#include "platform/crt.h"
#include "models/runtime/small_model_world.h"
#include "models/enemies/soldier_files.h"
#include "sound/sndi/sndi.h"

extern const MOD_tdst_LinkTable MOD_gst_VizierLinkTable;
extern const MOD_tdst_LinkTable MOD_gst_VizierBossLinkTable;

namespace viztest {

namespace V = VizierVar;
using Vec = MATH_tdst_Vector;
using Strings = std::vector<std::string>;

constexpr u32 kPartnerKey = 0x64001CD3u, kFinalKey = 0x66015891u, kList = 0x08002717u, kRegistry = 0x080003B6u,
              kRewind = 0x0A000411u;
constexpr u32 kPropAKey = 0x1A0030D1u, kPropBKey = 0x6C0003F6u;
constexpr u32 kBossVars = 0x6E5C0001u, kBossModel = 0x6E5C0002u, kBossInstance = 0x6E5C0003u;
constexpr float kDt = 1.0f / 30.0f;

inline std::string W(const void* p) { return std::to_string(plat::PtrToWord(p)); }

inline std::vector<modtest::Row> Rows(const MOD_tdst_LinkTable& t) {
  std::vector<modtest::Row> rows;
  for (i32 i = 0; i < t.i_NbRows; ++i) rows.push_back({t.pst_Rows[i].ul_Key, t.pst_Rows[i].pfn_Native});
  return rows;
}

class VizierWorld : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    for (u32 key : {kPartnerKey, kFinalKey, kList, kRegistry, kRewind, kPropAKey, kPropBKey}) extraFiles_.push_back({key, {0, 0, 0, 0}});
    // The effect objects' keys (objects are put there by the tests).
    for (u32 key : {0x2E005831u, 0x87004E39u, 0x8700510Du, 0x87005115u, 0x87004E61u, 0x87005119u, 0x87004E64u,
                    0x87004E67u, 0x87004E1Du, 0x87004E36u, 0x87004E13u, 0x87004E69u, 0x87007E1Cu, 0x87004E52u,
                    0x87004E43u, 0x87007E1Eu})
      extraFiles_.push_back({key, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      aitool::Vars v;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(VIZIERBOSS_gst_Model), &v, &error)) << error;
      b.AddFile(kBossVars, aitool::VarsFile(v));
      b.AddFile(kBossModel, aitool::ModelFile({{kBossVars, ".ova"}}));
      b.AddFile(kBossInstance, aitool::InstanceFile(kBossModel, 0));
      // A combat hub, for tests whose actor list keeps its variables.
      soldiertest::WriteHub(b);
    };
    std::vector<modtest::Row> rows = Rows(MOD_gst_VizierLinkTable);
    for (const modtest::Row& r : Rows(MOD_gst_VizierBossLinkTable)) rows.push_back(r);
    LoadModel(VIZIER_gst_Model, {}, rows, {0, 0, 0, 0, 0}, 4);
    vizier_ = hero_;
    partner_ = objects_[1];
    boxA_ = objects_[2];
    boxB_ = objects_[3];
    vars_ = Instance()->pc_VarsBuffer.get();
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    LOA_AddAddress(BIG_KeyToPos(kPartnerKey), partner_);
    for (auto [key, at] : {std::pair{kList, &list_}, {kRegistry, &registry_}, {kRewind, &rewind_}, {kFinalKey, &final_}, {kPropAKey, &propA_}, {kPropBKey, &propB_}}) {
      *at = Loose();
      LOA_AddAddress(BIG_KeyToPos(key), *at);
    }
    template_ = Object(AI_LoadUniverseInstance(kBossInstance));
    template_->ul_StatusFlags &= ~modtest::kActiveInWorld;  // its own routines do not run
    heroObj_ = Loose();
    AI_EvalFunc_AISetActorSlot_C(heroObj_, 0);
    ENG_gf_GameTime = 100.0f;
    ENG_gf_FrameTime = kDt;
    // An action kit of 100 actions and layer 0 with a blend.
    modtest::StageKit(vizier_, 100);
    // The vizier at the origin looking along +y, the hero 5 units ahead.
    Place(vizier_, {0.0f, 0.0f, 0.0f});
    Face(vizier_, {0.0f, 1.0f, 0.0f});
    Place(heroObj_, {0.0f, 5.0f, 0.0f});
    SetObj(V::o_Hero, heroObj_);
    SetObj(V::o_Partner, partner_);
    SetObj(V::o_DroneTemplate, template_);
    plat::SRand(7);
    calls_.Clear();
    calls_.answers.clear();
  }
  void TearDown() override {
    if (CVoiceManager* voices = CVoiceManager::GetInstance()) voices->Reset();
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    AI_EvalFunc_AIClearActorSlot_C(0);
    WOR_gpst_CurrentWorld = savedWorld_;
    SmallModelWorld::TearDown();
  }

  ANI_tdst_Anim* Anim() { return OBJ_pst_GetAnim(vizier_); }
  void KitAction(i32 action) { modtest::KitOneItemAction(vizier_, action); }

  i32 Playing() { return AI_EvalFunc_ACTGetAction_C(vizier_); }
  // The action on layer 0 has played to its end.
  void FinishAction() { ANI_pst_GetLayer(Anim(), 0)->uw_Flags |= ANI_C_Layer_Finished; }
  bool ActionEnded() { return AI_EvalFunc_ACTIsActionFinished_C(vizier_) != 0; }

  i32 Int(u32 at) const { return MOD_GetInt(vars_, at); }
  float Float(u32 at) const { return MOD_GetFloat(vars_, at); }
  Vec GetV(u32 at) const {
    Vec v;
    MOD_GetVector(vars_, at, &v);
    return v;
  }
  void Set(u32 at, i32 v) { MOD_SetInt(vars_, at, v); }
  void SetF(u32 at, float v) { MOD_SetFloat(vars_, at, v); }
  void SetV(u32 at, Vec v) { MOD_SetVector(vars_, at, &v); }
  void SetObj(u32 at, OBJ_tdst_GameObject* o) { MOD_SetObjectWord(vars_, at, plat::PtrToWord(o)); }
  OBJ_tdst_GameObject* Obj(u32 at) const { return MOD_Object(MOD_GetObjectWord(vars_, at)); }

  void Place(OBJ_tdst_GameObject* o, Vec at) {
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    if (o == vizier_) SetV(V::v_Position, at);
    if (o == heroObj_) SetV(V::v_HeroPosition, at);
  }
  void Face(OBJ_tdst_GameObject* o, Vec sight) {
    const Vec up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJSetSightAndBanking_C(o, &sight, &up);
    if (o == vizier_) SetV(V::v_Sight, sight);
  }
  Vec PositionNow(OBJ_tdst_GameObject* o) {
    Vec v;
    AI_EvalFunc_OBJGetPosition_C(o, &v);
    return v;
  }
  Vec SightNow(OBJ_tdst_GameObject* o) {
    Vec s;
    AI_EvalFunc_OBJGetSight_C(o, &s);
    return s;
  }

  // The routine runs as the AI pass runs it on the vizier.
  int Run(int (*routine)()) {
    AI_gpst_CurrentGameObject = vizier_;
    AI_gpst_CurrentInstance = Instance();
    return routine();
  }
  AI_tdst_Function* Track(i32 track) { return Instance()->apst_Tracks[track].get(); }
  void SetTrack(i32 track, u32 key) {
    Instance()->apst_Tracks[track] = key ? Function(key) : nullptr;
    Instance()->al_NodeSlots[track] = 0;
  }
  void Advance(float seconds = kDt) { ENG_gf_GameTime += seconds; }

  // The calls of a name since the last clear, the name cut off.
  Strings Args(const std::string& name) const {
    Strings out;
    for (const std::string& c : calls_.Named(name)) out.push_back(c.size() > name.size() ? c.substr(name.size() + 1) : "");
    return out;
  }
  // Voice lines as "speaker line mode wait".
  Strings Lines() const { return Args("AI_EvalFunc_SNDPlayVoice_C"); }
  std::string Line(OBJ_tdst_GameObject* who, i32 line, i32 mode, const char* wait) const {
    return W(who) + " 910100 " + std::to_string(line) + " " + std::to_string(mode) + " " + wait;
  }
  // Gestures set on the vizier, in order.
  std::vector<i32> Gestures() const {
    std::vector<i32> out;
    for (const std::string& a : Args("AI_EvalFunc_ACTSetAction_C")) out.push_back(std::stoi(a.substr(a.find(' ') + 1)));
    return out;
  }
  size_t Called(const std::string& line) const {
    size_t n = 0;
    for (const std::string& c : calls_.calls)
      if (c == line) ++n;
    return n;
  }
  // A voice line still queued far in the future: the queue is not empty.
  void BusyVoices() {
    if (!sound_) StartSound();
    CVoiceManager::GetInstance()->QueueLine(heroObj_, smalltest::kSoundA, 0, 1000.0f);
  }
  void QuietVoices() {
    if (CVoiceManager* voices = CVoiceManager::GetInstance()) voices->Reset();
  }
  // A message to the vizier as the hero's blow or an order.
  AI_tdst_Message Message(i32 id, i32 type, i32 value = 0, OBJ_tdst_GameObject* sender = nullptr) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = id;
    m.i_Type = type;
    m.i_Value = value;
    m.pst_Sender = sender;
    return m;
  }

  OBJ_tdst_GameObject* vizier_ = nullptr;
  OBJ_tdst_GameObject* partner_ = nullptr;
  // Two more objects with message boxes (instances without tracks).
  OBJ_tdst_GameObject* boxA_ = nullptr;
  OBJ_tdst_GameObject* boxB_ = nullptr;
  OBJ_tdst_GameObject* heroObj_ = nullptr;
  OBJ_tdst_GameObject* template_ = nullptr;
  OBJ_tdst_GameObject* list_ = nullptr;
  OBJ_tdst_GameObject* registry_ = nullptr;
  OBJ_tdst_GameObject* rewind_ = nullptr;
  OBJ_tdst_GameObject* final_ = nullptr;
  OBJ_tdst_GameObject* propA_ = nullptr;  // prop A, and the template of prop B
  OBJ_tdst_GameObject* propB_ = nullptr;
  WOR_tdst_World* savedWorld_ = nullptr;
  u8* vars_ = nullptr;
};

}  // namespace viztest
