// The interactive-object hub and rotating levers beside the hero: the two
// models' files for a fixture's bigfile, a hub object under the hub's key and
// lever objects, so that the hero's searches, contacts and turns are answered
// by the real procedures.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "ai/library/ai_obj.h"
#include "models/hero/hero_world.h"
#include "models/mechanisms/io_box/io_box.h"
#include "models/mechanisms/io_breakable/io_breakable.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/mechanisms/io_power_source/io_power_source.h"
#include "models/mechanisms/io_rotating_lever/io_rotating_lever.h"
#include "models/mechanisms/io_slide_block/io_slide_block.h"
#include "models/mechanisms/io_staged_breakable/io_staged_breakable.h"
#include "models/hero/segment_object.h"
#include "sound/snd/snd_play.h"
#include "sound/sndi/sndi.h"
#include "support/game_sound.h"

namespace herohub {

constexpr u32 kHubVars = 0x6E0009C0u, kHubModel = 0x6E0009C1u, kHubInstance = 0x6E0009C2u;
constexpr u32 kLeverVars = 0x6E0009C3u, kLeverModel = 0x6E0009C4u, kLeverInstance = 0x6E0009C5u;
constexpr u32 kBreakableVars = 0x6E0009C6u, kBreakableModel = 0x6E0009C7u, kBreakableInstance = 0x6E0009C8u;
// The box, the slide block, the power source and the staged breakable
// (under its own model key, which the hero's blades look for).
constexpr u32 kBoxVars = 0x6E0009C9u, kBoxModel = 0x6E0009CAu, kBoxInstance = 0x6E0009CBu;
constexpr u32 kSlideVars = 0x6E0009CCu, kSlideModel = 0x6E0009CDu, kSlideInstance = 0x6E0009CEu;
constexpr u32 kSourceVars = 0x6E0009CFu, kSourceModel = 0x6E0009D0u, kSourceInstance = 0x6E0009D1u;
constexpr u32 kStagedVars = 0x6E0009D2u, kStagedModel = 0x32002A41u, kStagedInstance = 0x6E0009D3u;

// The variables, model and instance files of one model laid out by its layout.
inline void WriteModel(bigtool::BigFileBuilder& b, const MOD_tdst_Model& layout, u32 vars, u32 model, u32 instance) {
  std::string error;
  aitool::Vars v;
  EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(layout), &v, &error)) << error;
  b.AddFile(vars, aitool::VarsFile(v));
  b.AddFile(model, aitool::ModelFile({{vars, ".ova"}}));
  b.AddFile(instance, aitool::InstanceFile(model, 0));
}

// Editor ids of sound events a box plays through the hero; with the game's
// sound on (test::GameSound made with them) each plays the demo tone.
constexpr u32 kPushStart = 0x12001u, kPushLoop = 0x12002u, kPushStop = 0x12003u;
inline const std::vector<u32>& PushSounds() {
  static const std::vector<u32> s = {kPushStart, kPushLoop, kPushStop};
  return s;
}
// The editor ids of the plays started since the last call, oldest first (0
// for another event).
inline std::vector<u32> PlayedEvents(test::GameSound& sound) {
  std::vector<u32> out;
  for (i32 id : sound.NewPlays()) {
    const SND_tdst_PlayingSound* p = SND_fn_pFindPlayingSound(id);
    if (!p) continue;
    u32 event = 0;
    for (u32 e : PushSounds())
      if (p->p_Event == SNDI_EventOfEditorId(e)) event = e;
    out.push_back(event);
  }
  return out;
}

// The hub's and the lever's variables, models and instances. `hubKey` also
// writes the placeholder of the hub's object key (fixtures that have none).
inline void WriteModels(bigtool::BigFileBuilder& b, bool hubKey = false) {
  WriteModel(b, IOHUB_gst_Model, kHubVars, kHubModel, kHubInstance);
  WriteModel(b, IOLEVER_gst_Model, kLeverVars, kLeverModel, kLeverInstance);
  if (hubKey) b.AddFile(IOHUB_C_ObjectKey, bigtool::Bytes{0, 0, 0, 0});
}

