// The puzzle's finished picture: the rods hung on the mechanism's bones,
// the light beams, the ring's glow, and the rods sliding out.
#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/level/gp13_puzzle/gp13_puzzle.h"
#include "models/level/gp13_puzzle/gp13_refs.h"

using namespace gp13;

namespace {

constexpr float kBeamWidth = 0.6f;
constexpr float kRodOut = 1.9f;
constexpr float kBeamSpread = 1.6f;  // the beams' float 1001

using V = MATH_tdst_Vector;

// A null object yields the zero vector, so callers can pass an unchecked lookup straight in.
V PositionOf(OBJ_tdst_GameObject* o) {
  V p{};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}
// A mirror's beam point: its position lowered by 2.25.
V MirrorPoint(OBJ_tdst_GameObject* o) {
  V p = PositionOf(o);
  p.z -= 2.25f;
  return p;
}

// idAt is a byte offset into the puzzle's variables; the new beam's id is kept there because
// destroying the beam needs it.
void Beam(OBJ_tdst_GameObject* self, u8* v, u32 idAt, const V& a, const V& b) {
  i32 id = 0;
  GP13_Puzzle_CreateBeam(self, &id, &a, &b, kBeamWidth);
  SetInt(v, idAt, id);
}

// x and y are fixed coordinates and only the height follows zFrom; a null zFrom gives height 0.
void PlaceAt(OBJ_tdst_GameObject* o, float x, float y, OBJ_tdst_GameObject* zFrom) {
  if (!o) return;
  const V p{x, y, PositionOf(zFrom).z};
  AI_EvalFunc_OBJSetPosition_C(o, &p);
}

}  // namespace

// Both end points are read for the log before the beam is made, so neither may be null, and the
// beam's id comes back through id.
void GP13_Puzzle_CreateBeam(OBJ_tdst_GameObject* puzzle, i32* id, const MATH_tdst_Vector* start,
                            const MATH_tdst_Vector* end, float width) {
  MOD_ProcFrame frame(puzzle);
  MOD_LogCall("GP13_Puzzle_CreateBeam %.9g %.9g %.9g %.9g %.9g %.9g", start->x, start->y, start->z, end->x, end->y,
              end->z);
  *id = MOD_AddLightBeam(puzzle, start, end, width, kBeamSpread, MOD_Object(TheRefs().beamGraphic));
}

void GP13_Puzzle_SetRingLevel(OBJ_tdst_GameObject* puzzle, i32 level) {
  MOD_ProcFrame frame(puzzle);
  u8* v = GP13_Puzzle_Vars(frame.Instance());
  OBJ_tdst_GameObject* ring = v ? Obj(v, GP13_C_Ring) : nullptr;
  if (!ring) return;
  // Materials 0 to 7 of the ring get the same level on layer 2.
  for (i32 m = 0; m < 8; ++m) AI_EvalFunc_GEOSetLayerLevel_C(ring, m, 2, level);
}

// Sets each rod at its end position at the height of its bone, then parents it to that bone.
void GP13_Puzzle_PlaceRodsFinal(OBJ_tdst_GameObject* puzzle) {
  MOD_ProcFrame frame(puzzle);
  u8* v = GP13_Puzzle_Vars(frame.Instance());
  if (!v) return;
  const GP13_tdst_Rod* r = GP13_gast_Rods;
  PlaceAt(Obj(v, r[0].rod), 46.8571f, 55.8715f, Obj(v, r[0].bone));
  PlaceAt(Obj(v, r[3].rod), 23.2077f, 55.8905f, Obj(v, r[3].bone));
  PlaceAt(Obj(v, r[1].rod), 46.8409f, 32.1747f, Obj(v, r[1].bone));
  PlaceAt(Obj(v, r[2].rod), 23.1621f, 32.1481f, Obj(v, r[2].bone));
  // Rod 0 ends up facing the other way. The sight is negated relative to its current value, so a
  // second call would turn the rod back.
  if (OBJ_tdst_GameObject* rod0 = Obj(v, r[0].rod)) {
    V s{};
    AI_EvalFunc_OBJGetSight_C(rod0, &s);
    const V back{-s.x, -s.y, -s.z};
    AI_EvalFunc_OBJSetSight_C(rod0, &back);
  }
  for (i32 i : {0, 1, 3, 2})
    if (OBJ_tdst_GameObject* rod = Obj(v, r[i].rod)) AI_EvalFunc_OBJSetFather_C(rod, Obj(v, r[i].bone));
}

