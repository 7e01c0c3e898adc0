/*
 * Runs a beam puzzle on up to 14 mirrors and 4 receptors. Init resets the working state and
 * Restore reads back the saved flags. From then on Step recomputes each present mirror's normal,
 * casts the beams of the lit ones and passes light on through i_MirrorTarget, b_MirrorLit and
 * v_Incoming; after that it releases or glows the receptors. Init must run before a beam is cast,
 * since it marks the beam ids as empty and turns the beam offsets into world space. Save and
 * LoadState carry the flags through one packed integer, without directions or targets.
 */
#include "models/level/mirror_beam_puzzle/mirror_beam_puzzle.h"

#include <cmath>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"

namespace {

using V = MIRROR_tdst_Vars;
using K = MOD_VarKind;
using Vec = MATH_tdst_Vector;

// Offsets here must agree with MIRROR_tdst_Vars. Table members are listed one row per element,
// while arrays take a single row and are larger than their elements: 4 bytes more for an Array1
// (v_Incoming: 80 + 4 + 14 * 12 = 252, where b_Running starts) and 8 more for an Array2
// (f_SendDelay: 572 + 8 + 4 * 8 * 4 = 708).
const MOD_tdst_VarLayout kLayout[] = {
    {4, K::Int, K::Int, {}, "b_MirrorLit[0]"},
    {8, K::Int, K::Int, {}, "b_MirrorLit[1]"},
    {12, K::Int, K::Int, {}, "b_MirrorLit[2]"},
    {16, K::Int, K::Int, {}, "b_MirrorLit[3]"},
    {20, K::Int, K::Int, {}, "b_MirrorLit[4]"},
    {24, K::Int, K::Int, {}, "b_MirrorLit[5]"},
    {28, K::Int, K::Int, {}, "b_MirrorLit[6]"},
    {32, K::Int, K::Int, {}, "b_MirrorLit[7]"},
    {36, K::Int, K::Int, {}, "b_MirrorLit[8]"},
    {40, K::Int, K::Int, {}, "b_MirrorLit[9]"},
    {44, K::Int, K::Int, {}, "b_MirrorLit[10]"},
    {48, K::Int, K::Int, {}, "b_MirrorLit[11]"},
    {52, K::Int, K::Int, {}, "b_MirrorLit[12]"},
    {56, K::Int, K::Int, {}, "b_MirrorLit[13]"},
    {64, K::Int, K::Int, {}, "b_ReceptorOn[0]"},
    {68, K::Int, K::Int, {}, "b_ReceptorOn[1]"},
    {72, K::Int, K::Int, {}, "b_ReceptorOn[2]"},
    {76, K::Int, K::Int, {}, "b_ReceptorOn[3]"},
    {80, K::Array1, K::Vector, {MIRROR_C_Mirrors}, "v_Incoming"},
    {252, K::Int, K::Int, {}, "b_Running"},
    {256, K::Array1, K::Vector, {MIRROR_C_Mirrors}, "v_MirrorNormal"},
    {428, K::Int, K::Int, {}, "b_StopRequested"},
    {432, K::Array1, K::Float, {MIRROR_C_Receptors}, "f_LastHit"},
    {452, K::Array1, K::Float, {MIRROR_C_Receptors}, "f_GlowStart"},
    {476, K::Int, K::Int, {}, "b_ReceptorHit[0]"},
    {480, K::Int, K::Int, {}, "b_ReceptorHit[1]"},
    {484, K::Int, K::Int, {}, "b_ReceptorHit[2]"},
    {488, K::Int, K::Int, {}, "b_ReceptorHit[3]"},
    {496, K::Int, K::Int, {}, "i_GlowState[0]"},
    {500, K::Int, K::Int, {}, "i_GlowState[1]"},
    {504, K::Int, K::Int, {}, "i_GlowState[2]"},
    {508, K::Int, K::Int, {}, "i_GlowState[3]"},
    {516, K::Int, K::Int, {}, "i_MirrorTarget[0]"},
    {520, K::Int, K::Int, {}, "i_MirrorTarget[1]"},
    {524, K::Int, K::Int, {}, "i_MirrorTarget[2]"},
    {528, K::Int, K::Int, {}, "i_MirrorTarget[3]"},
    {532, K::Int, K::Int, {}, "i_MirrorTarget[4]"},
    {536, K::Int, K::Int, {}, "i_MirrorTarget[5]"},
    {540, K::Int, K::Int, {}, "i_MirrorTarget[6]"},
    {544, K::Int, K::Int, {}, "i_MirrorTarget[7]"},
    {548, K::Int, K::Int, {}, "i_MirrorTarget[8]"},
    {552, K::Int, K::Int, {}, "i_MirrorTarget[9]"},
    {556, K::Int, K::Int, {}, "i_MirrorTarget[10]"},
    {560, K::Int, K::Int, {}, "i_MirrorTarget[11]"},
    {564, K::Int, K::Int, {}, "i_MirrorTarget[12]"},
    {568, K::Int, K::Int, {}, "i_MirrorTarget[13]"},
    {572, K::Array2, K::Float, {MIRROR_C_Receptors, MIRROR_C_Receivers}, "f_SendDelay"},
    {712, K::Object, K::Object, {}, "o_Mirrors[0]"},
    {716, K::Object, K::Object, {}, "o_Mirrors[1]"},
    {720, K::Object, K::Object, {}, "o_Mirrors[2]"},
    {724, K::Object, K::Object, {}, "o_Mirrors[3]"},
    {728, K::Object, K::Object, {}, "o_Mirrors[4]"},
    {732, K::Object, K::Object, {}, "o_Mirrors[5]"},
    {736, K::Object, K::Object, {}, "o_Mirrors[6]"},
    {740, K::Object, K::Object, {}, "o_Mirrors[7]"},
    {744, K::Object, K::Object, {}, "o_Mirrors[8]"},
    {748, K::Object, K::Object, {}, "o_Mirrors[9]"},
    {752, K::Object, K::Object, {}, "o_Mirrors[10]"},
    {756, K::Object, K::Object, {}, "o_Mirrors[11]"},
    {760, K::Object, K::Object, {}, "o_Mirrors[12]"},
    {764, K::Object, K::Object, {}, "o_Mirrors[13]"},
    {768, K::Array2, K::Object, {MIRROR_C_Receptors, MIRROR_C_Receivers}, "o_Receivers"},
    {908, K::Int, K::Int, {}, "b_ReceptorReleases[0]"},
    {912, K::Int, K::Int, {}, "b_ReceptorReleases[1]"},
    {916, K::Int, K::Int, {}, "b_ReceptorReleases[2]"},
    {920, K::Int, K::Int, {}, "b_ReceptorReleases[3]"},
    {924, K::Array2, K::Int, {MIRROR_C_Receptors, MIRROR_C_Receivers}, "i_SendKind"},
    {1064, K::Int, K::Int, {}, "i_LightMaterial[0]"},
    {1068, K::Int, K::Int, {}, "i_LightMaterial[1]"},
    {1072, K::Int, K::Int, {}, "i_LightMaterial[2]"},
    {1076, K::Int, K::Int, {}, "i_LightMaterial[3]"},
    {1080, K::Int, K::Int, {}, "i_LightMaterial[4]"},
    {1084, K::Int, K::Int, {}, "i_LightMaterial[5]"},
    {1088, K::Int, K::Int, {}, "i_LightMaterial[6]"},
    {1092, K::Int, K::Int, {}, "i_LightMaterial[7]"},
    {1096, K::Int, K::Int, {}, "i_LightMaterial[8]"},
    {1100, K::Int, K::Int, {}, "i_LightMaterial[9]"},
    {1104, K::Int, K::Int, {}, "i_LightMaterial[10]"},
    {1108, K::Int, K::Int, {}, "i_LightMaterial[11]"},
    {1112, K::Int, K::Int, {}, "i_LightMaterial[12]"},
    {1116, K::Int, K::Int, {}, "i_LightMaterial[13]"},
    {1124, K::Int, K::Int, {}, "i_ReceptorHint[0]"},
    {1128, K::Int, K::Int, {}, "i_ReceptorHint[1]"},
    {1132, K::Int, K::Int, {}, "i_ReceptorHint[2]"},
    {1136, K::Int, K::Int, {}, "i_ReceptorHint[3]"},
    {1144, K::Int, K::Int, {}, "b_ReceptorSends[0]"},
    {1148, K::Int, K::Int, {}, "b_ReceptorSends[1]"},
    {1152, K::Int, K::Int, {}, "b_ReceptorSends[2]"},
    {1156, K::Int, K::Int, {}, "b_ReceptorSends[3]"},
    {1160, K::Int, K::Int, {}, "b_AutoStart"},
    {1168, K::Int, K::Int, {}, "b_TiltAboutX[0]"},
    {1172, K::Int, K::Int, {}, "b_TiltAboutX[1]"},
    {1176, K::Int, K::Int, {}, "b_TiltAboutX[2]"},
    {1180, K::Int, K::Int, {}, "b_TiltAboutX[3]"},
    {1184, K::Int, K::Int, {}, "b_TiltAboutX[4]"},
    {1188, K::Int, K::Int, {}, "b_TiltAboutX[5]"},
    {1192, K::Int, K::Int, {}, "b_TiltAboutX[6]"},
    {1196, K::Int, K::Int, {}, "b_TiltAboutX[7]"},
    {1200, K::Int, K::Int, {}, "b_TiltAboutX[8]"},
    {1204, K::Int, K::Int, {}, "b_TiltAboutX[9]"},
    {1208, K::Int, K::Int, {}, "b_TiltAboutX[10]"},
    {1212, K::Int, K::Int, {}, "b_TiltAboutX[11]"},
    {1216, K::Int, K::Int, {}, "b_TiltAboutX[12]"},
    {1220, K::Int, K::Int, {}, "b_TiltAboutX[13]"},
    {1224, K::Array1, K::Float, {MIRROR_C_Mirrors}, "f_MirrorTilt"},
    {1284, K::Float, K::Float, {}, "f_BeamWidth"},
    {1288, K::Object, K::Object, {}, "o_Source"},
    {1292, K::Int, K::Int, {}, "ul_OwnerKey"},
    {1300, K::Object, K::Object, {}, "o_Receptors[0]"},
    {1304, K::Object, K::Object, {}, "o_Receptors[1]"},
    {1308, K::Object, K::Object, {}, "o_Receptors[2]"},
    {1312, K::Object, K::Object, {}, "o_Receptors[3]"},
    {1316, K::Array2, K::Int, {MIRROR_C_Receptors, MIRROR_C_GlowLayers}, "i_GlowLayers"},
    {1360, K::Int, K::Int, {}, "i_BeamIds[0]"},
    {1364, K::Int, K::Int, {}, "i_BeamIds[1]"},
    {1368, K::Int, K::Int, {}, "i_BeamIds[2]"},
    {1372, K::Int, K::Int, {}, "i_BeamIds[3]"},
    {1376, K::Int, K::Int, {}, "i_BeamIds[4]"},
    {1380, K::Int, K::Int, {}, "i_BeamIds[5]"},
    {1384, K::Int, K::Int, {}, "i_BeamIds[6]"},
    {1388, K::Int, K::Int, {}, "i_BeamIds[7]"},
    {1392, K::Int, K::Int, {}, "i_BeamIds[8]"},
    {1396, K::Int, K::Int, {}, "i_BeamIds[9]"},
    {1400, K::Int, K::Int, {}, "i_BeamIds[10]"},
    {1404, K::Int, K::Int, {}, "i_BeamIds[11]"},
    {1408, K::Int, K::Int, {}, "i_BeamIds[12]"},
    {1412, K::Int, K::Int, {}, "i_BeamIds[13]"},
    {1416, K::Array1, K::Vector, {MIRROR_C_Mirrors}, "v_BeamOffset"},
};

constexpr i32 kNoOwnerKey = -1;
constexpr i32 kNone = -1;
constexpr float kBeamSpread = 2.0f;    // the beams' float 1001
constexpr float kRayLength = 100.0f;   // how far a beam reaches
constexpr float kPastHit = 0.25f;      // a beam ends this far beyond what it meets
constexpr i32 kHeroRayFlag = 0x20;     // raised on the hero's zones while a beam is cast
constexpr i32 kSoundVolumes = 15;      // the modifier type a mirror's sound follows its light with
constexpr i32 kCustomSaved = 0x1000;   // custom bit of a puzzle whose state is recorded
constexpr i32 kFactoryInteger = 0x20;  // the factory data's integer
constexpr u32 kBehaviour = 0x2000u, kVisual = 0x4000u;  // identity flags
constexpr i32 kMessageOn = 110, kMessageOff = 111;

// Bits of the packed state.
constexpr u32 kBitStop = 1u << 30, kBitRunning = 1u << 31;
// Index 0 takes the highest bit of its group: receptors on fill bits 3 to 0, receptors hit bits 7
// to 4, mirrors lit bits 21 (mirror 0) to 8 (mirror 13). Changing a table size or this order makes
// integers already saved read back wrongly.
constexpr u32 OnBit(i32 j) { return 1u << (3 - j); }
constexpr u32 HitBit(i32 j) { return 1u << (4 + 3 - j); }
constexpr u32 LitBit(i32 k) { return 1u << (8 + 13 - k); }

Vec Add(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec Scale(const Vec& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Exact comparison, so a very short vector does not count as null.
bool IsNull(const Vec& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }

struct Refs {
  u32 look = 0, hub = 0;
};
// The two object keys are resolved when the stamp asks for it and kept in statics in between, so
// callers should fetch them through here each time and not hold on to the words.
Refs& References() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.look = MOD_ResolveObject(MIRROR_C_BeamLookKey);
    s_refs.hub = MOD_ResolveObject(MIRROR_C_HubKey);
  }
  return s_refs;
}

bool ValidMirror(i32 k) { return k >= 0 && k < MIRROR_C_Mirrors; }
bool ValidReceptor(i32 j) { return j >= 0 && j < MIRROR_C_Receptors; }

// The receptor index of an object, -1 when it is none of them.
i32 ReceptorOf(V* v, OBJ_tdst_GameObject* o) {
  // Without this test a null object would match the first empty receptor entry.
  if (!o) return kNone;
  for (i32 j = 0; j < MIRROR_C_Receptors; ++j)
    if (v->o_Receptors[j].Get() == o) return j;
  return kNone;
}

// The engine call takes an inactive flag, hence the inversion. Objects without the behaviour
// identity flag are left alone.
void SetModifiersActive(OBJ_tdst_GameObject* mirror, i32 bActive) {
  if (mirror && (mirror->ul_IdentityFlags & kBehaviour))
    AI_EvalFunc_OBJSetModifierInactive_C(mirror, kSoundVolumes, -1, bActive ? 0 : 1);
}

// Mirror m goes dark: its light layer off and its light flag cleared.
void Darken(OBJ_tdst_GameObject* self, V* v, i32 m) {
  if (!ValidMirror(m)) return;
  Mirror_Beam_Puzzle_SetLight(self, v->o_Mirrors[m].Get(), v->i_LightMaterial[m], 0);
  v->b_MirrorLit[m] = 0;
}

// The mirror k lit before goes dark (the source stays lit when spared),
// and k lights nothing any more: a later frame does not darken it again
// once another beam has lit it.
void DropTarget(OBJ_tdst_GameObject* self, V* v, i32 k, bool spareSource) {
  // The target can be kNone, which ValidMirror rejects, so calling this again for the same k does
  // nothing.
  const i32 m = v->i_MirrorTarget[k];
  if (!ValidMirror(m)) return;
  // The word test keeps an empty mirror entry from passing as the source when both references give
  // null. A spared source stays lit, yet k still forgets it as its target below.
  if (!(spareSource && v->o_Mirrors[m].ul_Word != 0 && v->o_Mirrors[m].Get() == v->o_Source.Get()))
    Darken(self, v, m);
  v->i_MirrorTarget[k] = kNone;
}

// An empty receiver entry is skipped, and a delay of 0 or less sends at once.
void Post(OBJ_tdst_GameObject* self, OBJ_tdst_GameObject* to, i32 id, float delay) {
  if (!to) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = id;
  m.pst_Sender = self;
  if (delay > 0.0f)
    AI_EvalFunc_MSGSendDelayed_C(to, &m, delay);
  else
    AI_EvalFunc_MSGSend_C(to, &m);
}

// Receptor j met by a beam: switched on the first time (messages, hint,
// glow), its touch time renewed every time.
void TouchReceptor(OBJ_tdst_GameObject* self, V* v, i32 j) {
  // Messages, hint and glow belong to the change from off to on. While the beam stays on the
  // receptor, later frames just renew the time and the hit flag.
  if (v->b_ReceptorOn[j] == 0) {
    i32 id = kMessageOn;
    for (i32 m = 0; m < MIRROR_C_Receivers; ++m) {
      // A kind other than 0 or 1 keeps the id chosen for the receiver before it, because id lives
      // outside the loop: kinds 1, 5, 0 send 111, 111, 110. The first receiver falls back to 110.
      const i32 kind = v->i_SendKind(m, j);
      if (kind == 0)
        id = kMessageOn;
      else if (kind == 1)
        id = kMessageOff;
      if (v->b_ReceptorSends[j] != 0) Post(self, v->o_Receivers(m, j).Get(), id, v->f_SendDelay(m, j));
    }
    Mirror_Beam_Puzzle_SendHint(self, j);
    Mirror_Beam_Puzzle_SetGlow(self, j, 1);
    v->b_ReceptorOn[j] = 1;
  }
  // ReceptorStep measures the release time from here, so a receptor under a steady beam does not
  // time out.
  v->f_LastHit[j] = AI_EvalFunc_TIMEGet_C();
  v->b_ReceptorHit[j] = 1;
}

// The lit mirror k's beam and what it meets.
void LitMirrorStep(OBJ_tdst_GameObject* self, V* v, i32 k) {
  // One frame of a lit mirror: cast, serve a receptor if one was met, then decide which mirror k
  // lights from now on. An object that is no mirror, a receptor included, leaves k without a
  // target.
  OBJ_tdst_GameObject* hit = nullptr;
  Mirror_Beam_Puzzle_CastBeam(self, &hit, k, 1);
  const i32 j = ReceptorOf(v, hit);
  if (j != kNone) TouchReceptor(self, v, j);
  if (!hit) {
    DropTarget(self, v, k, true);
    return;
  }
  i32 d = kNone;
  Mirror_Beam_Puzzle_FindMirror(self, &d, hit);
  if (d == kNone) {
    DropTarget(self, v, k, true);
  } else if (static_cast<u32>(AI_EvalFunc_COLGetReportSurfaceFlags_C(self, 0xFFFF)) & MIRROR_C_MirrorSurface) {
    i32 faces = 0;
    Mirror_Beam_Puzzle_FacesBeam(self, &faces, k, d);
    // A beam on the back of the target ends the step here, and the target recorded earlier stays
    // as it was.
    if (!faces) return;
    // The old target must be dropped before the new one is lit. In a steady beam both are the same
    // mirror d, and dropping it afterwards would darken what was just lit and erase the new
    // target.
    DropTarget(self, v, k, false);
    Mirror_Beam_Puzzle_SetLight(self, hit, v->i_LightMaterial[d], 1);
    v->i_MirrorTarget[k] = d;
    v->b_MirrorLit[d] = 1;
    Vec reflected{};
    Mirror_Beam_Puzzle_ReflectedDirection(self, &reflected, k);
    // The direction of k's beam becomes the light arriving at d. With d greater than k, d casts
    // with it later in the same Step; with d smaller, its turn has passed and it follows in the
    // next Step.
    v->v_Incoming[d] = reflected;
  } else {
    DropTarget(self, v, k, true);
    Mirror_Beam_Puzzle_SetLight(self, hit, v->i_LightMaterial[d], 0);
  }
}

void ReceptorStep(OBJ_tdst_GameObject* self, V* v, i32 j) {
  if (!v->o_Receptors[j].Get()) return;
  // Release needs all three: the receptor is allowed to switch off, the last touch is at least the
  // release time ago, and it is on now. Clearing b_ReceptorOn makes this happen once per
  // switch-on.
  if (v->b_ReceptorReleases[j] != 0 && AI_EvalFunc_TIMEElapsed_C(v->f_LastHit[j], MIRROR_C_ReleaseTime) &&
      v->b_ReceptorOn[j] != 0) {
    // Switching off sends 111 at once to each receiver present; b_ReceptorSends, i_SendKind and
    // f_SendDelay apply to switching on.
    for (i32 m = 0; m < MIRROR_C_Receivers; ++m) Post(self, v->o_Receivers(m, j).Get(), kMessageOff, 0.0f);
    Mirror_Beam_Puzzle_SetGlow(self, j, 0);
    v->b_ReceptorOn[j] = 0;
  }
  // Runs after the release test, so a fall requested above starts in this same frame.
  Mirror_Beam_Puzzle_GlowStep(self, j);
}

// Puts the step routine on track 2, apart from the message routine that Restore puts on track 0.
void StartStep(V* v) {
  v->b_Running = 1;
  AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<MIRROR_C_StepKey>());
}