// The models of the level objects the hero handles: boxes, slide blocks,
// power sources and staged breakables.
inline void WriteLevelModels(bigtool::BigFileBuilder& b) {
  WriteModel(b, IOBOX_gst_Model, kBoxVars, kBoxModel, kBoxInstance);
  WriteModel(b, IOSLIDE_gst_Model, kSlideVars, kSlideModel, kSlideInstance);
  WriteModel(b, IOPOWER_gst_Model, kSourceVars, kSourceModel, kSourceInstance);
  WriteModel(b, IOSTAGED_gst_Model, kStagedVars, kStagedModel, kStagedInstance);
}

// The breakable obstacle's variables, model and instance.
inline void WriteBreakableModel(bigtool::BigFileBuilder& b) {
  std::string error;
  aitool::Vars v;
  EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(IOBREAK_gst_Model), &v, &error)) << error;
  b.AddFile(kBreakableVars, aitool::VarsFile(v));
  b.AddFile(kBreakableModel, aitool::ModelFile({{kBreakableVars, ".ova"}}));
  b.AddFile(kBreakableInstance, aitool::InstanceFile(kBreakableModel, 0));
}

// Gives the object a collision object whose line events are the segments
// (in the object's own frame), so that the hub's contact search finds it.
inline void GiveSegments(WOR_tdst_World* world, OBJ_tdst_GameObject* o, const std::vector<modtest::Seg>& segs) {
  o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Cobs;
  COL_CreateCobSet(o);
  auto* cob = static_cast<COL_tdst_Cob*>(MEM_AllocZeroed(sizeof(COL_tdst_Cob)));
  cob->uw_Refs = 1;
  auto* events = static_cast<COL_tdst_LineEventList*>(MEM_AllocZeroed(sizeof(COL_tdst_LineEventList)));
  events->ul_Count = static_cast<u32>(segs.size());
  events->dpst_Events = static_cast<P32<COL_CLineEvent>*>(MEM_AllocZeroed(static_cast<u32>(4 * (segs.size() + 1))));
  for (size_t i = 0; i < segs.size(); ++i) {
    COL_CLineEvent* e = COL_NewLineEvent(COL_C_LineEventPlain);
    e->st_A = segs[i].a;
    e->st_B = segs[i].b;
    e->st_Direction = segs[i].direction;
    e->ul_Flags = segs[i].flags;
    e->ul_Data = segs[i].data;
    e->f_Radius = 0.1f;
    events->dpst_Events[i] = e;
  }
  cob->pst_LineEvents = events;
  COL_tdst_CobSet* set = COL_GetCobSet(o);
  set->dpst_Cobs = static_cast<P32<COL_tdst_Cob>*>(MEM_AllocZeroed(4));
  set->dpst_Cobs[0] = cob;
  set->uc_NbCobs = 1;
  set->uc_ActivityMask = 0xFF;
  o->pst_BV->st_Min = MATH_tdst_Vector{-3, -3, -3};
  o->pst_BV->st_Max = MATH_tdst_Vector{3, 3, 3};
  o->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
  if (!TAB_KeyTable_Find(&world->st_CobObjects, plat::PtrToWord(o)))
    TAB_KeyTable_Add(&world->st_CobObjects, plat::PtrToWord(o), o->ul_IdentityFlags);
}