// Rebuilds the finished state in one go, without playing the steps that lead to it: beams, lit
// materials, door, gate and body, then the step counter.
void GP13_Puzzle_RestoreBeams(OBJ_tdst_GameObject* puzzle) {
  MOD_ProcFrame frame(puzzle);
  u8* v = GP13_Puzzle_Vars(frame.Instance());
  if (!v) return;
  SetInt(v, GP13_C_BeamsStarted, 1);
  Tell(Obj(v, GP13_C_Door), 2, 207);
  if (OBJ_tdst_GameObject* gate = Obj(v, GP13_C_Gate)) AI_EvalFunc_ACTSetAction_C(gate, 0);
  const V ring = PositionOf(Obj(v, GP13_C_Ring));
  // The first beam falls onto the ring from 20 units straight above it.
  const V top{ring.x, ring.y, ring.z + 20.0f};
  Beam(puzzle, v, 600, top, ring);
  GP13_Puzzle_SetRingLevel(puzzle, Int(v, GP13_C_LevelRingFinal));
  const u32 mirrors[4] = {GP13_C_Mirror0, GP13_C_Mirror1, GP13_C_Mirror2, GP13_C_Mirror3};
  for (i32 i = 0; i < 4; ++i) Beam(puzzle, v, 604 + 4 * static_cast<u32>(i), ring, MirrorPoint(Obj(v, mirrors[i])));
  // Mirrors 2 and 3 are crossed with rods 3 and 2. For i = 2 the beam from mirror 2 ends at the
  // socket of rod 3, and its id goes to 620 + 8 = 628.
  const i32 socketOfMirror[4] = {0, 1, 3, 2};
  for (i32 i = 0; i < 4; ++i)
    Beam(puzzle, v, 620 + 4 * static_cast<u32>(i), MirrorPoint(Obj(v, mirrors[i])),
         PositionOf(Obj(v, GP13_gast_Rods[socketOfMirror[i]].socket)));
  for (i32 i = 0; i < 4; ++i) {
    const GP13_tdst_Rod& r = GP13_gast_Rods[socketOfMirror[i]];
    // The socket of rod 0 gets the full 255, while the other three take the level held in the
    // puzzle's variables.
    if (OBJ_tdst_GameObject* s = Obj(v, r.socket))
      AI_EvalFunc_GEOSetLayerLevel_C(s, static_cast<i32>(r.socketMaterial), 0,
                                     socketOfMirror[i] == 0 ? 255 : Int(v, GP13_C_LevelLit));
  }
  // The ids follow the same crossed order, so slot 636 + 8 = 644 holds the carrier-to-bone beam of
  // rod 3.
  const i32 boneOrder[4] = {0, 1, 3, 2};
  for (i32 i = 0; i < 4; ++i) {
    const GP13_tdst_Rod& r = GP13_gast_Rods[boneOrder[i]];
    Beam(puzzle, v, 636 + 4 * static_cast<u32>(i), PositionOf(Obj(v, r.carrier)), PositionOf(Obj(v, r.bone)));
  }
  if (OBJ_tdst_GameObject* m = Obj(v, GP13_C_Mirror0))
    AI_EvalFunc_GEOSetLayerLevel_C(m, 25, 2, Int(v, GP13_C_LevelMirror));
  if (OBJ_tdst_GameObject* lamp = Obj(v, GP13_C_Lamp))
    AI_EvalFunc_GEOSetLayerLevel_C(lamp, 1, 0, Int(v, GP13_C_LevelLampFinal));
  if (OBJ_tdst_GameObject* body = Obj(v, GP13_C_Body)) AI_EvalFunc_ACTSetAction_C(body, 1);
  SetInt(v, GP13_C_Step, 51);
  SetFloat(v, GP13_C_Progress, 0.0f);
}