// Writes one level to both glow layers of the receptor; a material of 0 marks a layer that is not
// used.
void SetGlowLevel(V* v, i32 j, float level) {
  OBJ_tdst_GameObject* receptor = v->o_Receptors[j].Get();
  if (!receptor) return;
  for (i32 layer = 0; layer < MIRROR_C_GlowLayers; ++layer)
    if (const i32 material = v->i_GlowLayers(layer, j); material != 0)
      AI_EvalFunc_GEOSetLayerLevel_C(receptor, material, 0, MOD_FloatArgToInt(level));
  MOD_LogCall("Mirror_Beam_Puzzle_GlowLevel %d %d", j, MOD_FloatArgToInt(level));
}

}  // namespace

// The row count is derived from kLayout, so adding a row needs no change here.
const MOD_tdst_Model MIRROR_gst_Model = {"Mirror_Beam_Puzzle", kLayout,
                                         static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// Worked example: receptor 0 on and hit, mirror 0 lit and the puzzle running give bits 3, 7, 21
// and 31, that is 0x80200088. Bit 31 makes the returned integer negative, so readers should cast
// it back to unsigned before testing bits. Without variables the result is 0.
i32 Mirror_Beam_Puzzle_Pack(OBJ_tdst_GameObject* puzzle) {
  MOD_ProcFrame frame(puzzle);
  V* v = Mirror_Beam_Puzzle_Vars(frame.Instance());
  if (!v) return 0;
  u32 bits = 0;
  for (i32 j = 0; j < MIRROR_C_Receptors; ++j) {
    if (v->b_ReceptorOn[j] != 0) bits |= OnBit(j);
    if (v->b_ReceptorHit[j] != 0) bits |= HitBit(j);
  }
  for (i32 k = 0; k < MIRROR_C_Mirrors; ++k)
    if (v->b_MirrorLit[k] != 0) bits |= LitBit(k);
  if (v->b_StopRequested != 0) bits |= kBitStop;
  if (v->b_Running != 0) bits |= kBitRunning;
  return static_cast<i32>(bits);
}

void Mirror_Beam_Puzzle_Save(OBJ_tdst_GameObject* puzzle) {
  MOD_ProcFrame frame(puzzle);
  V* v = Mirror_Beam_Puzzle_Vars(frame.Instance());
  // An owner key of -1 means the puzzle keeps no state, so nothing is written.
  if (!v || v->ul_OwnerKey == kNoOwnerKey) return;
  const u32 key = static_cast<u32>(v->ul_OwnerKey);
  // FACTSetInteger takes no key and works on the entry found or attached here, so no other factory
  // lookup may come in between. Pack makes none.
  if (!AI_EvalFunc_FACTFind_C(key)) AI_EvalFunc_FACTAttach_C(key);
  AI_EvalFunc_FACTSetInteger_C(Mirror_Beam_Puzzle_Pack(puzzle));
}

void Mirror_Beam_Puzzle_LoadState(OBJ_tdst_GameObject* puzzle) {
  MOD_ProcFrame frame(puzzle);
  V* v = Mirror_Beam_Puzzle_Vars(frame.Instance());
  if (!v || v->ul_OwnerKey == kNoOwnerKey) return;
  // With no entry, or an entry without the integer, the state set up by Init stands.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(v->ul_OwnerKey)) || !AI_EvalFunc_FACTHas_C(kFactoryInteger)) return;
  const u32 bits = static_cast<u32>(AI_EvalFunc_FACTGetInteger_C());
  // Running and stop requested are assigned both ways, unlike the receptor and mirror flags below,
  // which are raised by a set bit and left alone by a clear one.
  v->b_Running = (bits & kBitRunning) ? 1 : 0;
  // With b_AutoStart set, the step routine is started by Restore instead.
  if (v->b_Running != 0 && v->b_AutoStart == 0)
    AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<MIRROR_C_StepKey>());
  v->b_StopRequested = (bits & kBitStop) ? 1 : 0;
  for (i32 j = 0; j < MIRROR_C_Receptors; ++j) {
    if (bits & OnBit(j)) v->b_ReceptorOn[j] = 1;
    if (bits & HitBit(j)) v->b_ReceptorHit[j] = 1;
  }
  for (i32 k = 0; k < MIRROR_C_Mirrors; ++k)
    if (bits & LitBit(k)) v->b_MirrorLit[k] = 1;
  for (i32 j = 0; j < MIRROR_C_Receptors; ++j)
    if (v->b_ReceptorOn[j] != 0) {
      // Times are not saved. Starting from now gives a restored receptor the full release time to
      // be met again, and its glow ramps up anew because Init set the level to 0.
      v->f_LastHit[j] = AI_EvalFunc_TIMEGet_C();
      v->i_GlowState[j] = MIRROR_C_GlowStartRising;
    }
}

