// Least form until profiles land.
#include "frontend/profile/profile.h"

#include "platform/pending_trace.h"

// With empty bodies, these three calls leave files and settings untouched.
void PCHD_LoadDefaultProfile() {}
void PCHD_LoadSafeProfile() {}
void PCHD_SaveDefaultProfile() {}

// Hands its arguments to the trace call and touches neither data nor any file; data is passed as a
// pointer value for %p.
i32 PCHD_SaveGame(i32 slot, u32 headerValue, const u8* data, u32 size) {
  return static_cast<i32>(PLAT_PendingCall(0, "PCHD_SaveGame %d %u %p %u", slot, headerValue,
                                           static_cast<const void*>(data), size));
}
i32 PCHD_LoadGame(i32 slot, u8* buffer, u32 size) {
  return static_cast<i32>(PLAT_PendingCall(0, "PCHD_LoadGame %d %p %u", slot, static_cast<void*>(buffer), size));
}
void PCHD_SetLastResult(i32 index, i32 ok) { PLAT_PendingCall(0, "PCHD_SetLastResult %d %d", index, ok); }
i32 PCHD_GetLastResult(i32 index) {
  static const i32 initial[6] = {0, 1, 1, 0, 1, 1};
  // Indexes 0 to 5 pick from the table, so index 1 gives 1; the range check gives any other index
  // 0 instead of reading outside it.
  const i32 neutral = index >= 0 && index < 6 ? initial[index] : 0;
  return static_cast<i32>(PLAT_PendingCall(neutral, "PCHD_GetLastResult %d", index));
}
void PCHD_SetSaveInfo(i32 progress) { PLAT_PendingCall(0, "PCHD_SetSaveInfo %d", progress); }
