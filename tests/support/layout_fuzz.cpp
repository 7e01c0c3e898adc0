#include "support/layout_fuzz.h"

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
#include "models/actor_list/actor_list.h"
#include "models/models.h"
#include "support/fuzz_stop.h"

namespace layoutfuzz {

namespace {

using fuzzstop::StopCatcher;
using fuzzstop::Stopped;

constexpr u32 kInstance = 0x110, kModel = 0x111, kVars = 0x112, kRoutine = 0x113;
constexpr u32 kActiveInWorld = 0x40000u;

i32 g_boundRuns = 0;

int RunLayout() {
  OBJ_tdst_GameObject* owner = AI_gpst_CurrentGameObject;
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
  }
  for (OBJ_tdst_GameObject* who : {main, special, static_cast<OBJ_tdst_GameObject*>(nullptr)}) {
    MatrixLayout_GetTargetIndex(owner, who, &answer);
    MatrixLayout_CountActorsNearTarget(owner, who, &answer);
    MatrixLayout_CountFreeSlotsForActor(owner, who, main, &answer);
    MatrixLayout_CountSlotUse(owner, main, who);
  }
  MatrixLayout_NotifyActors(owner, 3, 1, 0x40);
  MatrixLayout_SetActorCellsBlocked(owner, 1, 1);
  const float radius = MOD_GetFloat(MOD_Element2D(AI_C_TypeRow_Float, base + MATRIXLAYOUT_C_SlotDistance, 0, 0), 0);
  const MATH_tdst_Vector p{0.5f, 0.0f, 0.0f};
  ActorModels_MakeRoom(owner, special, &p, radius, nullptr);
  ActorModels_MakeRoom(owner, main, &p, 3.0f, nullptr);
  for (i32 kind : {1, 2, 3, 5, 7}) {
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

void RunLoaded() {
  AI_tdst_Instance* instance = AI_LoadUniverseInstance(kInstance);
  if (!instance) return;
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject |
                                                 OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_AI);
  o->pst_Behaviour->pst_AIInstance = instance;
  AI_tdst_Model* model = instance->pst_Model.get();
  if (model && model->ul_NbFunctions > 0 && model->ppst_Functions[0]) {
    instance->apst_Tracks[0] = model->ppst_Functions[0].get();
    instance->al_NodeSlots[0] = -1;
  }
  OBJ_tdst_GameObject* savedMain = OBJ_gpst_MainActor;
  OBJ_tdst_GameObject* savedSpecial = OBJ_gpst_SpecialActor;
  OBJ_gpst_MainActor = Actor(1.0f);
  OBJ_gpst_SpecialActor = Actor(-1.0f);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (int frame = 0; frame < 3; ++frame) {
    AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = o;
    AI_RunInstance(instance);
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "layout fuzz: the layout's procedures ran past their time bound\n");
      std::abort();
    }
  }
  AI_ResetContext();
  OBJ_GameObject_Remove(OBJ_gpst_MainActor, 0);
  OBJ_GameObject_Remove(OBJ_gpst_SpecialActor, 0);
  OBJ_gpst_MainActor = savedMain;
  OBJ_gpst_SpecialActor = savedSpecial;
  o->pst_Behaviour->pst_AIInstance = nullptr;
  OBJ_GameObject_Remove(o, 0);
  AI_FreeInstance(instance, 0);
}

}  // namespace

i32 RunLayoutVars(const u8* data, size_t size) {
  g_boundRuns = 0;
  if (size < 1) return 0;
  static bool s_maps = false;
  if (!s_maps) {
    AI_BuildIdMaps();
    s_maps = true;
  }
  static const AI_tdst_CompiledLink links[] = {{kRoutine, MOD_Native<RunLayout>}, {0xFFFFFFFFu, nullptr}};
  const bool big = data[0] & 1;
  aitool::Form form{false, big};
  aitool::Function f;
  f.nodes.push_back({0, 0, 0, AI_C_Category_End});
  bigtool::BigFileBuilder b;
  b.AddFile(kVars, bigtool::Bytes(data + 1, data + size));
  b.AddFile(kRoutine, aitool::FunctionFile(f, form));
  b.AddFile(kModel, aitool::ModelFile({{kVars, ".ova"}, {kRoutine, ".ofc"}}, form));
  b.AddFile(kInstance, aitool::InstanceFile(kModel, 0, form));
  const std::string path = "/tmp/tarvek_layoutfuzz_" + std::to_string(::getpid()) + ".bf";
  if (!b.WriteTo(path)) return 0;
  StopCatcher catcher;
  const u8 dynamic = LOA_gb_DynamicLoading;
  LOA_gb_DynamicLoading = 1;
  AI_SetCompiledLinks(links, 2);
  MOD_ForgetBindings();
  LOA_InitTables();
  try {
    BIG_Open(path.c_str());
    LOA_gb_BigEndianData = big;
    RunLoaded();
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
  return g_boundRuns;
}

}  // namespace layoutfuzz