// The normal is the mirror's sight direction turned by its tilt about its own X or Z axis, taken
// into world space. It is recomputed each Step, so a mirror that is turned redirects its beam.
void Mirror_Beam_Puzzle_ComputeNormal(OBJ_tdst_GameObject* puzzle, i32 k) {
  MOD_ProcFrame frame(puzzle);
  V* v = Mirror_Beam_Puzzle_Vars(frame.Instance());
  if (!v || !ValidMirror(k)) return;
  OBJ_tdst_GameObject* mirror = v->o_Mirrors[k].Get();
  if (!mirror) return;
  Vec sight{}, axis{}, turned{}, normal{};
  AI_EvalFunc_OBJGetSight_C(mirror, &sight);
  const Vec local = v->b_TiltAboutX[k] != 0 ? Vec{1.0f, 0.0f, 0.0f} : Vec{0.0f, 0.0f, 1.0f};
  AI_EvalFunc_MATHLocalToGlobal_C(mirror, &local, &axis);
  // A tilt that is not a number (bad data) leaves the mirror untilted.
  const float tilt = std::isfinite(v->f_MirrorTilt[k]) ? static_cast<float>(v->f_MirrorTilt[k]) : 0.0f;
  AI_EvalFunc_MATHVecRotate_C(&sight, &axis, tilt, &turned);
  AI_EvalFunc_MATHVecNormalize_C(&turned, &normal);
  v->v_MirrorNormal[k] = normal;
}