// Advances the rods by one frame and is meant to be called until allOut turns 1. Rod state 2 means
// fully out, and such a rod is skipped from then on.
void GP13_Puzzle_PushRodsOut(OBJ_tdst_GameObject* puzzle, i32* allOut) {
  MOD_ProcFrame frame(puzzle);
  *allOut = 0;
  u8* v = GP13_Puzzle_Vars(frame.Instance());
  if (!v) return;
  const float now = AI_EvalFunc_TIMEGet_C();
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  for (i32 i = 0; i < 4; ++i) {
    const GP13_tdst_Rod& r = GP13_gast_Rods[i];
    if (RodState(v, i) == 2) continue;
    // The rods start one after another: with a delay of 0.5, rod 3 waits until 1.5 after the timer
    // start.
    if (!(now > Float(v, GP13_C_TimerStart) + static_cast<float>(i) * Float(v, GP13_C_Delay))) continue;
    // Element 0 lies 4 bytes past GP13_C_RodOut, so rod 2 is at offset +12.
    const u32 outAt = GP13_C_RodOut + 4 + 4 * static_cast<u32>(i);
    const float out = Float(v, outAt);
    // A distance of exactly zero marks a rod that has not moved yet, which is when the effect at
    // hostA is due.
    if (out == 0.0f) {
      OBJ_tdst_GameObject* host = Obj(v, r.hostA);
      const V p = PositionOf(host), zero{0, 0, 0};
      if (host) AI_EvalFunc_GROAddElement_C(host, &p, &zero, &zero, &zero, nullptr);
    }
    float step = dt;
    // The last step is cut so that the total is exactly kRodOut: at 1.89 with a frame of 0.02, the
    // rod moves only 0.01.
    if (out + step >= kRodOut) {
      step = kRodOut - out;
      SetFloat(v, outAt, kRodOut);
      SetInt(v, GP13_C_RodState + 4 * static_cast<u32>(i), 2);
      OBJ_tdst_GameObject* host = Obj(v, r.hostB);
      const V p = PositionOf(host), zero{0, 0, 0};
      if (host) AI_EvalFunc_GROAddElement_C(host, &p, &zero, &zero, &zero, nullptr);
    } else {
      SetFloat(v, outAt, out + step);
    }
    if (OBJ_tdst_GameObject* rod = Obj(v, r.rod)) {
      V s{};
      AI_EvalFunc_OBJGetSight_C(rod, &s);
      V p = PositionOf(rod);
      // The rod slides against its sight, one sight length per second, since the step is the frame
      // time itself.
      p.x -= s.x * step;
      p.y -= s.y * step;
      p.z -= s.z * step;
      AI_EvalFunc_OBJSetPosition_C(rod, &p);
    }
  }
  // The states are read again after the loop, so the call that finishes the last rod already
  // reports 1.
  i32 all = 1;
  for (i32 i = 0; i < 4; ++i) all &= RodState(v, i) == 2 ? 1 : 0;
  *allOut = all;
}

// Works on the current object and instance rather than on a passed puzzle. The 13 ids are one beam
// onto the ring and four each for mirrors, sockets and bones.
int GP13_Puzzle_DestroyBeams() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = GP13_Puzzle_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  for (u32 i = 0; i < 13; ++i) AI_EvalFunc_GFXDestroy_C(self, Int(v, GP13_C_BeamIds + 4 * i));
  return MOD_C_Done;
}
