/*
 * Has the hero comment when a sector is switched on for the first time. Init stores the hero and
 * registers the object with the sector manager; each sector message is turned into an index,
 * passed to OnSector for a possible remark, and then recorded in the on and seen arrays. Two
 * things decide whether a line is spoken: the object's own seen flag and a game-state counter that
 * only sector 0 raises here.
 */
#include "models/level/io_sector_remarks/io_sector_remarks.h"

#include <array>
#include <string>

#include "ai/interp/ai.h"
#include "ai/library/ai_control.h"
#include "models/managers/global/global.h"
#include "models/managers/sector_manager/sector_manager.h"

namespace {

constexpr i32 kSectorOn = 350, kSectorOff = 351;

using K = MOD_VarKind;
// Each array takes 4 bytes ahead of its elements plus 7 ints, 32 bytes in all, which puts the
// second array at 32 and the hero at 64.
constexpr std::array<MOD_tdst_VarLayout, 3> kLayout = {{
    {IOSECREM_C_SectorOn, K::Array1, K::Int, {IOSECREM_C_NbSectors, 0, 0}, "ai_SectorOn"},
    {IOSECREM_C_SectorSeen, K::Array1, K::Int, {IOSECREM_C_NbSectors, 0, 0}, "ai_SectorSeen"},
    {IOSECREM_C_Hero, K::Object, K::Object, {}, "mo_Hero"},
}};

struct Refs {
  u32 manager = 0;
};
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.manager = MOD_ResolveObject(SECTORMANAGER_C_ObjectKey);
  }
  return s_refs;
}

// Element i of one of the two arrays.
u32 At(u32 array, i32 i) { return array + 4 + 4 * static_cast<u32>(i); }

// The running function's first string constant, to the diagnostic sink.
void ReportFunctionText(OBJ_tdst_GameObject* object) {
  const AI_tdst_Function* f = AI_gpst_CurrentFunction;
  const char* text = "";
  if (f && f->pc_Data.get()) {
    const char* data = f->pc_Data.get();
    // The scan only proves that a terminator lies within the data; the text reported starts at the
    // first byte. Without a terminator the data is not passed on as a string.
    for (u32 i = 0; i < f->ul_DataSize; ++i)
      if (data[i] == '\0') {
        text = data;
        break;
      }
  }
  AIC_ReportError(text, object);
}

// The hero of the object speaks the line of the remark bank.
void Say(OBJ_tdst_GameObject* object, i32 line, float delay) {
  MOD_ProcFrame frame(object);
  const u8* v = IO_SectorRemarks_Vars(frame.Instance());
  if (!v) return;
  MOD_SayLine(MOD_Object(MOD_GetObjectWord(v, IOSECREM_C_Hero)), IOSECREM_C_Bank, line, 0, delay);
}

// The remarks of sectors 1 to 4: only while the counter is exactly 0.
void RemarkAtZero(OBJ_tdst_GameObject* object, i32 line, float delay) {
  // At -1 these sectors are silent, after the first sector-0 remark (0) they may speak, and from 1
  // on they are silent again.
  if (Global_GameStateInt(IOSECREM_C_GsRemarkCount) == 0) Say(object, line, delay);
}

void Register(OBJ_tdst_GameObject* object, bool on) {
  if (!Global_GameStateInt(IOSECREM_C_GsSectorListeners)) return;
  OBJ_tdst_GameObject* manager = MOD_Object(Resolved().manager);
  if (on)
    Sector_Manager_AddListener(manager, object);
  else
    Sector_Manager_RemoveListener(manager, object);
}

}  // namespace