// Mirrors the incoming direction on the normal: r = in - 2 (in . n) n. With n = (0, 1, 0) and in =
// (0.6, -0.8, 0) the dot product is -0.8 and r = (0.6, 0.8, 0).
void Mirror_Beam_Puzzle_ReflectedDirection(OBJ_tdst_GameObject* puzzle, MATH_tdst_Vector* out, i32 k) {
  MOD_ProcFrame frame(puzzle);
  *out = Vec{};
  V* v = Mirror_Beam_Puzzle_Vars(frame.Instance());
  if (!v || !ValidMirror(k)) return;
  Vec d = v->v_MirrorNormal[k], in = v->v_Incoming[k];
  // With no incoming light stored, as for a source that no beam has met, the beam leaves straight
  // along the normal.
  if (IsNull(in)) {
    *out = d;
    return;
  }
  AI_EvalFunc_MATHVecNormalize_C(&v->v_MirrorNormal[k], &d);
  AI_EvalFunc_MATHVecNormalize_C(&v->v_Incoming[k], &in);
  // The normalized vectors are written back, so this call also changes the stored normal and
  // incoming light of k.
  v->v_MirrorNormal[k] = d;
  v->v_Incoming[k] = in;
  *out = Add(in, Scale(d, -2.0f * Dot(in, d)));
}

