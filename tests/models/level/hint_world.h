// A world for the tutorial hints: the hint manager under its key (the
// fixture's model, with a text visual), the game-state object (hint counts,
// tutorial stage, text switches, current map, state bits), a hero-model
// instance in actor slot 0 and a companion in slot 1, the camera with its
// view mode, the game interface, the fighters' manager (ints at 300, 688
// and 1800) and the enemy registry, hint zones of their own model, and the
// game time under the test's control. Every object but the manager and the
// zones is left out of the AI pass.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "ai/interp/ai_stack.h"
#include "ai/library/ai_obj.h"
#include "base/clock/engine_clock.h"
#include "engine/ani/ani.h"
#include "engine/text/text.h"
#include "gfx/gro/gro.h"
#include "gfx/str/str.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/game_interface/game_interface.h"
#include "models/level/hint_manager/hint_manager.h"
#include "models/level/hint_zone/hint_zone.h"
#include "models/mechanisms/vcr_control/vcr_control.h"
#include "models/runtime/small_model_world.h"
#include "models/runtime/track_run.h"

extern const MOD_tdst_LinkTable MOD_gst_HintManagerLinkTable;
extern const MOD_tdst_LinkTable MOD_gst_HintZoneLinkTable;

namespace hinttest {

constexpr u32 kGameStateKey = 0xCC00008Eu, kHeroKey = 0xCC000431u, kCameraKey = 0xCC000403u,
              kInterfaceKey = 0x0E00027Fu, kFightersKey = 0x08002717u, kRegistryKey = 0x080003B6u;
constexpr u32 kStateVars = 0x6E000900u, kStateModel = 0x6E000901u, kStateInstance = 0x6E000902u;
constexpr u32 kZoneVars = 0x6E000903u, kZoneModel = 0x6E000904u, kZoneInstance = 0x6E000905u;  // + i
constexpr u32 kPlayerVars = 0x6E000910u, kPlayerModel = 0x6E000911u, kPlayerInstance = 0x6E000912u;
constexpr u32 kCameraVars = 0x6E000913u, kCameraModel = 0x6E000914u, kCameraInstance = 0x6E000915u;
constexpr u32 kGimVars = 0x6E000916u, kGimModel = 0x6E000917u, kGimInstance = 0x6E000918u;
constexpr u32 kFightersVars = 0x6E000919u, kFightersModel = 0x6E00091Au, kFightersInstance = 0x6E00091Bu;
constexpr u32 kRegistryVars = 0x6E00091Cu, kRegistryModel = 0x6E00091Du, kRegistryInstance = 0x6E00091Eu;
constexpr u32 kTextBank = 0x0B00A900u;
constexpr i32 kZones = 3;

using K = MOD_VarKind;
inline const MOD_tdst_VarLayout kStateLayout[] = {{hintgs::kHintCount, K::Array1, K::Int, {28, 0, 0}, "ai_HintCount"},
                                                  {GLOBAL_C_GsStateBits, K::Int, K::Int, {}, "mi_StateBits"},
                                                  {hintgs::kTutorialStage, K::Int, K::Int, {}, "mi_Stage"},
                                                  {hintgs::kTextOnA, K::Int, K::Int, {}, "mi_TextOnA"},
                                                  {hintgs::kTextOnB, K::Int, K::Int, {}, "mi_TextOnB"},
                                                  {hintgs::kCurrentMap, K::Int, K::Int, {}, "mi_CurrentMap"}};
inline const MOD_tdst_Model kStateModelLayout = {"GameState", kStateLayout, 6};
inline const MOD_tdst_VarLayout kCameraLayout[] = {{68, K::Int, K::Int, {}, "mi_ViewMode"}};
inline const MOD_tdst_Model kCameraModelLayout = {"Camera", kCameraLayout, 1};

using Strings = std::vector<std::string>;
inline std::string W(const OBJ_tdst_GameObject* o) { return std::to_string(plat::PtrToWord(o)); }

class HintWorld : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    savedTime_ = ENG_gf_GameTime;
    savedFactor_ = TIM_gf_TimeFactor;
    TIM_gf_TimeFactor = 1.0f;
    ENG_gf_GameTime = 100.0f;
    for (u32 key : {kGameStateKey, kHeroKey, kCameraKey, kInterfaceKey, kFightersKey, kRegistryKey,
                    HINTMGR_C_ObjectKey, kTextBank})
      extraFiles_.push_back({key, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      std::string error;
      auto add = [&](const MOD_tdst_Model& layout, u32 vars, u32 model, u32 instance, i32 count = 1) {
        aitool::Vars v;
        EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(layout), &v, &error)) << error;
        b.AddFile(vars, aitool::VarsFile(v));
        b.AddFile(model, aitool::ModelFile({{vars, ".ova"}}));
        for (i32 i = 0; i < count; ++i) b.AddFile(instance + static_cast<u32>(i), aitool::InstanceFile(model, 0));
      };
      add(kStateModelLayout, kStateVars, kStateModel, kStateInstance);
      add(HINTZONE_gst_Model, kZoneVars, kZoneModel, kZoneInstance, kZones);
      add(kCameraModelLayout, kCameraVars, kCameraModel, kCameraInstance);
      add(GIM_gst_Model, kGimVars, kGimModel, kGimInstance);
      // The fighters' object is the combat hub (its layout's and its own
      // variables in one block).
      std::vector<aitool::LayoutVar> hub = aitool::ModelLayout(MATRIXLAYOUT_gst_Model, {});
      for (const auto& r : aitool::ModelLayout(ACTORLIST_gst_Model, {})) hub.push_back(r);
      aitool::Vars fighters;
      EXPECT_TRUE(aitool::LayoutVars(hub, &fighters, &error)) << error;
      b.AddFile(kFightersVars, aitool::VarsFile(fighters));
      b.AddFile(kFightersModel, aitool::ModelFile({{kFightersVars, ".ova"}}));
      b.AddFile(kFightersInstance, aitool::InstanceFile(kFightersModel, 0));
      add(ACTORMANAGER_gst_Model, kRegistryVars, kRegistryModel, kRegistryInstance);
      b.AddFile(kPlayerVars, aitool::VarsFile(HeroVars()));
      b.AddFile(kPlayerModel, aitool::ModelFile({{kPlayerVars, ".ova"}}));
      b.AddFile(kPlayerInstance, aitool::InstanceFile(kPlayerModel, 0));
    };
  }
  void TearDown() override {
    if (text_) {
      OBJ_pst_GetVisual(manager_)->pst_GraphicObject = nullptr;
      GRO_Release(&text_->st_Header);
      text_ = nullptr;
      STR_Close();
    }
    for (const auto& [key, b] : banks_) {
      LOA_DeleteAddress(b.bank);
      MEM_Free(b.strings);
      MEM_Free(b.offsets);
      MEM_Free(b.bank);
    }
    banks_.clear();
    CloseWorld();
    TEXT_gi_Language = 0;
    ENG_gf_GameTime = savedTime_;
    TIM_gf_TimeFactor = savedFactor_;
    SmallModelWorld::TearDown();
  }

  // Every object bound under its key; the manager's variables start with
  // `initial` (its priorities written, the display set up on track 0, the
  // hero checks off unless asked); counts of every hint 0-27 at `count`;
  // hints allowed and visible.
  void LoadHints(std::map<std::string, std::vector<u32>> initial = {}, i32 count = 3) {
    std::vector<modtest::Row> rows;
    for (const MOD_tdst_LinkTable* t : {&MOD_gst_HintManagerLinkTable, &MOD_gst_HintZoneLinkTable})
      for (i32 i = 0; i < t->i_NbRows; ++i) rows.push_back({t->pst_Rows[i].ul_Key, t->pst_Rows[i].pfn_Native});
    initial.try_emplace("mf_MaxShowTime", std::vector<u32>{aitool::FloatWord(-1.0f)});
    initial.try_emplace("mf_ShowStartTime", std::vector<u32>{aitool::FloatWord(-1.0f)});
    initial.try_emplace("mf_MinShowTime", std::vector<u32>{aitool::FloatWord(-1.0f)});
    initial.try_emplace("mi_ShownHint", std::vector<u32>{0xFFFFFFFFu});
    initial.try_emplace("mi_RequestedHint", std::vector<u32>{0xFFFFFFFFu});
    initial.try_emplace("mi_LastRequest", std::vector<u32>{0xFFFFFFFFu});
    // The interface's wait function is loaded, as in a level.
    LoadModel(HINTMGR_gst_Model, initial, rows, {0, 0, 0, 0, 0}, 1, {GIM_C_WaitOn});
    manager_ = hero_;
    Bind(HINTMGR_C_ObjectKey, manager_);
    state_ = Quiet(AI_LoadUniverseInstance(kStateInstance), kGameStateKey);
    player_ = Quiet(OwnInstance(kPlayerInstance), kHeroKey);
    OBJ_gpst_MainActor = player_;
    companion_ = Loose();
    OBJ_gpst_SpecialActor = companion_;
    camera_ = Quiet(OwnInstance(kCameraInstance), kCameraKey);
    interface_ = Quiet(OwnInstance(kGimInstance), kInterfaceKey);
    fighters_ = Quiet(OwnInstance(kFightersInstance), kFightersKey);
    registry_ = Quiet(OwnInstance(kRegistryInstance), kRegistryKey);
    for (i32 i = 0; i < kZones; ++i) {
      OBJ_tdst_GameObject* z = Object(OwnInstance(kZoneInstance + static_cast<u32>(i)));
      z->pst_BV->st_Min = {-1.0f, -1.0f, -1.0f};
      z->pst_BV->st_Max = {1.0f, 1.0f, 1.0f};
      zones_.push_back(z);
    }
    for (i32 i = 0; i < 28; ++i) SetCount(i, count);
    SetState(hintgs::kTextOnA, 1);
    SetState(hintgs::kTextOnB, 1);
    // The text visual of the manager.
    GRO_InitTypeTable();
    STR_Init();
    AI_EvalFunc_OBJSetIdentityFlags_C(manager_, OBJ_C_IdentityFlag_Visu, 0);
    text_ = STR_CreateText(400);
    text_->st_Header.l_RefCount = 1;
    OBJ_pst_GetVisual(manager_)->pst_GraphicObject = &text_->st_Header;
    WOR_gi_LoadCounter = FreshLoadCounter();
    RunOnTrack(manager_, 0, Hint_Manager_fn_InitPriorities);
    RunOnTrack(manager_, 0, Hint_Manager_fn_InitDisplay);
    MakeBank(kTextBank, {"Roll away", "Press the button", "Rewind now", "Climb"});
    calls_.Clear();
  }

  void Bind(u32 key, OBJ_tdst_GameObject* o) { LOA_AddAddress(BIG_KeyToPos(key), o); }
  // An object of the instance bound under the key, outside the AI pass.
  OBJ_tdst_GameObject* Quiet(AI_tdst_Instance* instance, u32 key) {
    OBJ_tdst_GameObject* o = Object(instance);
    o->ul_StatusFlags &= ~modtest::kActiveInWorld;
    Bind(key, o);
    return o;
  }

  static u8* VarsOf(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  u8* M() { return VarsOf(manager_); }
  i32 Mgr(u32 at) { return MOD_GetInt(M(), at); }
  void SetMgr(u32 at, i32 v) { MOD_SetInt(M(), at, v); }
  float MgrF(u32 at) { return MOD_GetFloat(M(), at); }
  i32 Count(i32 hint) { return MOD_GetInt(VarsOf(state_), hintgs::Count(hint)); }
  void SetCount(i32 hint, i32 v) { MOD_SetInt(VarsOf(state_), hintgs::Count(hint), v); }
  i32 State(u32 at) { return MOD_GetInt(VarsOf(state_), at); }
  void SetState(u32 at, i32 v) { MOD_SetInt(VarsOf(state_), at, v); }
  void SetHero(u32 at, i32 v) { MOD_SetInt(VarsOf(player_), at, v); }
  // The hero as the hub's first layout target, attacked (an attack counted
  // against him) or not.
  void HeroAttacked(bool on) {
    u8* v = VarsOf(fighters_);
    *reinterpret_cast<u32*>(MOD_Element1D(AI_C_TypeRow_Int, v + MATRIXLAYOUT_C_Targets, 0)) = plat::PtrToWord(player_);
    MOD_SetInt(v, ACTORLIST_C_AttackCount, on ? 1 : 0);
  }
  // The hero's behaviour and action numbers.
  void HeroIn(i32 behaviour, i32 action) {
    SetHero(hinthero::kBehaviour, behaviour);
    SetHero(hinthero::kAction, action);
  }
  // The action of the hero's animation part.
  void HeroPlays(i32 action) {
    AI_EvalFunc_OBJSetIdentityFlags_C(player_, OBJ_C_IdentityFlag_Anims, 0);
    if (!player_->pst_Body->pst_VisualOrAnim) player_->pst_Body->pst_VisualOrAnim = ANI_Create();
    OBJ_pst_GetAnim(player_)->uw_CurrentAction = static_cast<u16>(action);
  }
  void HeroAt(float x, float y, float z) {
    const MATH_tdst_Vector p{x, y, z};
    AI_EvalFunc_OBJSetPosition_C(player_, &p);
  }

  // A text reference of the test bank.
  static AI_tdst_TextRef Text(i32 index) { return AI_tdst_TextRef{kTextBank, index}; }
  // A request as a requester makes it.
  void Request(i32 hint, i32 text = 0) {
    const AI_tdst_TextRef t = Text(text);
    Hint_Manager_RequestHint(manager_, hint, &t);
  }
  i32 CanRequest(i32 hint) {
    i32 out = -1;
    Hint_Manager_CanRequest(manager_, &out, hint);
    return out;
  }

  // One frame of the AI pass `dt` seconds after the last.
  void Frame(float dt = 0.02f) {
    ENG_gf_GameTime += dt;
    ENG_gf_FrameTime = dt;
    Step();
  }
  // Frames until `seconds` have passed, the request made before each.
  template <class F>
  void For(float seconds, F&& before, float dt = 0.02f) {
    const i32 n = static_cast<i32>(seconds / dt + 0.5f);
    for (i32 i = 0; i < n; ++i) {
      before();
      Frame(dt);
    }
  }
  void For(float seconds) {
    For(seconds, [] {});
  }

  // The text of sub-string s of the manager's text visual.
  std::string Shown(i32 s) {
    if (!STR_GetString(text_, s)) return "<none>";
    char buffer[256] = {};
    const i32 n = STR_CopyLetters(manager_, s, 0, -1, buffer);
    return std::string(buffer, static_cast<size_t>(n));
  }
  u32 Colour(i32 s) { return STR_GetLetterColor(manager_, s, 0, -1); }
  AI_tdst_Function* TrackFn(OBJ_tdst_GameObject* o, i32 t) {
    return o->pst_Behaviour->pst_AIInstance->apst_Tracks[t].get();
  }
  bool Fading(u32 key) { return TrackFn(manager_, HINTMGR_C_TextTrack) == Function(key); }

  // A zone i with its hint function, texts 0-3 of the bank and the volume
  // asked or not; its message box on; waiting on track 0.
  OBJ_tdst_GameObject* Zone(i32 i, u32 function, i32 needInside = 1) {
    OBJ_tdst_GameObject* z = zones_[static_cast<size_t>(i)];
    u8* v = VarsOf(z);
    MOD_SetObjectWord(v, hintzone::kHintFunction, plat::PtrToWord(Function(function)));
    const u32 texts[] = {hintzone::kText, hintzone::kText2, hintzone::kText3, hintzone::kText4};
    for (i32 t = 0; t < 4; ++t) {
      const AI_tdst_TextRef r = Text(t);
      std::memcpy(v + texts[t], &r, sizeof(r));
    }
    MOD_SetInt(v, hintzone::kNeedHeroInside, needInside);
    RunOnTrack(z, 0, Shared_ActivateMessages);
    z->pst_Behaviour->pst_AIInstance->apst_Tracks[0] = Function(0x0B00462Fu);
    z->pst_Behaviour->pst_AIInstance->apst_Tracks[1] = Function(HINTZONE_C_Wait);
    return z;
  }
  static i32 ZoneInt(OBJ_tdst_GameObject* z, u32 at) { return MOD_GetInt(VarsOf(z), at); }
  static void SetZone(OBJ_tdst_GameObject* z, u32 at, i32 v) { MOD_SetInt(VarsOf(z), at, v); }
  void Activate(OBJ_tdst_GameObject* z) { Send(z, HINTZONE_C_ActivateId, 0); }

  // The voice lines since the last look ("who bank line delay"), in order.
  Strings Voices() {
    Strings out;
    for (const std::string& c : calls_.calls) {
      if (c.rfind("AI_EvalFunc_SNDPlayVoice_C ", 0) == 0 || c.rfind("AI_EvalFunc_SNDVoicePlayEvent_C ", 0) == 0)
        out.push_back(c);
    }
    calls_.Clear();
    return out;
  }

  void MakeBank(u32 key, const std::vector<std::string>& strings) {
    u32 size = 1;
    for (const std::string& s : strings) size += static_cast<u32>(s.size()) + 1;
    Bank b;
    b.bank = static_cast<TEXT_tdst_Bank*>(MEM_AllocZeroed(sizeof(TEXT_tdst_Bank)));
    b.offsets = static_cast<u32*>(MEM_AllocZeroed(4 * (static_cast<u32>(strings.size()) + 1)));
    b.strings = static_cast<char*>(MEM_AllocZeroed(size));
    u32 at = 0;
    for (size_t i = 0; i < strings.size(); ++i) {
      b.offsets[i] = at;
      std::memcpy(b.strings + at, strings[i].c_str(), strings[i].size() + 1);
      at += static_cast<u32>(strings[i].size()) + 1;
    }
    b.bank->ul_Key = key;
    b.bank->ul_NbEntries = static_cast<u32>(strings.size());
    b.bank->pul_Offsets = b.offsets;
    b.bank->pc_Strings = b.strings;
    LOA_AddAddress(BIG_KeyToPos(key), b.bank);
    banks_[key] = b;
  }

  struct Bank {
    TEXT_tdst_Bank* bank;
    u32* offsets;
    char* strings;
  };
  std::map<u32, Bank> banks_;
  OBJ_tdst_GameObject* manager_ = nullptr;
  OBJ_tdst_GameObject* state_ = nullptr;
  OBJ_tdst_GameObject* player_ = nullptr;
  OBJ_tdst_GameObject* companion_ = nullptr;
  OBJ_tdst_GameObject* camera_ = nullptr;
  OBJ_tdst_GameObject* interface_ = nullptr;
  OBJ_tdst_GameObject* fighters_ = nullptr;
  OBJ_tdst_GameObject* registry_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> zones_;
  STR_tdst_Text* text_ = nullptr;
  float savedTime_ = 0.0f, savedFactor_ = 1.0f;
};

}  // namespace hinttest
