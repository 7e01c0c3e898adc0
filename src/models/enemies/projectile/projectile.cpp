/*
 * Runs a thrown object from launch message to removal, with its state in Projectile_tdst_Vars.
 * Init starts the message loop on track 0; a launch message fills the variables and puts the
 * launch routine on track 2. Launch sets up motion once and hands over to the flight, which runs
 * until a contact, the range or a wall switches it to one of the two impacts. Both impacts stamp
 * f_ImpactTime and go on to the expiry, which may destroy the object. Reset clears the time and
 * distance for another throw.
 */
#include "models/enemies/projectile/projectile.h"

#include <array>
#include <cmath>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/camera/camera/camera.h"

namespace {

using V = MATH_tdst_Vector;

constexpr u32 kDetachKey = 0x32000f92u, kLaunchKey = 0x32000f93u, kMessageLoopKey = 0x32000f94u,
              kFlightKey = 0x32000f95u, kImpactKey = 0x32000f96u, kImpactFxKey = 0x32000f97u,
              kExpireKey = 0x32001fb7u;
constexpr u32 kSandManModelKey = 0x320007afu, kAlliedModelKey = 0x3300068eu;
constexpr u32 kImpactHolderKey = 0x3300014fu, kViewObjectKey = 0xcc000403u;
// Init adds the detach reflex under this event and message 7/5 removes it, so both must use the
// same value.
constexpr i32 kRemovalEvent = 6;
constexpr i32 kFlightModifiers = 9;
// All bits set, so as a mask it names each zone at once.
constexpr i32 kAllZones = -1;
constexpr float kExpiryDelay = 15.0f;
// Room of the contact list the flight asks the collision query to fill.
constexpr u32 kContactRoom = 16;

struct Refs {
  AI_tdst_Function* detach;
  AI_tdst_Function* launch;
  AI_tdst_Function* messageLoop;
  AI_tdst_Function* flight;
  AI_tdst_Function* impact;
  AI_tdst_Function* impactFx;
  AI_tdst_Function* expire;
  AI_tdst_Model* sandMan;
  AI_tdst_Model* allied;
  u32 impactHolder;
  u32 viewObject;
};
// Looks up all the keys again whenever the stamp asks for it, otherwise returns the cached set.
// The reference points at one shared static, so a later refresh also changes what earlier callers
// hold.
const Refs& References() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs{};
  if (s_stamp.MustResolve()) {
    s_refs.detach = MOD_ResolveFunction(kDetachKey);
    s_refs.launch = MOD_ResolveFunction(kLaunchKey);
    s_refs.messageLoop = MOD_ResolveFunction(kMessageLoopKey);
    s_refs.flight = MOD_ResolveFunction(kFlightKey);
    s_refs.impact = MOD_ResolveFunction(kImpactKey);
    s_refs.impactFx = MOD_ResolveFunction(kImpactFxKey);
    s_refs.expire = MOD_ResolveFunction(kExpireKey);
    s_refs.sandMan = MOD_ResolveModel(kSandManModelKey);
    s_refs.allied = MOD_ResolveModel(kAlliedModelKey);
    s_refs.impactHolder = MOD_ResolveObject(kImpactHolderKey);
    s_refs.viewObject = MOD_ResolveObject(kViewObjectKey);
  }
  return s_refs;
}