// Draws mirror k's beam and reports what it meets. A lit beam runs along the reflected direction
// to the hit or to its full reach; an unlit one keeps its graphic but ends where it starts, and
// hit stays null. The mirror's modifiers follow the same flag.
void Mirror_Beam_Puzzle_CastBeam(OBJ_tdst_GameObject* puzzle, OBJ_tdst_GameObject** hit, i32 k, i32 bLit) {
  MOD_ProcFrame frame(puzzle);
  *hit = nullptr;
  V* v = Mirror_Beam_Puzzle_Vars(frame.Instance());
  if (!v || !ValidMirror(k)) return;
  OBJ_tdst_GameObject* mirror = v->o_Mirrors[k].Get();
  if (!mirror) return;
  Vec position{}, r{};
  AI_EvalFunc_OBJGetPosition_C(mirror, &position);
  const Vec s = Add(position, v->v_BeamOffset[k]);
  Mirror_Beam_Puzzle_ReflectedDirection(puzzle, &r, k);
  // Reports a start point exactly at the world origin; the cast goes on regardless.
  if (IsNull(s)) AIC_ReportError("Math Error", puzzle);
  // The beam graphic is created on first use and then moved by its id. Init and Remove set the id
  // to -1, which makes the next cast create a new one.
  if (v->i_BeamIds[k] == kNone)
    v->i_BeamIds[k] = MOD_AddLightBeam(puzzle, &s, &s, v->f_BeamWidth, kBeamSpread, MOD_Object(References().look));
  const i32 id = v->i_BeamIds[k];
  AI_EvalFunc_GFXSetVector_C(puzzle, id, 1200, &s);
  Vec end = s;
  if (bLit) {
    OBJ_tdst_GameObject* hero = MOD_Object(1);
    // The ray is cast through the hero, whose zone flags are changed for it. They must be written
    // back right after the cast, before any way out of this function, or the hero keeps the
    // changed flags.
    const i32 saved = AI_EvalFunc_COLGetZDEFlags_C(hero);
    AI_EvalFunc_COLSetZDEFlags_C(hero, kHeroRayFlag, 0);
    OBJ_tdst_GameObject* met = AI_EvalFunc_COLRayCastDir_C(hero, &s, &r, kRayLength, -1, 0, 0, 1);
    AI_EvalFunc_COLWriteZDEFlags_C(hero, saved);
    if (met) {
      Vec point{};
      AI_EvalFunc_COLGetRayHitPoint_C(puzzle, &point);
      // The reflected direction has unit length, so the constant is a distance: a hit 10 units
      // away gives a beam 10.25 long.
      end = Add(point, Scale(r, kPastHit));
      *hit = met;
    } else {
      end = Add(s, Scale(r, kRayLength));
    }
    SetModifiersActive(mirror, 1);
  } else {
    SetModifiersActive(mirror, 0);
  }
  AI_EvalFunc_GFXSetVector_C(puzzle, id, 1201, &end);
  MOD_LogCall("Mirror_Beam_Puzzle_CastBeam %d %d %.9g %.9g %.9g %.9g %.9g %.9g %u", k, bLit, s.x, s.y, s.z, end.x,
              end.y, end.z, plat::PtrToWord(*hit));
}