template <class Base>
class WithHub : public Base {
 protected:
  // A hub object under the hub's key; its own routines do not run. The
  // models' cached references are resolved again.
  OBJ_tdst_GameObject* MakeHub() {
    hub_ = this->Object(Base::OwnInstance(kHubInstance));
    hub_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    LOA_AddAddress(BIG_KeyToPos(IOHUB_C_ObjectKey), hub_);
    WOR_gi_LoadCounter = Base::FreshLoadCounter();
    return hub_;
  }
  // An object registered with the hub under the type at the position, in a
  // bounding box of the half size (radius 0.5 by default).
  OBJ_tdst_GameObject* Registered(i32 type, MATH_tdst_Vector at, float half = 0.5f) {
    OBJ_tdst_GameObject* o = this->Object(nullptr);
    o->ul_StatusFlags &= ~modtest::kActiveInWorld;
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    o->pst_BV->st_Min = MATH_tdst_Vector{-half, -half, -half};
    o->pst_BV->st_Max = MATH_tdst_Vector{half, half, half};
    IO_ListenerHub_RegisterObject(hub_, type, o);
    return o;
  }
  // A lever of the type at the position facing along the sight (its rest
  // sight), registered with the hub as a lever; its own routines do not run.
  OBJ_tdst_GameObject* MakeLever(MATH_tdst_Vector at, MATH_tdst_Vector sight, i32 leverType = 0) {
    OBJ_tdst_GameObject* o = this->Object(Base::OwnInstance(kLeverInstance));
    o->ul_StatusFlags &= ~modtest::kActiveInWorld;
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJOrientBySight_C(o, &sight, &up);
    MOD_SetInt(LeverVars(o), IOLEVER_C_LeverType, leverType);
    // As its set-up does: the rest sight that its angle turns.
    MOD_SetVector(LeverVars(o), IOLEVER_C_BaseSight, &sight);
    if (hub_) IO_ListenerHub_RegisterObject(hub_, IOLEVER_C_HubType, o);
    return o;
  }
  // A breakable obstacle of the breakable's own model at the position, in a
  // bounding box of the half size, set up by its own initialisation (which
  // registers it with the hub). The fixture's bigfile needs
  // WriteBreakableModel.
  OBJ_tdst_GameObject* MakeBreakable(MATH_tdst_Vector at, float half = 0.5f) {
    OBJ_tdst_GameObject* o = this->Object(Base::OwnInstance(kBreakableInstance));  // hears messages
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    o->pst_BV->st_Min = MATH_tdst_Vector{-half, -half, -half};
    o->pst_BV->st_Max = MATH_tdst_Vector{half, half, half};
    MOD_ProcFrame frame(o);
    IO_Breakable_Init();
    return o;
  }
  // An object of a level model at the position, its own routines not
  // running; with a hub, registered with it under the type (0: not).
  OBJ_tdst_GameObject* LevelObject(u32 instance, MATH_tdst_Vector at, i32 type = 0, float half = 0.5f) {
    OBJ_tdst_GameObject* o = this->Object(Base::OwnInstance(instance));
    o->ul_StatusFlags &= ~modtest::kActiveInWorld;
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    o->pst_BV->st_Min = MATH_tdst_Vector{-half, -half, -half};
    o->pst_BV->st_Max = MATH_tdst_Vector{half, half, half};
    if (hub_ && type) IO_ListenerHub_RegisterObject(hub_, type, o);
    return o;
  }
  // The variables of an object of a level model (WriteLevelModels).
  static u8* VarsOfObject(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  // A power source of the kind holding the amount, registered as type 12.
  OBJ_tdst_GameObject* MakeSource(MATH_tdst_Vector at, i32 kind, float amount) {
    OBJ_tdst_GameObject* o = LevelObject(kSourceInstance, at, IOPOWER_C_HubType);
    MOD_SetInt(VarsOfObject(o), IOPOWER_C_Kind, kind);
    MOD_SetFloat(VarsOfObject(o), IOPOWER_C_Amount, amount);
    return o;
  }
  static bool IsBroken(OBJ_tdst_GameObject* breakable) {
    i32 out = -1;
    IO_Breakable_fn_IsBroken(breakable, &out);
    return out == 1;
  }
  i32 HubType(OBJ_tdst_GameObject* o) {
    i32 out = -1;
    IO_ListenerHub_GetObjectType(hub_, &out, o);
    return out;
  }
  static u8* LeverVars(OBJ_tdst_GameObject* lever) {
    return IO_RotatingLever_Vars(lever->pst_Behaviour->pst_AIInstance.get());
  }
  static void SetLeverFlags(OBJ_tdst_GameObject* lever, i32 flags) {
    MOD_SetInt(LeverVars(lever), IOLEVER_C_Flags, flags);
  }

  OBJ_tdst_GameObject* hub_ = nullptr;
};

}  // namespace herohub