const MOD_tdst_Model IOSECREM_gst_Model = {"IO_SectorRemarks", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_SectorRemarks_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOSECREM_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_SectorRemarks_fn_OnMessage() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = IO_SectorRemarks_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    const i32 index = msg.i_Value - IOSECREM_C_Base;
    // Lets through values 4000 to 4006, so 4003 gives index 3; this test is what keeps the array
    // writes below in bounds.
    if (msg.i_Id != 2 || msg.i_Value < IOSECREM_C_Base || index >= IOSECREM_C_NbSectors) return;
    if (msg.i_Type == kSectorOn) {
      AIC_ReportError(std::to_string(index).c_str());
      // Comes before the seen flag is set, since OnSector stays silent for a seen sector. The flag
      // is then set whether or not a line was spoken, so a sector first entered while the counter
      // forbids its remark does not get another chance.
      IO_SectorRemarks_OnSector(object, index, 1);
      MOD_SetInt(v, At(IOSECREM_C_SectorOn, index), 1);
      MOD_SetInt(v, At(IOSECREM_C_SectorSeen, index), 1);
    } else if (msg.i_Type == kSectorOff) {
      IO_SectorRemarks_OnSector(object, index, 0);
      MOD_SetInt(v, At(IOSECREM_C_SectorOn, index), 0);
    }
  });
  return MOD_C_Done;
}

// Only unregisters; the on and seen arrays are not written to any record here.
int IO_SectorRemarks_fn_Exit() {
  Register(AI_gpst_CurrentGameObject, false);
  return MOD_C_Done;
}

int IO_SectorRemarks_fn_Init() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  ReportFunctionText(object);
  if (u8* v = IO_SectorRemarks_Vars(AI_gpst_CurrentInstance))
    MOD_SetObjectWord(v, IOSECREM_C_Hero, plat::PtrToWord(AI_EvalFunc_AIGetActorSlot_C(0)));
  Register(object, true);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_SectorRemarks_OnSector(OBJ_tdst_GameObject* object, i32 index, i32 on) {
  if (!on) return;
  // Starts as seen because IsSeen leaves it untouched when the object has no variables; the result
  // is then silence.
  i32 seen = 1;
  IO_SectorRemarks_IsSeen(object, &seen, index);
  if (seen) return;
  // Sector 6 has flags like the others but no case, so it passes without a remark.
  switch (index) {
    case 0: IO_SectorRemarks_Remark0(object); break;
    case 1: IO_SectorRemarks_Remark1(object); break;
    case 2: IO_SectorRemarks_Remark2(object); break;
    case 3: IO_SectorRemarks_Remark3(object); break;
    case 4: IO_SectorRemarks_Remark4(object); break;
    case 5: AIC_ReportError("", object); break;
    default: break;
  }
}

void IO_SectorRemarks_IsSeen(OBJ_tdst_GameObject* object, i32* out, i32 index) {
  MOD_ProcFrame frame(object);
  const u8* v = IO_SectorRemarks_Vars(frame.Instance());
  if (!v) return;
  *out = index >= 0 && index < IOSECREM_C_NbSectors ? MOD_GetInt(v, At(IOSECREM_C_SectorSeen, index)) : 0;
}

// The first sector-0 remark anywhere speaks line 0, the second line 6; each
// one raises the shared counter, which silences sectors 1 to 4.
void IO_SectorRemarks_Remark0(OBJ_tdst_GameObject* object) {
  const i32 c = Global_GameStateInt(IOSECREM_C_GsRemarkCount);
  Global_SetGameStateInt(IOSECREM_C_GsRemarkCount, c + 1);
  if (c == -1)
    Say(object, 0, 0.7f);
  else if (c == 0)
    Say(object, 6, 3.0f);
}
void IO_SectorRemarks_Remark1(OBJ_tdst_GameObject* object) { RemarkAtZero(object, 1, 0.1f); }
void IO_SectorRemarks_Remark2(OBJ_tdst_GameObject* object) { RemarkAtZero(object, 8, 0.1f); }
void IO_SectorRemarks_Remark3(OBJ_tdst_GameObject* object) { RemarkAtZero(object, 2, 0.1f); }
void IO_SectorRemarks_Remark4(OBJ_tdst_GameObject* object) { RemarkAtZero(object, 3, 1.0f); }