void Mirror_Beam_Puzzle_FindMirror(OBJ_tdst_GameObject* puzzle, i32* index, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(puzzle);
  *index = kNone;
  V* v = Mirror_Beam_Puzzle_Vars(frame.Instance());
  // A null object would otherwise match an empty entry. If an object stands in several entries,
  // the lowest index wins.
  if (!v || !object) return;
  for (i32 k = 0; k < MIRROR_C_Mirrors; ++k)
    if (v->o_Mirrors[k].Get() == object) {
      *index = k;
      return;
    }
}

// Compares the reversed beam direction with the target's normal. A beam along (1, 0, 0) on a
// normal of (-1, 0, 0) gives 1 and counts as front; a normal of (1, 0, 0) gives -1 and does not,
// nor does a grazing beam with 0. A target with an index above k is judged by the normal of the
// Step before, as its own turn has not come yet.
void Mirror_Beam_Puzzle_FacesBeam(OBJ_tdst_GameObject* puzzle, i32* faces, i32 k, i32 target) {
  MOD_ProcFrame frame(puzzle);
  *faces = 0;
  V* v = Mirror_Beam_Puzzle_Vars(frame.Instance());
  if (!v || !ValidMirror(k) || !ValidMirror(target)) return;
  Vec r{};
  Mirror_Beam_Puzzle_ReflectedDirection(puzzle, &r, k);
  *faces = Dot(Scale(r, -1.0f), v->v_MirrorNormal[target]) > 0.0f ? 1 : 0;
}

