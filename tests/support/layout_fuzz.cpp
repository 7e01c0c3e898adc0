/*
 * Runs the combat layout's procedures, the order builder and the room making on variables read
 * from fuzz input. RunLayoutVars hands RunLayout to the shared variables harness as a native
 * routine, with PlaceActors and RemoveActors to fill and restore the two global actor slots around
 * it. RunLayout takes its owner and variables from the current AI object and instance, and counts
 * the frames on which it found variables.
 */
#include "support/layout_fuzz.h"

#include <initializer_list>

#include "ai/interp/ai.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/runtime/models.h"
#include "support/models_fuzz.h"

namespace layoutfuzz {

namespace {

constexpr u32 kActiveInWorld = 0x40000u;

i32 g_boundRuns = 0;

int RunLayout() {
  OBJ_tdst_GameObject* owner = AI_gpst_CurrentGameObject;
  // Null when the variables are not bound; the frame then ends uncounted.
  u8* base = MOD_VarsOf<u8>(MATRIXLAYOUT_gst_Model, AI_gpst_CurrentInstance);
  if (!base) return MOD_C_Done;
  ++g_boundRuns;
  OBJ_tdst_GameObject* main = OBJ_gpst_MainActor;
  OBJ_tdst_GameObject* special = OBJ_gpst_SpecialActor;
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 5;
  i32 answer = 0;
  MATH_tdst_Vector shown{0, 0, 0};
  for (i32 t = -1; t <= 2; ++t) {
    MatrixLayout_UpdateTargetCell(owner, t);
    MatrixLayout_SendToSlotActors(owner, t, &m);
    MatrixLayout_ShowSlots(owner, t, 0, &shown);
    // Runs from one below the first slot to one past the last, so both bounds checks are reached.
    // The last argument alternates with the slot's parity; slot -1 passes 1.
    for (i32 s = -1; s <= MATRIXLAYOUT_C_NbSlots; ++s) MatrixLayout_GetSlotPosition(owner, t, 0, s, 0xff0000ffu, s & 1);
  }
  // The null entry puts the queries through their case without an actor.
  for (OBJ_tdst_GameObject* who : {main, special, static_cast<OBJ_tdst_GameObject*>(nullptr)}) {
    MatrixLayout_GetTargetIndex(owner, who, &answer);
    MatrixLayout_CountActorsNearTarget(owner, who, &answer);
    MatrixLayout_CountFreeSlotsForActor(owner, who, main, &answer);
    MatrixLayout_CountSlotUse(owner, main, who);
  }
  MatrixLayout_NotifyActors(owner, 3, 1, 0x40);
  MatrixLayout_SetActorCellsBlocked(owner, 1, 1);
  // This distance comes from the input, so the first room making gets whatever float the file
  // holds, while the second uses a fixed 3.0.
  const float radius = MOD_GetFloat(MOD_Element2D(AI_C_TypeRow_Float, base + MATRIXLAYOUT_C_SlotDistance, 0, 0), 0);
  const MATH_tdst_Vector p{0.5f, 0.0f, 0.0f};
  ActorModels_MakeRoom(owner, special, &p, radius, nullptr);
  ActorModels_MakeRoom(owner, main, &p, 3.0f, nullptr);
  for (i32 kind : {1, 2, 3, 5, 7}) {
    // The one message is reused: each kind is built into it and given to the main actor before the
    // next.
    ActorModels_BuildOrder(owner, main, special, 4, kind, 0, &m);
    ActorModels_GiveOrder(owner, main, &m);
  }
  MatrixLayout_RemoveActor(owner, main);
  // The actors' boxes emptied for the next frame.
  for (OBJ_tdst_GameObject* o : {main, special})
    while (AI_EvalFunc_MSGGetNumber_C(o) != 0 && AI_EvalFunc_MSGGetNext_C(o)) {
    }
  return MOD_C_Done;
}

OBJ_tdst_GameObject* Actor(float x) {
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject |
                                                 OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Msg);
  o->ul_StatusFlags |= kActiveInWorld | OBJ_C_StatusFlag_Active;
  OBJ_pst_GetAbsoluteMatrix(o)->T = MATH_tdst_Vector{x, 0.5f, 0.0f};
  return o;
}

OBJ_tdst_GameObject* g_savedMain = nullptr;
OBJ_tdst_GameObject* g_savedSpecial = nullptr;

// The actor slots hold live objects while the procedures run.
void PlaceActors() {
  g_savedMain = OBJ_gpst_MainActor;
  g_savedSpecial = OBJ_gpst_SpecialActor;
  OBJ_gpst_MainActor = Actor(1.0f);
  OBJ_gpst_SpecialActor = Actor(-1.0f);
}

// The slots hold the pointers to the made actors, so these are removed before the saved ones go
// back.
void RemoveActors() {
  OBJ_GameObject_Remove(OBJ_gpst_MainActor, 0);
  OBJ_GameObject_Remove(OBJ_gpst_SpecialActor, 0);
  OBJ_gpst_MainActor = g_savedMain;
  OBJ_gpst_SpecialActor = g_savedSpecial;
}

}  // namespace

i32 RunLayoutVars(const u8* data, size_t size) {
  // Reset here so that the result covers this input alone; 0 means the routine never saw bound
  // variables.
  g_boundRuns = 0;
  modfuzz::RunVarsFile(data, size, MOD_Native<RunLayout>, "the layout's procedures", PlaceActors, RemoveActors);
  return g_boundRuns;
}

}  // namespace layoutfuzz
