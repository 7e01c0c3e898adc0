// The camera manager's zone array: zones add and remove themselves.
#include "models/camera/camera/camera.h"
#include "models/camera/camera_manager/camera_manager.h"
#include "models/camera/camera_zone/camera_zone.h"

namespace {

// Keeps the manager's registered zones packed at the front of a fixed array: slots 0 to count - 1
// are used, and the count is also the next free slot. Adding appends there after a search for
// duplicates. Removing fills the gap with the last entry, so the order of registration is not
// kept.
constexpr i32 kAlternativeZone = 2;

// The index of the zone among the first count entries, -1 when absent.
i32 FindZone(CAM_Manager_tdst_Vars* v, i32 count, OBJ_tdst_GameObject* zone) {
  for (i32 i = 0; i < count; ++i)
    if (v->mo_Zones[i].Get() == zone) return i;
  return -1;
}

}  // namespace

void CAM_Manager_AddZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone) {
  i32 usedAs = 0;
  CAM_Zone_GetUsedAs(zone, &usedAs);
  if (usedAs == kAlternativeZone) return;
  MOD_ProcFrame frame(manager);
  CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(frame.Instance());
  OBJ_tdst_GameObject* z = MOD_Object(plat::PtrToWord(zone));
  if (!v) return;
  const i32 count = CAM_Manager_ZoneCount(v);
  if (FindZone(v, count, z) >= 0) return;
  // The last zone accepted finds a count of 299, goes to slot 299 and makes the count 300; the
  // next one is reported and dropped.
  if (count >= CAM_C_MaxZones) {
    CAM_Report(
        "Zone array is full. Resize the array for more zones, and set the mi_ZoneUsedAs to 'Alternative' for zones "
        "used as alternative cams");
    return;
  }
  v->mo_Zones[count].Set(zone);
  v->mi_ZoneCount = count + 1;
}

void CAM_Manager_RemoveZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone) {
  MOD_ProcFrame frame(manager);
  CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* z = MOD_Object(plat::PtrToWord(zone));
  // Done before the array is searched, so a zone that was never registered is forgotten as return
  // zone too.
  if (v->mo_ReturnZone.Get() == z) v->mo_ReturnZone.ul_Word = 0;
  const i32 count = CAM_Manager_ZoneCount(v);
  if (count == 0) return;
  const i32 i = FindZone(v, count, z);
  if (i < 0) return;
  OBJ_tdst_GameObject* camera = v->mo_Camera.Get();
  CAM_Main_RemoveObject(camera, zone, 1);
  CAM_Main_RemoveFromZoneHistory(camera, zone);
  const i32 last = count - 1;
  // With 5 zones, removing index 1 moves entry 4 to slot 1 and clears slot 4; removing index 4
  // only clears it.
  if (i < last) {
    v->mo_Zones[i] = v->mo_Zones[last];
    v->mo_Zones[last].ul_Word = 0;
  } else {
    v->mo_Zones[i].ul_Word = 0;
  }
  v->mi_ZoneCount = last;
}