// Objects without the visual identity flag are skipped, so callers need not test for it or for
// null.
void Mirror_Beam_Puzzle_SetLight(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* object, i32 material, i32 bOn) {
  if (object && (object->ul_IdentityFlags & kVisual)) AI_EvalFunc_GEOSetLayerActive_C(object, material, 0, bOn);
}

void Mirror_Beam_Puzzle_SendHint(OBJ_tdst_GameObject* puzzle, i32 j) {
  MOD_ProcFrame frame(puzzle);
  V* v = Mirror_Beam_Puzzle_Vars(frame.Instance());
  // A hint of -1 means the receptor has none.
  if (!v || !ValidReceptor(j) || v->i_ReceptorHint[j] == kNone) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 2;
  m.i_Type = MIRROR_C_HintType;
  // The hint number travels as the message value; the hub passes the message on to its listeners.
  m.i_Value = v->i_ReceptorHint[j];
  m.pst_Sender = puzzle;
  IO_ListenerHub_SendToListeners(MOD_Object(References().hub), &m);
}

// Records the request; the level itself moves in GlowStep, which ReceptorStep calls each frame.
void Mirror_Beam_Puzzle_SetGlow(OBJ_tdst_GameObject* puzzle, i32 j, i32 bUp) {
  MOD_ProcFrame frame(puzzle);
  V* v = Mirror_Beam_Puzzle_Vars(frame.Instance());
  if (!v || !ValidReceptor(j)) return;
  v->i_GlowState[j] = bUp ? MIRROR_C_GlowStartRising : MIRROR_C_GlowStartFalling;
}

// One step of receptor j's glow. A start state stamps the time, and the following calls ramp the
// level between the fixed ends 0 and 115: 0.1 s into a rise p is 0.4 and the level 46, and at the
// same point of a fall it is 69. Lit and idle receptors fall through to the default and cost no
// engine call.
void Mirror_Beam_Puzzle_GlowStep(OBJ_tdst_GameObject* puzzle, i32 j) {
  MOD_ProcFrame frame(puzzle);
  V* v = Mirror_Beam_Puzzle_Vars(frame.Instance());
  if (!v || !ValidReceptor(j)) return;
  const float now = AI_EvalFunc_TIMEGet_C();
  const auto progress = [&] {
    const float p = (now - v->f_GlowStart[j]) / MIRROR_C_GlowTime;
    // Capping at 1 makes a late frame land exactly on the end level, which is written before the
    // state moves on.
    return p < 1.0f ? p : 1.0f;
  };
  // A reference, so the assignments below change the stored state.
  i32& state = v->i_GlowState[j];
  switch (state) {
    case MIRROR_C_GlowStartRising:
      v->f_GlowStart[j] = now;
      state = MIRROR_C_GlowRising;
      break;
    case MIRROR_C_GlowRising: {
      const float p = progress();
      SetGlowLevel(v, j, p * static_cast<float>(MIRROR_C_GlowLevel));
      if (p >= 1.0f) state = MIRROR_C_GlowLit;
      break;
    }
    case MIRROR_C_GlowStartFalling:
      v->f_GlowStart[j] = now;
      state = MIRROR_C_GlowFalling;
      break;
    case MIRROR_C_GlowFalling: {
      const float p = progress();
      SetGlowLevel(v, j, static_cast<float>(MIRROR_C_GlowLevel) - p * static_cast<float>(MIRROR_C_GlowLevel));
      if (p >= 1.0f) state = MIRROR_C_GlowDone;
      break;
    }
    case MIRROR_C_GlowDone:
      state = MIRROR_C_GlowIdle;
      break;
    default:
      break;
  }
}