float Now() { return AI_EvalFunc_TIMEGet_C(); }
V Sub(const V& a, const V& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Length(const V& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// Keeps a NaN or infinite curve point from being written as the object's position.
bool Finite(const V& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }
bool IsZero(const V& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }
V PositionOf(OBJ_tdst_GameObject* o) {
  V p{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

// The routine's object and its variables.
struct Self {
  OBJ_tdst_GameObject* o;
  Projectile_tdst_Vars* v;
};
// The variables can be null, so the table routines test v before they use it.
Self Current() { return {AI_gpst_CurrentGameObject, Projectile_Vars(AI_gpst_CurrentInstance)}; }

// With both channels 0 the object itself is shown or hidden. With at least one set, only the bones
// on the nonzero channels change, and a channel without a bone is skipped.
void ShowParts(const Self& s, i32 show) {
  const i32* channels = s.v->a_ShownChannels;
  if (channels[0] == 0 && channels[1] == 0) {
    AI_EvalFunc_OBJHide_C(s.o, show ? 0 : 1);
    return;
  }
  for (i32 i = 0; i < 2; ++i) {
    if (channels[i] == 0) continue;
    if (OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(s.o, channels[i]))
      AI_EvalFunc_OBJHide_C(bone, show ? 0 : 1);
  }
}

// Switching moves bit 0x40000 from one mask argument to the other: the second when active, the
// first when not.
void SetTrailsActive(const Self& s, i32 active) {
  for (i32 channel : s.v->a_TrailChannels) {
    if (channel <= 0) continue;
    if (OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(s.o, channel))
      AI_EvalFunc_GROSetFlags_C(bone, active ? 0 : 0x40000, active ? 0x40000 : 0);
  }
}

// Counterpart of the type-9 enable in Launch; objects without flight modifiers are left alone.
void FlightModifiersOff(const Self& s) {
  if (!s.v->b_HasFlightModifiers) return;
  AI_EvalFunc_OBJSetModifierInactive_C(s.o, kFlightModifiers, -1, 1);
  AI_EvalFunc_MDFType9Enable_C(s.o, 0, 0);
}

// Quadratic Bezier curve in polynomial form: t = 0 gives p0 and t = 1 gives p2, while p1 only
// pulls the curve towards itself. For coordinates 0, 10, 0 and t = 0.5 the result is 0 + 10 - 5 =
// 5.
V CurvePoint(const V& p0, const V& p1, const V& p2, float t) {
  const float t2 = 2.0f * t, tt = t * t;
  auto coord = [&](float a, float b, float c) { return a + t2 * (b - a) + tt * (a - 2.0f * b + c); };
  return {coord(p0.x, p1.x, p2.x), coord(p0.y, p1.y, p2.y), coord(p0.z, p1.z, p2.z)};
}

// ---------------------------------------------------------------------------
// Messages.

void CurveLaunch(const Self& s, const AI_tdst_Message& m) {
  const Refs& r = References();
  Projectile_tdst_Vars* v = s.v;
  v->i_LaunchMode = PROJECTILE_C_Curve;
  v->v_TargetPoint = m.st_Vector2;
  v->f_Gravity = m.f_Float1;
  v->f_Height = m.f_Float2;
  v->o_Thrower.Set(m.pst_Sender.get());
  v->i_LaunchFlags = m.i_Value;
  OBJ_tdst_GameObject* sender = m.pst_Sender.get();
  // Unlike the straight and ballistic launches, which always set this, a curve launch lets the
  // object expire only if its sender has one of these two models. Without a sender it is 0.
  v->b_DestroyAfterImpact =
      sender && (AI_EvalFunc_AIHasModel_C(sender, r.sandMan) || AI_EvalFunc_AIHasModel_C(sender, r.allied)) ? 1 : 0;
  const V here = PositionOf(s.o);
  const V towards = Sub(v->v_TargetPoint, here);
  v->f_PathLength = Length(towards);
  // Stretches short throws to 10 units in the same direction: a target 4 units away along x is
  // moved to 10 units along x.
  if (v->f_PathLength < 10.0f) {
    // A target at the object's own place gives no direction: it stays there.
    const float d = v->f_PathLength;
    const V unit = d > 0.0f ? V{towards.x / d, towards.y / d, towards.z / d} : V{0.0f, 0.0f, 0.0f};
    v->v_TargetPoint = {here.x + 10.0f * unit.x, here.y + 10.0f * unit.y, here.z + 10.0f * unit.z};
    v->f_PathLength = 10.0f;
  }
  // Height 0 asks for a default that grows with the root of the distance: 100 units give 10 * 0.2
  // = 2. It comes after the stretch, so the root is taken of at least 10. Launch later replaces
  // f_PathLength, so this distance serves only here.
  if (v->f_Height == 0.0f) v->f_Height = std::sqrt(v->f_PathLength) * 0.2f;
  // A zero in the message keeps the range or speed already in the variables.
  if (m.st_Vector1.x != 0.0f) v->f_MaxDistance = m.st_Vector1.x;
  if (m.st_Vector1.y != 0.0f) v->f_CurveSpeed = m.st_Vector1.y;
}

// Ends the object's use without an impact element, sound or shake, but stamps the time as an
// impact does, so the expiry delay counts from here.
void HideOrder(const Self& s) {
  ShowParts(s, 0);
  SetTrailsActive(s, 0);
  FlightModifiersOff(s);
  s.v->f_ImpactTime = Now();
  AI_EvalFunc_AITrackChange_C(2, References().expire);
}

// One message; a result of the detach routine to pass on, else 1000.
u32 ReadMessage(const Self& s, const AI_tdst_Message& m) {
  const Refs& r = References();
  Projectile_tdst_Vars* v = s.v;
  // This message sets only the target object; mode, speed, gravity and height stay as they were
  // last set and decide how the launch goes.
  if (m.i_Id == 110) {
    OBJ_tdst_GameObject* target = m.pst_Object.get();
    if (!target) AI_ModelErrorReport("Projectile_bhv_MessageLoop");
    v->o_Target.Set(target);
    AI_EvalFunc_AITrackChange_C(2, r.launch);
  } else if (m.i_Id == 2 && m.i_Type == 500) {
    v->i_LaunchMode = PROJECTILE_C_Straight;
    // The three parts of the first vector are plain numbers here, not a position: speed, gravity
    // and the distance flown before gravity starts.
    v->f_Speed = m.st_Vector1.x;
    v->f_Gravity = m.st_Vector1.y;
    v->f_GravityDistance = m.st_Vector1.z;
    v->o_Thrower.Set(m.pst_Sender.get());
    v->b_DestroyAfterImpact = 1;
    AI_EvalFunc_AITrackChange_C(2, r.launch);
  } else if (m.i_Id == 2 && m.i_Type == 501) {
    v->i_LaunchMode = PROJECTILE_C_Ballistic;
    v->v_TargetPoint = m.st_Vector2;
    v->f_Gravity = m.f_Float1;
    v->f_Height = m.f_Float2;
    v->o_Thrower.Set(m.pst_Sender.get());
    v->b_DestroyAfterImpact = 1;
    AI_EvalFunc_AITrackChange_C(2, r.launch);
  } else if (m.i_Id == 2 && m.i_Type == 502) {
    CurveLaunch(s, m);
    AI_EvalFunc_AITrackChange_C(2, r.launch);
  } else if (m.i_Id == 7 && m.i_Type == 5) {
    // The reflex added by Init is removed before the detach routine is run directly. Its result
    // goes back to the message loop, which may have to pass it on.
    AI_EvalFunc_AIReflexRemove_C(s.o, s.o, kRemovalEvent, r.detach);
    return AI_EvalFunc_AIExecute_C(r.detach);
  } else if (m.i_Id == 7 && m.i_Type == 7) {
    HideOrder(s);
  }
  return static_cast<u32>(MOD_C_Done);
}

// ---------------------------------------------------------------------------
// Flight.

void Launch(const Self& s) {
  Projectile_tdst_Vars* v = s.v;
  AI_EvalFunc_DYNSetFlags_C(s.o, 0x20004, 0);
  V gravity{0.0f, 0.0f, 0.0f};
  // Forward is the object's negative y axis, so a speed of 20 becomes (0, -20, 0) locally and is
  // then turned into world axes.
  if (v->i_LaunchMode == PROJECTILE_C_Straight) {
    const V local{0.0f, -v->f_Speed, 0.0f};
    V speed{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_MATHLocalToGlobal_C(s.o, &local, &speed);
    AI_EvalFunc_DYNSetSpeed_C(s.o, &speed);
  } else if (v->i_LaunchMode != PROJECTILE_C_Curve) {
    // Only the ballistic launch starts with gravity. A straight one gets it later in Flight, and a
    // curve keeps zero because its position is set each frame.
    gravity.z = -v->f_Gravity;
  }
  AI_EvalFunc_DYNSetGravity_C(s.o, &gravity);
  AI_EvalFunc_OBJDetachFather_C(s.o);
  AI_DYNSetForcesWord(s.o, 0);
  AI_EvalFunc_COLSetZDEFlags_C(s.o, 0xC60, 0);
  if (v->b_HasFlightModifiers) AI_EvalFunc_MDFType9Enable_C(s.o, 0, 1);
  // Both start equal so that the first flight frame measures its distance from the launch point
  // and not from an old position.
  v->v_Start = v->v_PrevPos = PositionOf(s.o);
  // A target object overrides the point from the message, in whatever mode the launch is.
  if (OBJ_tdst_GameObject* target = v->o_Target.Get()) {
    const V at = PositionOf(target);
    v->v_TargetPoint = {at.x + v->v_TargetOffset.x, at.y + v->v_TargetOffset.y, at.z + v->v_TargetOffset.z};
  }
  // The scatter comes after the target is settled but before the arc or curve is computed, so both
  // aim at the shifted point. A straight launch already has its speed and is not affected.
  if (!(v->i_LaunchFlags & 1)) {
    v->v_TargetPoint.x += AI_EvalFunc_MATHRandFloat_C(v->f_RandomMin, v->f_RandomMax);
    v->v_TargetPoint.y += AI_EvalFunc_MATHRandFloat_C(v->f_RandomMin, v->f_RandomMax);
    v->v_TargetPoint.z += AI_EvalFunc_MATHRandFloat_C(v->f_RandomMin, v->f_RandomMax);
  }
  if (v->i_LaunchMode == PROJECTILE_C_Ballistic) {
    // -1 asks for a twentieth of the distance: 200 units give 10. The result replaces the -1, so a
    // later launch that sets no height reuses it.
    if (v->f_Height == -1.0f) v->f_Height = Length(Sub(v->v_Start, v->v_TargetPoint)) / 20.0f;
    AI_EvalFunc_DYNSetBallisticSpeed_C(s.o, &v->v_TargetPoint, v->f_Height);
  } else if (v->i_LaunchMode == PROJECTILE_C_Curve) {
    // The curve is laid out from the final start and target, not from the values in the message.
    const V towards = Sub(v->v_TargetPoint, v->v_Start);
    AI_EvalFunc_MATHGlobalToLocal_C(s.o, &towards, &v->v_TargetLocal);
    // This local y is signed, and a target ahead lies on the negative side, which is why Flight
    // takes its absolute value.
    v->f_PathLength = v->v_TargetLocal.y;
    // The control point lies 65 % of the way along and is raised by the height. From (0, 0, 0) to
    // (100, 0, 0) with height 2 it is (65, 0, 2), and the curve itself is only 1 high at t = 0.5.
    v->v_Control = {v->v_Start.x + 0.65f * towards.x, v->v_Start.y + 0.65f * towards.y,
                    v->v_Start.z + 0.65f * towards.z};
    v->v_Control.z += v->f_Height;
    // Time zero of the curve: Flight derives t from the time elapsed since this moment.
    v->f_LaunchTime = Now();
  }
  if (OBJ_tdst_GameObject* holder = v->o_TrailHolder.Get()) {
    const V origin{0.0f, 0.0f, 0.0f}, x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f}, z{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_GROAddElement_C(holder, &origin, &x, &y, &z, s.o);
  }
  for (i32 channel : v->a_TrailChannels) {
    if (channel == 0) continue;
    if (OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(s.o, channel)) AI_EvalFunc_GRODuplicate_C(bone);
  }
  // Zones are switched on for the flight here; EndFlight swaps the two masks to switch them off.
  AI_EvalFunc_COLSetZDEActivation_C(s.o, kAllZones, 0);
  ShowParts(s, 1);
  SetTrailsActive(s, 1);
  if (v->k_LaunchSound) AI_EvalFunc_SNDPlay_C(s.o, v->i_SoundMode, static_cast<u32>(v->k_LaunchSound));
}

// The sender is the projectile itself, not its thrower; a receiver that needs the thrower can ask
// Projectile_fn_GetThrower.
void SendHurt(const Self& s, OBJ_tdst_GameObject* victim) {
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 1;
  m.pst_Sender = s.o;
  m.i_Type = PROJECTILE_C_HurtType;
  m.i_Value = 0;
  m.f_Float1 = s.v->f_HitDamage;
  m.st_Vector1 = PositionOf(victim);
  AI_EvalFunc_MSGSend_C(victim, &m);
}

// The contacts of this frame: true when the flight ends.
bool Contacts(const Self& s) {
  // Word 0 tells the query how many entries fit, and the object words follow from index 1, hence
  // 17 words for 16 contacts.
  std::array<u32, 1 + kContactRoom> list{};
  list[0] = kContactRoom;
  const i32 found = AI_EvalFunc_COLQueryObjects_C(s.o, reinterpret_cast<u8*>(list.data()), 3, 2, 3, 0, 1);
  if (found <= 0) return false;
  // Launch flag bit 1 is tested before the list is read, so any contact, even with the thrower,
  // ends the flight and nobody is hurt.
  if (s.v->i_LaunchFlags & 2) return true;
  OBJ_tdst_GameObject* thrower = s.v->o_Thrower.Get();
  // Limits reading to the room of the list: a count of 20 would still read 16 entries.
  const i32 n = found < static_cast<i32>(kContactRoom) ? found : static_cast<i32>(kContactRoom);
  for (i32 i = 0; i < n; ++i) {
    OBJ_tdst_GameObject* o = MOD_Object(list[1 + static_cast<size_t>(i)]);
    if (!o || o == thrower) continue;
    const i32 tag = AI_EvalFunc_COLZDEGetTag_C(o, 2);
    // Objects with these two tags are flown through; the search goes on with the next contact.
    if (tag == 4 || tag == 8) continue;
    SendHurt(s, o);
    // Stops at the first object accepted, so one flight hurts at most one object.
    return true;
  }
  return false;
}

// The wall or ground contact: the impact row it ends with, or null.
AI_tdst_Function* WallOrGround(const Self& s) {
  i32 mask = 0;
  // Report 64 takes precedence; 128 is looked at only without it, so a single contact is handled
  // per frame.
  if (AI_EvalFunc_COLHasReport_C(s.o, 64))
    mask = 64;
  else if (AI_EvalFunc_COLHasReport_C(s.o, 128))
    mask = 128;
  if (!mask) return nullptr;
  V normal{0.0f, 0.0f, 0.0f};
  OBJ_tdst_GameObject* other = AI_EvalFunc_COLGetReportOther_C(s.o, mask);
  // For the thrower the normal stays zero, which the test below treats as no contact. The object
  // can therefore leave its thrower's hands without ending its flight.
  if (other != s.v->o_Thrower.Get()) {
    AI_EvalFunc_COLGetReportNormal_C(s.o, mask, &normal);
    AI_EvalFunc_OBJJoinWorldOf_C(s.o, other);
  }
  if (IsZero(normal)) return nullptr;
  return s.v->b_WallFx ? References().impactFx : References().impact;
}

int EndFlight(const Self& s, AI_tdst_Function* impact) {
  // Zones go off before the track changes, so the impact and expiry run without them. The caller
  // must return this result to carry out the switch.
  AI_EvalFunc_COLSetZDEActivation_C(s.o, 0, kAllZones);
  return MOD_SwitchTrack(2, impact);
}

int Flight(const Self& s) {
  const Refs& r = References();
  Projectile_tdst_Vars* v = s.v;
  if (v->i_LaunchMode == PROJECTILE_C_Curve) {
    // Share of the curve covered: at speed 20 and path length 100, t is 0.4 after 2 s and reaches
    // 1 after 5 s. Because the length is the straight local y and not the arc, the real speed
    // along the curve varies.
    const float t = (Now() - v->f_LaunchTime) * v->f_CurveSpeed / std::fabs(v->f_PathLength);
    if (t < 1.0f) {
      const V p = CurvePoint(v->v_Start, v->v_Control, v->v_TargetPoint, t);
      if (Finite(p)) {
        AI_EvalFunc_OBJSetPosition_C(s.o, &p);
        // Without movement there is no direction to face, so the orientation is kept.
        if (!AIC_VectorsEqual(&p, &v->v_PrevPos)) {
          const V d = Sub(p, v->v_PrevPos);
          const float len = Length(d);
          if (len > 0.0f && std::isfinite(len)) {
            const V sight{d.x / len, d.y / len, d.z / len};
            const V hint{0.0f, -1.0f, 0.0f};
            AI_EvalFunc_OBJOrientBySight_C(s.o, &sight, &hint);
          }
        }
        // Storing the new point already here makes the distance below come out as 0, so the curve
        // does not use up the range.
        v->v_PrevPos = p;
      }
    } else {
      // Past the target the object flies on along its own negative y at the same speed, 0.4 units
      // for a 0.02 s frame at speed 20. From here on the distance counts.
      V step{0.0f, -AI_EvalFunc_TIMEGetDt_C() * v->f_CurveSpeed, 0.0f};
      AI_EvalFunc_OBJMoveLocal_C(s.o, &step);
    }
  }
  const V here = PositionOf(s.o);
  v->f_Travelled += Length(Sub(v->v_PrevPos, here));
  // Objects are checked before range and walls, so a victim touched in the last frame of the range
  // is still hurt.
  if (Contacts(s)) return EndFlight(s, r.impactFx);
  // Gravity pulls on a straight throw only once it has flown further than this distance; it is
  // then set again each frame.
  if (v->i_LaunchMode == PROJECTILE_C_Straight && v->f_Travelled > v->f_GravityDistance) {
    const V gravity{0.0f, 0.0f, -v->f_Gravity};
    AI_EvalFunc_DYNSetGravity_C(s.o, &gravity);
  }
  // Running out of range ends with the effect impact whatever b_WallFx says.
  if (v->f_Travelled >= v->f_MaxDistance) return EndFlight(s, r.impactFx);
  if (AI_tdst_Function* impact = WallOrGround(s)) return EndFlight(s, impact);
  // While level or falling, the object turns to face its velocity; while rising it keeps its
  // orientation. Curve flights have turned above.
  if (v->i_LaunchMode != PROJECTILE_C_Curve && v->v_PrevPos.z >= here.z) {
    V speed{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNGetSpeed_C(s.o, &speed);
    const float len = Length(speed);
    if (len > 0.0f && std::isfinite(len)) {
      const V sight{speed.x / len, speed.y / len, speed.z / len};
      const V hint{0.0f, 0.0f, 1.0f};
      AI_EvalFunc_OBJOrientBySight_C(s.o, &sight, &hint);
    }
  }
  // Updated last because the distance and the falling test both need the previous frame's
  // position.
  v->v_PrevPos = here;
  return MOD_C_Done;
}

int Impact(const Self& s, bool withEffect) {
  Projectile_tdst_Vars* v = s.v;
  const Refs& r = References();
  OBJ_tdst_GameObject* holder = v->o_ImpactFxHolder.Get();
  // The shared holder stands in only when no holder was set. If one was set but yields no object,
  // no impact element is added.
  if (!v->o_ImpactFxHolder.ul_Word) holder = MOD_Object(r.impactHolder);
  if (holder) {
    V centre{0.0f, 0.0f, 0.0f}, x{0.0f, 0.0f, 0.0f}, sight{0.0f, 0.0f, 0.0f}, z{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_COLZDEGetCenter_C(s.o, 0, &centre);
    AI_EvalFunc_OBJGetHorizontal_C(s.o, &x);
    AI_EvalFunc_OBJGetSight_C(s.o, &sight);
    AI_EvalFunc_OBJGetBanking_C(s.o, &z);
    // The element's y axis points against the sight, matching the object's own axes, where forward
    // is negative y.
    const V back{-sight.x, -sight.y, -sight.z};
    AI_EvalFunc_GROAddElement_C(holder, &centre, &x, &back, &z, nullptr);
  }
  // The plain impact leaves the object visible where it struck; only the effect impact hides it
  // and may shake the view.
  if (withEffect) ShowParts(s, 0);
  SetTrailsActive(s, 0);
  if (withEffect && v->b_ShakeView) CAM_Main_StartShake(MOD_Object(r.viewObject), 0.5f, 0.2f, 0.4f, 0, 0.0f, 0.0f);
  if (v->k_ImpactSound) AI_EvalFunc_SNDPlay_C(s.o, 2, static_cast<u32>(v->k_ImpactSound));
  if (v->k_ImpactSound2) AI_EvalFunc_SNDPlay_C(s.o, v->i_SoundMode, static_cast<u32>(v->k_ImpactSound2));
  FlightModifiersOff(s);
  // Starts the expiry delay and, being nonzero, makes IsIdle answer 0 until a reset.
  v->f_ImpactTime = Now();
  return MOD_SwitchCurrentTrack(r.expire);
}

// The first number is the byte offset in Projectile_tdst_Vars, so a change to the struct must be
// repeated here. Vectors take 12 bytes (v_Control at 12, the next at 24), arrays have one row per
// element, and the unused words at 100 and 120 have none.
const MOD_tdst_VarLayout kLayout[] = {
    {0, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Target"},
    {4, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_LaunchTime"},
    {8, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_LaunchFlags"},
    {12, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "v_Control"},
    {24, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_PathLength"},
    {28, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Travelled"},
    {32, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "v_Start"},
    {44, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_DestroyAfterImpact"},
    {48, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_ImpactTime"},
    {52, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "v_TargetPoint"},
    {64, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_CurveSpeed"},
    {68, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "v_TargetLocal"},
    {80, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "v_PrevPos"},
    {92, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Thrower"},
    {96, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_ImpactFxHolder"},
    {104, MOD_VarKind::Int, MOD_VarKind::Int, {}, "a_ShownChannels"},
    {108, MOD_VarKind::Int, MOD_VarKind::Int, {}, "a_ShownChannels_1"},
    {112, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_GravityDistance"},
    {116, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_HitDamage"},
    {124, MOD_VarKind::Int, MOD_VarKind::Int, {}, "a_TrailChannels"},
    {128, MOD_VarKind::Int, MOD_VarKind::Int, {}, "a_TrailChannels_1"},
    {132, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_MaxDistance"},
    {136, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_RandomMin"},
    {140, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Height"},
    {144, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_RandomMax"},
    {148, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_HasFlightModifiers"},
    {152, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_SoundMode"},
    {156, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Gravity"},
    {160, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "v_TargetOffset"},
    {172, MOD_VarKind::Int, MOD_VarKind::Int, {}, "k_ImpactSound"},
    {176, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_LaunchMode"},
    {180, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Speed"},
    {184, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_WallFx"},
    {188, MOD_VarKind::Int, MOD_VarKind::Int, {}, "k_LaunchSound"},
    {192, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_ShakeView"},
    {196, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_TrailHolder"},
    {200, MOD_VarKind::Int, MOD_VarKind::Int, {}, "k_ImpactSound2"},
};

}  // namespace

const MOD_tdst_Model PROJECTILE_gst_Model = {"Projectile", kLayout,
                                             static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// ---------------------------------------------------------------------------
// Table routines.

int Projectile_bhv_Init() {
  const Refs& r = References();
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  // Messages are read on track 0 so that listening goes on while launch, flight and impact replace
  // one another on track 2.
  AI_EvalFunc_AITrackChange_C(0, r.messageLoop);
  AI_EvalFunc_AIReflexAdd_C(self, self, kRemovalEvent, r.detach);
  return MOD_C_Done;
}

int Projectile_bhv_Detach() {
  AI_EvalFunc_OBJDetachFather_C(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int Projectile_bhv_MessageLoop() {
  const Self s = Current();
  if (!s.v) return MOD_C_Done;
  u32 result = static_cast<u32>(MOD_C_Done);
  MOD_ForEachMessage(s.o, [&](const AI_tdst_Message& m) {
    // Once a result has to be passed on, the remaining messages are still visited but no longer
    // acted on.
    if (!MOD_PassOn(result)) result = ReadMessage(s, m);
  });
  return static_cast<int>(result);
}

int Projectile_bhv_Launch() {
  const Self s = Current();
  if (!s.v) return MOD_C_Done;
  Launch(s);
  // The setup runs once; the flight takes over the same track.
  return MOD_SwitchTrack(2, References().flight);
}

int Projectile_bhv_Flight() {
  const Self s = Current();
  return s.v ? Flight(s) : MOD_C_Done;
}

int Projectile_bhv_Impact() {
  const Self s = Current();
  return s.v ? Impact(s, false) : MOD_C_Done;
}

int Projectile_bhv_ImpactFx() {
  const Self s = Current();
  return s.v ? Impact(s, true) : MOD_C_Done;
}

int Projectile_bhv_Expire() {
  const Self s = Current();
  // Without the destroy flag the object stays indefinitely. With it, an impact at time 40 leads to
  // destruction at the first run from time 55 on.
  if (!s.v || !s.v->b_DestroyAfterImpact || Now() - s.v->f_ImpactTime < kExpiryDelay) return MOD_C_Done;
  const u32 result = AI_EvalFunc_OBJDestroy_C(s.o);
  return MOD_PassOn(result) ? static_cast<int>(result) : MOD_C_Done;
}

int Projectile_bhv_Visibility() {
  const Self s = Current();
  if (!s.v) return MOD_C_Done;
  // Works out parts, trails and zones from the running track instead of a stored flag, bringing
  // them back in line with the flight state.
  const bool flying = AI_EvalFunc_AITrackIs_C(2, References().flight) != 0;
  ShowParts(s, flying ? 1 : 0);
  SetTrailsActive(s, flying ? 1 : 0);
  if (flying)
    AI_EvalFunc_COLSetZDEActivation_C(s.o, kAllZones, 0);
  else
    AI_EvalFunc_COLSetZDEActivation_C(s.o, 0, kAllZones);
  return MOD_C_Done;
}

int Projectile_bhv_RegisterWithTarget() {
  const Self s = Current();
  if (!s.v) return MOD_C_Done;
  // The target's variables (the universe's when it is the universe object)
  // take this object at byte 284, only when their buffer reaches it.
  const u32 self = plat::PtrToWord(s.o);
  MOD_WriteOtherVar(s.v->o_Target.ul_Word, 284, &self, 4);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures.

void Projectile_fn_CurvePoint(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out, const MATH_tdst_Vector* p0,
                              const MATH_tdst_Vector* p1, const MATH_tdst_Vector* p2, float t) {
  // The frame makes the object current for the procedure; the curve itself depends only on the
  // points and t.
  MOD_ProcFrame frame(object);
  *out = CurvePoint(*p0, *p1, *p2, t);
}

void Projectile_fn_ShowParts(OBJ_tdst_GameObject* object, i32 show) {
  MOD_ProcFrame frame(object);
  if (Projectile_tdst_Vars* v = Projectile_Vars(frame.Instance())) ShowParts({object, v}, show);
}

void Projectile_fn_SetTrailsActive(OBJ_tdst_GameObject* object, i32 active) {
  MOD_ProcFrame frame(object);
  if (Projectile_tdst_Vars* v = Projectile_Vars(frame.Instance())) SetTrailsActive({object, v}, active);
}

void Projectile_fn_IsIdle(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  // Since only an impact or hide order sets the time, an object still in flight also answers 1.
  // One without variables answers 0.
  Projectile_tdst_Vars* v = Projectile_Vars(frame.Instance());
  *out = v && v->f_ImpactTime == 0.0f ? 1 : 0;
}

void Projectile_fn_GetThrower(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject** out) {
  MOD_ProcFrame frame(object);
  Projectile_tdst_Vars* v = Projectile_Vars(frame.Instance());
  *out = v ? v->o_Thrower.Get() : nullptr;
}

void Projectile_fn_Reset(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  Projectile_tdst_Vars* v = Projectile_Vars(frame.Instance());
  if (!v) return;
  const Self s{object, v};
  // Launch does not clear the distance, so without this a reused object would start with part of
  // its range spent.
  v->f_ImpactTime = 0.0f;
  v->f_Travelled = 0.0f;
  AI_EvalFunc_OBJDetachFather_C(object);
  ShowParts(s, 0);
  if (v->b_HasFlightModifiers) AI_EvalFunc_MDFType9Enable_C(object, 0, 0);
  AI_EvalFunc_COLSetZDEActivation_C(object, 0, kAllZones);
  // Stops whatever runs on track 2, be it flight or expiry, while the message loop on track 0
  // stays ready for the next launch.
  AI_EvalFunc_AITrackStop_C(2);
}
