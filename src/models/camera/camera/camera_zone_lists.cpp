// The camera's candidate zones and zone history, and the sound listener's
// release when the camera goes.
#include <initializer_list>

#include "ai/library/ai_snd.h"
#include "models/camera/camera/camera.h"

// Takes zones out of the camera's references, its fixed table of candidates and its history, and
// releases the sound listener. A candidate's slot is cleared in place, so that table may hold
// gaps, while the history is closed up and keeps its order. A missing camera instance makes both
// removals do nothing.
void CAM_Main_RemoveObject(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* object, i32 clearReferences) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* o = MOD_Object(plat::PtrToWord(object));
  if (clearReferences) {
    for (MOD_tdst_ObjRef* ref : {&v->mo_CurrentZone, &v->mo_PreviousZone, &v->mo_LeftZone})
      if (ref->Get() == o) ref->ul_Word = 0;
  }
  for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) {
    if (v->mo_ActiveZones[i].Get() == o) {
      v->mo_ActiveZones[i].ul_Word = 0;
      break;
    }
  }
}

void CAM_Main_RemoveFromZoneHistory(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  OBJ_tdst_GameObject* z = MOD_Object(plat::PtrToWord(zone));
  if (!v || !z) return;
  for (i32 i = 0; i < CAM_C_NbZoneHistory; ++i) {
    if (v->mo_ZoneHistory[i].Get() != z) continue;
    // Later entries move down one and the last slot is emptied: with four slots, A B C 0 without B
    // becomes A C 0 0.
    for (i32 k = i; k + 1 < CAM_C_NbZoneHistory; ++k) v->mo_ZoneHistory[k] = v->mo_ZoneHistory[k + 1];
    v->mo_ZoneHistory[CAM_C_NbZoneHistory - 1].ul_Word = 0;
    return;
  }
}

int CAM_Main_DetachListener() {
  AI_EvalFunc_SNDListenerSetObject_C(nullptr);
  AI_EvalFunc_SNDListenerSetOrientation_C(nullptr);
  return MOD_C_Done;
}
