// Procedures of other models not built yet: each reports its call and gives
// the neutral answer (or the pending hook's).
#include "models/model_services.h"
#include "models/models.h"
#include "platform/p32.h"

namespace {
// A double holds any 32-bit word exactly, so the object's word survives in the argument list.
double W(const void* p) { return static_cast<double>(plat::PtrToWord(p)); }
}  // namespace

// Reports the point by its coordinates, so it is read here and must not be null.
void Actor_Manager_fn_Repulse_At(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                 const MATH_tdst_Vector* point, float radius, float a, float b, float c, float d) {
  MOD_PendingCall("Actor_Manager_fn_Repulse_At",
                  {W(manager), W(actor), point->x, point->y, point->z, radius, a, b, c, d});
}
void Global_OpenInterfaceMenu(OBJ_tdst_GameObject* global) {
  MOD_PendingCall("Global_OpenInterfaceMenu", {W(global)});
}
// The integer is converted explicitly because a braced list does not allow a variable integer to
// narrow to double.
void SwingPole_SetMode(OBJ_tdst_GameObject* carrier, i32 mode) {
  MOD_PendingCall("SwingPole_SetMode", {W(carrier), double(mode)});
}
// The result of the pending call becomes the answer, so out is written on every call and must not
// be null.
void ActorModels_DoInteraction(OBJ_tdst_GameObject* manager, i32* out, OBJ_tdst_GameObject* actor) {
  *out = MOD_PendingCall("ActorModels_DoInteraction", {W(manager), W(actor)});
}
void ActorModels_HeroInteraction(OBJ_tdst_GameObject* manager, i32* out, OBJ_tdst_GameObject* hero,
                                 OBJ_tdst_GameObject* target, i32 kind) {
  *out = MOD_PendingCall("ActorModels_HeroInteraction", {W(manager), W(hero), W(target), double(kind)});
}
void CAM_Manager_SetEventFlag(OBJ_tdst_GameObject* manager, i32 request) {
  MOD_PendingCall("CAM_Manager_SetEventFlag", {W(manager), double(request)});
}
// The floats need no cast: widening to double loses nothing and is allowed in a braced list.
void TimedQueue_AddEntry(OBJ_tdst_GameObject* queue, i32 mode, float duration, float value1, float value2) {
  MOD_PendingCall("TimedQueue_AddEntry", {W(queue), double(mode), duration, value1, value2});
}
