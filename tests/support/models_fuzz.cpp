#include "support/models_fuzz.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ai/ai_layout.h"
#include "ai/interp/ai.h"
#include "ai/interp/ai_load.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "bigfile/big_writer.h"
#include "engine/obj/obj.h"
#include "base/clock/engine_clock.h"
#include "collision/col/col_pass.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "support/fuzz_stop.h"

namespace modfuzz {

namespace {

using fuzzstop::StopCatcher;
using fuzzstop::Stopped;

constexpr u32 kInstance = 0x100, kModel = 0x101, kVars = 0x102, kRoutine = 0x103;

i32 RowOf(MOD_VarKind kind) {
  switch (kind) {
    case MOD_VarKind::Float: return AI_C_TypeRow_Float;
    case MOD_VarKind::Vector: return AI_C_TypeRow_Vector;
    default: return AI_C_TypeRow_Int;
  }
}

// A variable's word: its last element for an array.
u8* LastElement(u8* base, const MOD_tdst_VarLayout& row) {
  u8* at = base + row.ul_Position;
  if (row.e_Kind == MOD_VarKind::Array1)
    return MOD_Element1D(RowOf(row.e_Element), at, static_cast<i32>(row.aul_Dims[0]) - 1);
  if (row.e_Kind == MOD_VarKind::Array2)
    return MOD_Element2D(RowOf(row.e_Element), at, static_cast<i32>(row.aul_Dims[1]) - 1,
                         static_cast<i32>(row.aul_Dims[0]) - 1);
  return at;
}

// The object words of the layout back to their loaded values (the touch
// below raises every word by one).
void UndoObjectTouch(Tarvek_tdst_Vars* v) {
  u8* base = reinterpret_cast<u8*>(v);
  for (i32 i = 0; i < TARVEK_gi_NbVarLayout; ++i) {
    const MOD_tdst_VarLayout& row = TARVEK_gast_VarLayout[i];
    const bool object = row.e_Kind == MOD_VarKind::Object ||
                        ((row.e_Kind == MOD_VarKind::Array1 || row.e_Kind == MOD_VarKind::Array2) &&
                         row.e_Element == MOD_VarKind::Object);
    if (!object) continue;
    u8* at = LastElement(base, row);
    MOD_SetInt(at, 0, MOD_GetInt(at, 0) - 1);
  }
}

// The hero's leaf procedures that take indices, kinds and positions from
// the variables.
void RunLeafProcedures(OBJ_tdst_GameObject* o, Tarvek_tdst_Vars* v) {
  Tarvek_SetupZde(o, v->i_ZdeMode);
  Tarvek_fn_UpdateZdeCentreBlend(o);
  Tarvek_fn_StartBhv_OrientToObject(o, 1, v->b_OrientHoldStill);
  Tarvek_fn_SlideToTarget(o, v->f_TurnRate);
  Tarvek_fn_SetupHangType(o, v->i_EdgeKind);
  Tarvek_fn_SetupClimbType(o, v->i_ClimbType);
  float angle = 0.0f;
  Tarvek_fn_fGetStickAngle(o, v->i_PadIndex & 1, &angle);
  i32 answer = 0;
  Tarvek_fn_bWasButtonPressedWithin(o, v->i_PadIndex, v->i_LastCommand, v->f_LastCommandTime, &answer);
  Tarvek_GetActionRatingByAction(o, &answer);
  // Idle rows and steps, face rows, fade levels and set-up channels.
  Tarvek_fn_UpdateIdleSequence(o);
  Tarvek_fn_SetExpression(o, v->i_Expression, 1, v->f_ExpressionHold);
  Tarvek_fn_PlayReaction(o, v->i_Reaction, v->f_ReactionDuration);
  Tarvek_fn_bHasStrongBodyMark(o, &answer);
  Tarvek_fn_UpdateOverlay(o);
  Tarvek_fn_StepFadeLevel(o);
  Tarvek_CopyVisualSetup(o, nullptr, -1);
  Tarvek_FindEdgeBelow(o, &answer);
  Tarvek_FindNextEdgeAtEnd(o, 0, v->i_EdgeKind, &answer);
  // Weapon slots and kinds, placement blends, the strike, health and powers:
  // these follow object variables, so the objects are taken as the loader
  // resolved them (live objects or none), not as moved by one.
  UndoObjectTouch(v);
  Tarvek_fn_SetWeaponActivation(o, v->i_WeaponsInHand, v->b_SwordDrawn);
  Tarvek_fn_SetWeaponModifierActivation(o, v->i_WeaponsInHand, 1);
  Tarvek_fn_SnapSword(o, v->b_SwordDrawn, v->i_WeaponsInHand);
  Tarvek_fn_EquipWeapon(o, v->o_MainWeapon.Get(), v->i_WeaponIndex);
  Tarvek_fn_AddSecondWeaponTrail(o, &answer);
  Tarvek_fn_StartFootPlacementBlend(o, v->i_FootPlacementMode + 1, v->f_FootBlendRate, v->f_FootModeDelay);
  Tarvek_fn_UpdateFootPlacement(o);
  Tarvek_fn_StartHandPlacementBlend(o, v->i_HandPlacementMode + 1, v->f_HandBlendRate);
  Tarvek_fn_UpdateHandPlacement(o);
  Tarvek_BufferAttackButton(o);
  Tarvek_StrikeTarget(o, &answer);
  Tarvek_fn_CollectPowerUnit(o);
  Tarvek_fn_bApplyCodeEffect(o, v->i_CodeEffect3Flag, &answer);
  Tarvek_fn_bTakeHealthFromObject(o, &answer);
  Tarvek_fn_RegenerateHealth(o);
  Tarvek_ResetTimeEffects(o, 1);
}

// Every variable of the layout read and written in place, arrays at their
// last element through the library's addressing.
i32 g_boundRuns = 0;

// The hero's own track functions on the variables as loaded (before they
// are touched): start, control, movement and bookkeeping. What they change
// outside the instance is put back.
void RunHeroTracks() {
  AI_tdst_Instance* instance = AI_gpst_CurrentInstance;
  AI_tdst_Function* tracks[AI_C_NbTracks];
  for (i32 t = 0; t < AI_C_NbTracks; ++t) tracks[t] = instance->apst_Tracks[t].get();
  OBJ_tdst_GameObject* mainActor = OBJ_gpst_MainActor;
  const float slope = COL_gst_PassContext.f_SlopeLimit;
  const float factor = TIM_gf_TimeFactor;
  // Each routine resolves its references as on the first run after a load.
  AI_tdst_Function* current = AI_gpst_CurrentFunction;
  AI_gpst_CurrentFunction = nullptr;
  for (int (*routine)() : {Tarvek_Init, Tarvek_InitTracks, Tarvek_Control, Tarvek_Movement, Tarvek_FrameUpdate,
                           Tarvek_UpdateBodyEffects, Tarvek_PlaceHandObjects, Tarvek_ReapplySetup,
                           Tarvek_JumpTakeOff, Tarvek_CircleAroundPivot, Tarvek_InAir, Tarvek_Airborne,
                           Tarvek_PushRotatingObject, Tarvek_DebugFly, Tarvek_DebugDisplay, Tarvek_ProbeSideLanding,
                           Tarvek_PowerStrike, Tarvek_LandOnHold, Tarvek_WalkToArrived})
    routine();
  AI_gpst_CurrentFunction = current;
  for (i32 t = 0; t < AI_C_NbTracks; ++t) instance->apst_Tracks[t] = tracks[t];
  OBJ_gpst_MainActor = mainActor;
  COL_gst_PassContext.f_SlopeLimit = slope;
  TIM_gf_TimeFactor = factor;
}

int TouchEverything() {
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (g_boundRuns == 0) RunHeroTracks();
  ++g_boundRuns;
  u8* base = reinterpret_cast<u8*>(v);
  for (i32 i = 0; i < TARVEK_gi_NbVarLayout; ++i) {
    u8* at = LastElement(base, TARVEK_gast_VarLayout[i]);
    MOD_SetInt(at, 0, MOD_GetInt(at, 0) + 1);
  }
  v->i_Behaviour = MOD_FloatToInt(v->f_StickRatio);
  (void)v->o_InteractionObject.Get();
  RunLeafProcedures(AI_gpst_CurrentGameObject, v);
  return MOD_C_Done;
}

// An object with the loaded instance runs its one routine on track 0 for a
// few frames of the AI pass, under a time bound; before and after run around
// the frames.
void RunLoaded(const char* what, void (*before)(), void (*after)()) {
  AI_tdst_Instance* instance = AI_LoadUniverseInstance(kInstance);
  if (!instance) return;
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject |
                                                 OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_AI);
  o->pst_Behaviour->pst_AIInstance = instance;
  // The routine runs on track 0 whatever tracks the file names.
  AI_tdst_Model* model = instance->pst_Model.get();
  if (model && model->ul_NbFunctions > 0 && model->ppst_Functions[0]) {
    instance->apst_Tracks[0] = model->ppst_Functions[0].get();
    instance->al_NodeSlots[0] = -1;
  }
  if (before) before();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (int frame = 0; frame < 3; ++frame) {
    AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = o;
    AI_RunInstance(instance);
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "models fuzz: %s ran past its time bound\n", what);
      std::abort();
    }
  }
  AI_ResetContext();
  if (after) after();
  o->pst_Behaviour->pst_AIInstance = nullptr;
  OBJ_GameObject_Remove(o, 0);
  AI_FreeInstance(instance, 0);
}

}  // namespace

