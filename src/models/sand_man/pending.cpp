// Procedures of the soldier not built yet: no effect and the neutral answer
// (no hurt taken, no weapon, not frozen, no stored order, not waiting); each
// reports its call (objects as words) to the pending-call listener, which
// may answer in place of the neutral value.
#include "ai/library/ai_msg.h"
#include "models/sand_man/sand_man.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

namespace {

// Objects are reported as 32-bit words so that they fit the %u fields, and so that a word answered
// by the listener can be turned back into an object.
u32 W(OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
// For procedures whose only argument is the soldier. The answer is dropped, so a listener can
// observe these calls but not change their outcome.
void Call(const char* name, OBJ_tdst_GameObject* soldier) { PLAT_PendingCall(0, "%s %u", name, W(soldier)); }
i32 Ask(double neutral, const char* name, OBJ_tdst_GameObject* soldier) {
  return static_cast<i32>(PLAT_PendingCall(neutral, "%s %u", name, W(soldier)));
}

}  // namespace

void SandMan_fn_ShareChannelGraphics(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape,
                                     OBJ_tdst_GameObject* source) {
  PLAT_PendingCall(0, "SandMan_fn_ShareChannelGraphics %u %u %u", W(soldier), W(shape), W(source));
}
// Nine significant digits are enough to tell any two floats apart: 0.1f is reported as
// 0.100000001, and reading that text back as a float gives the same value.
void SandMan_fn_SetDisintegrationEnvelope(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape, float seconds) {
  PLAT_PendingCall(0, "SandMan_fn_SetDisintegrationEnvelope %u %u %.9g", W(soldier), W(shape), seconds);
}
void SandMan_fn_FadeOutDisintegrationNow(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* pelvis) {
  PLAT_PendingCall(0, "SandMan_fn_FadeOutDisintegrationNow %u %u", W(soldier), W(pelvis));
}
// Takes the same arguments as SandMan_fn_SetDisintegrationEnvelope, so the name at the head of the
// report is what tells the two calls apart.
void SandMan_fn_SetDisintegrationEnvelopeMin0(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape,
                                              float seconds) {
  PLAT_PendingCall(0, "SandMan_fn_SetDisintegrationEnvelopeMin0 %u %u %.9g", W(soldier), W(shape), seconds);
}
// The direction is signed and printed with %d, so -1 is reported as -1 and not as 4294967295.
void SandMan_fn_AddSlashElement(OBJ_tdst_GameObject* soldier, i32 direction) {
  PLAT_PendingCall(0, "SandMan_fn_AddSlashElement %u %d", W(soldier), direction);
}
void SandMan_fn_ArmWound(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_ArmWound", soldier); }
void SandMan_fn_HideStanceFx(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_HideStanceFx", soldier); }
void SandMan_fn_PlayHitSound(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* victim, i32 bladeKind) {
  PLAT_PendingCall(0, "SandMan_fn_PlayHitSound %u %u %d", W(soldier), W(victim), bladeKind);
}
void SandMan_fn_StartScreenPulse(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_StartScreenPulse", soldier); }
void SandMan_fn_ResetWoundSlots(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_ResetWoundSlots", soldier); }
void SandMan_fn_UpdateSway(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateSway", soldier); }
// The list, not a soldier, is the first word here, as in the other ActorList procedures below.
void ActorList_fn_SetHeroDelay(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* hero, float seconds) {
  PLAT_PendingCall(0, "ActorList_fn_SetHeroDelay %u %u %.9g", W(list), W(hero), seconds);
}
// The object comes back as a number. A double holds every 32-bit word exactly, so no reference is
// altered on the way, but an answer must lie within the u32 range because converting anything
// outside it is undefined. out is written on every call and must not be null.
void ActorModels_GetAttackOwner(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* attacker) {
  *out = plat::WordToPtr<OBJ_tdst_GameObject>(
      static_cast<u32>(PLAT_PendingCall(0, "ActorModels_GetAttackOwner %u %u", W(list), W(attacker))));
}
// The neutral value is the word of a, not 0: with a as word 5 and b as word 9, an unanswered call
// yields 5 and so a. Swapping the arguments therefore changes the default choice.
void ActorList_fn_ChooseBetweenTargets(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject** out,
                                       OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b) {
  // Neutral: the first of the two.
  *out = plat::WordToPtr<OBJ_tdst_GameObject>(static_cast<u32>(
      PLAT_PendingCall(W(a), "ActorList_fn_ChooseBetweenTargets %u %u %u %u", W(list), W(soldier), W(a), W(b))));
}
// The listener's number cannot carry a message, so it is dropped and *out is replaced as a whole
// by a new message. Whatever the caller had stored there is lost.
void ActorList_BuildOrderMessage2(OBJ_tdst_GameObject* list, AI_tdst_Message* out, OBJ_tdst_GameObject* target) {
  PLAT_PendingCall(0, "ActorList_BuildOrderMessage2 %u %u", W(list), W(target));
  *out = MOD_NewMessage();
}
// Yields the same new message as ActorList_BuildOrderMessage2; only the reported name differs.
void ActorList_BuildOrderMessage3(OBJ_tdst_GameObject* list, AI_tdst_Message* out, OBJ_tdst_GameObject* target) {
  PLAT_PendingCall(0, "ActorList_BuildOrderMessage3 %u %u", W(list), W(target));
  *out = MOD_NewMessage();
}
void ActorList_fn_MarkAttackDone(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* target) {
  PLAT_PendingCall(0, "ActorList_fn_MarkAttackDone %u %u %u", W(list), W(soldier), W(target));
}
// Without an answer *out is 0, so a caller testing it sees a refusal. The cast drops fractions: an
// answer of 0.9 also becomes 0.
void ActorList_fn_CanTeleportAttack(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* target) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "ActorList_fn_CanTeleportAttack %u %u", W(list), W(target)));
}
// Stores nothing, so a stamp has no influence on what ActorList_fn_CanTeleportAttack answers
// afterwards.
void ActorList_fn_StampTeleportAttack(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target) {
  PLAT_PendingCall(0, "ActorList_fn_StampTeleportAttack %u %u", W(list), W(target));
}
// out comes last here, while the ActorList queries take it second. The neutral 0 means that no
// flag bit is set.
void Network_GetLinkFlags(OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "Network_GetLinkFlags %u %u", W(from), W(to)));
}
void SandMan_fn_SetWeaponFade(OBJ_tdst_GameObject* soldier, i32 weapon, i32 kind) {
  PLAT_PendingCall(0, "SandMan_fn_SetWeaponFade %u %d %d", W(soldier), weapon, kind);
}
void SandMan_fn_StartDisintegration(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape) {
  PLAT_PendingCall(0, "SandMan_fn_StartDisintegration %u %u", W(soldier), W(shape));
}
void SandMan_fn_ShowStanceFx(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_ShowStanceFx", soldier); }
// The ignored argument is still reported, so calls that differ only in it stay distinguishable to
// the listener.
void SandMan_fn_DestroyEffects(OBJ_tdst_GameObject* soldier, i32 ignored) {
  PLAT_PendingCall(0, "SandMan_fn_DestroyEffects %u %d", W(soldier), ignored);
}
// This and the stops that follow keep no state, so they can be called without a matching start and
// more than once; each call is simply reported again.
void SandMan_fn_StopTeleportFx(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_StopTeleportFx", soldier); }
void SandMan_fn_StopScreenPulse(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_StopScreenPulse", soldier); }
void SandMan_fn_EndMound(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_EndMound", soldier); }
void SandMan_fn_StopSliceBeam(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_StopSliceBeam", soldier); }
void SandMan_fn_StopWounds(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_StopWounds", soldier); }
// direction is read component by component for the report, so it must not be null even though the
// soldier is not moved. The five numbers follow the soldier's word in the order x, y, z, a, b.
void SandMan_fn_PushBack(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* direction, float a, float b) {
  PLAT_PendingCall(0, "SandMan_fn_PushBack %u %.9g %.9g %.9g %.9g %.9g", W(soldier), direction->x, direction->y,
                   direction->z, a, b);
}
void SandMan_fn_MarkWound(OBJ_tdst_GameObject* soldier, i32 kind) {
  PLAT_PendingCall(0, "SandMan_fn_MarkWound %u %d", W(soldier), kind);
}
void SandMan_fn_SkipMoundHold(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_SkipMoundHold", soldier); }
// The block the hero's standing retrieve runs into.
void SandMan_fn_Block(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_Block", soldier); }
void SandMan_fn_GroundParticles(OBJ_tdst_GameObject* soldier, float size, float amount) {
  PLAT_PendingCall(0, "SandMan_fn_GroundParticles %u %.9g %.9g", W(soldier), size, amount);
}
// The body leaves the soldier as it was: neither this nor the variant towards the hero changes its
// life or destroys it.
void SandMan_fn_DieAsSand(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_DieAsSand", soldier); }
void SandMan_fn_DieAsSandTowardsHero(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_DieAsSandTowardsHero", soldier); }
// The update procedures from here on advance nothing themselves. Calls are neither merged nor
// skipped, so the number of reports equals the number of calls.
void SandMan_fn_UpdateTeleportFx(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateTeleportFx", soldier); }
void SandMan_fn_UpdateScreenPulse(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateScreenPulse", soldier); }
void SandMan_fn_UpdateMound(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateMound", soldier); }
void SandMan_fn_UpdateSliceBeam(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateSliceBeam", soldier); }
void SandMan_fn_UpdateWeaponFade(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateWeaponFade", soldier); }
void SandMan_fn_UpdateWounds(OBJ_tdst_GameObject* soldier) { Call("SandMan_fn_UpdateWounds", soldier); }