int Mirror_Beam_Puzzle_Init() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(self);
  V* v = Mirror_Beam_Puzzle_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  OBJ_tdst_GameObject* source = v->o_Source.Get();
  for (i32 k = 0; k < MIRROR_C_Mirrors; ++k) {
    OBJ_tdst_GameObject* mirror = v->o_Mirrors[k].Get();
    v->i_MirrorTarget[k] = kNone;
    v->i_BeamIds[k] = kNone;
    // The source is the one mirror lit from the start. The null test keeps empty entries dark when
    // no source is set.
    v->b_MirrorLit[k] = mirror && mirror == source ? 1 : 0;
    if (!mirror) continue;
    // The offset is converted from the mirror's axes to world axes in place, and the copy keeps
    // input and output apart. Running Init twice on the same variables would convert it twice.
    // CastBeam just adds the result to the mirror's position, so turning the mirror later does not
    // turn the offset.
    const Vec stored = v->v_BeamOffset[k];
    AI_EvalFunc_MATHLocalToGlobal_C(mirror, &stored, &v->v_BeamOffset[k]);
    if (mirror->ul_IdentityFlags & kVisual) {
      AI_EvalFunc_OBJDuplicateMaterial_C(mirror);
      // Also applies to the source: its flag says lit, but its light layer starts off.
      Mirror_Beam_Puzzle_SetLight(self, mirror, v->i_LightMaterial[k], 0);
    }
    SetModifiersActive(mirror, 0);
  }
  for (i32 j = 0; j < MIRROR_C_Receptors; ++j) {
    v->b_ReceptorOn[j] = 0;
    v->b_ReceptorHit[j] = 0;
    // Receptors without an object have their flags cleared but no glow set up, in line with
    // ReceptorStep, which skips them.
    if (!v->o_Receptors[j].Get()) continue;
    SetGlowLevel(v, j, 0.0f);
    v->f_GlowStart[j] = 0.0f;
    v->i_GlowState[j] = MIRROR_C_GlowIdle;
  }
  return MOD_C_Done;
}

// Message 110 starts the step routine unless it is already running, which avoids restarting its
// track. Message 111 just raises a flag that is saved with the state; Step does not read it.
// Message 7 of type 1 saves at once.
int Mirror_Beam_Puzzle_Messages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  V* v = Mirror_Beam_Puzzle_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& m) {
    if (m.i_Id == kMessageOn) {
      if (v->b_Running == 0) StartStep(v);
    } else if (m.i_Id == kMessageOff) {
      if (v->b_Running != 0) v->b_StopRequested = 1;
    } else if (m.i_Id == 7 && m.i_Type == 1) {
      Mirror_Beam_Puzzle_Save(self);
    }
  });
  return MOD_C_Done;
}

int Mirror_Beam_Puzzle_Restore() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  V* v = Mirror_Beam_Puzzle_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  Mirror_Beam_Puzzle_LoadState(self);
  // Either one missing, the custom bit or the owner key, is reported, and the puzzle carries on.
  if (!AI_EvalFunc_VCRObjectHasCustomBits_C(self, kCustomSaved) || v->ul_OwnerKey == kNoOwnerKey)
    AIC_ReportError("Mirror_Beam_Puzzle : the state is not kept (owner key or custom bit missing)", self);
  Mirror_Beam_Puzzle_LoadState(self);
  // Must follow the load, which may have cleared b_Running from the saved bits.
  if (v->b_AutoStart != 0) StartStep(v);
  AI_EvalFunc_AITrackChange_C(0, MOD_FunctionOfKey<MIRROR_C_MessagesKey>());
  return MOD_C_Done;
}

int Mirror_Beam_Puzzle_Remove() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  V* v = Mirror_Beam_Puzzle_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Saves first, then destroys the beam graphics and resets their ids so that none is destroyed
  // twice.
  Mirror_Beam_Puzzle_Save(self);
  for (i32 k = 0; k < MIRROR_C_Mirrors; ++k)
    if (v->i_BeamIds[k] != kNone) {
      AI_EvalFunc_GFXDestroy_C(self, v->i_BeamIds[k]);
      v->i_BeamIds[k] = kNone;
    }
  return MOD_C_Done;
}

// Mirrors are handled in index order, so a change travels up the indices within one frame and down
// them a frame later. In a chain 0, 3, 1, turning mirror 0 away darkens 3 at once; 3 then drops 1,
// whose turn has passed, and the beam of 1 disappears in the next Step.
int Mirror_Beam_Puzzle_Step() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  V* v = Mirror_Beam_Puzzle_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  for (i32 k = 0; k < MIRROR_C_Mirrors; ++k) {
    if (!v->o_Mirrors[k].Get()) continue;
    // Must come before the cast, which reflects on this normal.
    Mirror_Beam_Puzzle_ComputeNormal(self, k);
    if (v->b_MirrorLit[k] != 0) {
      LitMirrorStep(self, v, k);
    } else {
      OBJ_tdst_GameObject* none = nullptr;
      Mirror_Beam_Puzzle_CastBeam(self, &none, k, 0);
      // A mirror that has gone dark also puts out the mirror it was lighting, which carries the
      // darkness along the chain.
      DropTarget(self, v, k, false);
    }
  }
  // Receptors come after all mirrors, so a touch in this frame renews the time before the release
  // test reads it.
  for (i32 j = 0; j < MIRROR_C_Receptors; ++j) ReceptorStep(self, v, j);
  return MOD_C_Done;
}

// Redraws the beams from the stored normals, incoming light and lit flags. What they hit is
// ignored, so no mirror is lit or darkened and no receptor is touched.
int Mirror_Beam_Puzzle_RefreshBeams() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  V* v = Mirror_Beam_Puzzle_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  for (i32 k = 0; k < MIRROR_C_Mirrors; ++k) {
    OBJ_tdst_GameObject* hit = nullptr;
    Mirror_Beam_Puzzle_CastBeam(self, &hit, k, v->b_MirrorLit[k] == 1 ? 1 : 0);
  }
  return MOD_C_Done;
}

// Lets Save run as a routine on the current object.
int Mirror_Beam_Puzzle_SaveState() {
  Mirror_Beam_Puzzle_Save(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}