void RunVarsFile(const u8* data, size_t size, AI_tdpfnNative routine, const char* what, void (*before)(),
                 void (*after)()) {
  if (size < 1) return;
  static bool s_maps = false;
  if (!s_maps) {
    AI_BuildIdMaps();
    s_maps = true;
  }
  const AI_tdst_CompiledLink links[] = {{kRoutine, routine}, {0xFFFFFFFFu, nullptr}};
  const bool big = data[0] & 1;
  aitool::Form form{false, big};
  aitool::Function f;
  f.nodes.push_back({0, 0, 0, AI_C_Category_End});
  bigtool::BigFileBuilder b;
  b.AddFile(kVars, bigtool::Bytes(data + 1, data + size));
  b.AddFile(kRoutine, aitool::FunctionFile(f, form));
  b.AddFile(kModel, aitool::ModelFile({{kVars, ".ova"}, {kRoutine, ".ofc"}}, form));
  b.AddFile(kInstance, aitool::InstanceFile(kModel, 0, form));
  const std::string path = "/tmp/tarvek_modfuzz_" + std::to_string(::getpid()) + ".bf";
  if (!b.WriteTo(path)) return;
  StopCatcher catcher;
  const u8 dynamic = LOA_gb_DynamicLoading;
  LOA_gb_DynamicLoading = 1;
  AI_SetCompiledLinks(links, 2);
  MOD_ForgetBindings();
  LOA_InitTables();
  try {
    BIG_Open(path.c_str());
    // A load, as a world load does, raises the counter: references the
    // routines cached from earlier worlds are resolved again.
    ++WOR_gi_LoadCounter;
    LOA_gb_BigEndianData = big;
    RunLoaded(what, before, after);
  } catch (const Stopped&) {
    AI_ResetContext();
  }
  LOA_gb_BigEndianData = 0;
  LOA_InitTables();
  BIG_Close();
  AI_SetCompiledLinks(nullptr, 0);
  MOD_ForgetBindings();
  LOA_gb_DynamicLoading = dynamic;
  std::remove(path.c_str());
}

i32 RunHeroVars(const u8* data, size_t size) {
  g_boundRuns = 0;
  RunVarsFile(data, size, MOD_Native<TouchEverything>, "the hero's routine", nullptr, nullptr);
  return g_boundRuns;
}

}  // namespace modfuzz
