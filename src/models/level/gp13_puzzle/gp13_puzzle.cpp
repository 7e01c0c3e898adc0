/*
 * Runs a puzzle in which four rods move between wall slots and a platform that two handles lift
 * and turn. Init sets the starting values and InitLinks, which must follow it, loads a saved state
 * over them. Messages turns requests into a step number and starts the move track; MoveTrack
 * advances that step each turn, with its progress kept in the vars, and closes it through EndA or
 * EndB. These recompute what the handles may do, and UpdateHandleLimits is also where the solved
 * position is recognised and state 2 becomes 3.
 */
#include "models/level/gp13_puzzle/gp13_puzzle.h"

#include <bit>
#include <vector>

#include "ai/interp/ai_factory.h"
#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/camera/camera/camera.h"
#include "models/level/gp13_puzzle/gp13_refs.h"
#include "models/mechanisms/io_rotating_lever/io_rotating_lever.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/level/timed_queue/timed_queue.h"
#include "models/mechanisms/vcr_control/vcr_control.h"
#include "sound/sndi/sndi.h"

using namespace gp13;

// The row index is the rod number used throughout, also for kHolders and the rod states. Apart
// from socketMaterial and boneChannel, the fields are byte offsets into the puzzle's vars, where
// object references are kept.
const GP13_tdst_Rod GP13_gast_Rods[4] = {
    {696, 232, 420, 560, 60, 356, 720, 468, 10, 660, 704},
    {248, 724, 360, 388, 52, 564, 464, 364, 11, 416, 460},
    {700, 728, 340, 316, 59, 244, 228, 292, 12, 288, 320},
    {568, 588, 256, 716, 58, 456, 252, 712, 13, 664, 708},
};

namespace {

// Zone-2 tags of a rod's holders: in its wall slot, or aboard.
struct Holder {
  // Offset of the holder object in the vars.
  u32 at;
  i32 inSlot, aboard;
};
// Tags are bit sets that GP13_Puzzle_UpdateHandleLimits reads: bits 0 and 1 for the lift handle, 2
// and 3 for the turn handle. For rod 0, 12 (binary 1100) has only the turn bits, and 13 (1101)
// adds bit 0.
const std::vector<Holder> kHolders[4] = {
    {{472, 12, 13}}, {{424, 14, 15}}, {{212, 0, 2}, {344, 11, 15}, {372, 7, 15}}, {{400, 2, 10}}};

const char* const kNoZoneTexts[4] = {
    "Invalid collision zone where NEW_MOON_ROD is.  Make sure that the ZDE is correctly loaded",
    "Invalid collision zone where CRESCENT_MOON_ROD is.  Make sure that the ZDE is correctly loaded",
    "Invalid collision zone where HALF_MOON_ROD is.  Make sure that the ZDE is correctly loaded",
    "Invalid collision zone where FULL_MOON_ROD is.  Make sure that the ZDE is correctly loaded"};

// About 1.59 units a second, so a lift of 5 takes about 3.14 s at factor 1.
constexpr float kLiftRate = 2.5f / 1.570796f;
constexpr float kTurnRate = 0.5f;
// Length of one rod slide; at one unit a second it takes 1.64 s.
constexpr float kRodSlide = 1.64f;

OBJ_tdst_GameObject* Socket(u8* v, i32 i) { return Obj(v, GP13_gast_Rods[i].socket); }

// The socket's glow: lit (255 for rod 0, the level at 192 for the others)
// or unlit (the level at 688).
void SocketLevel(u8* v, i32 i, bool lit) {
  const i32 level = lit ? (i == 0 ? 255 : Int(v, GP13_C_LevelLit)) : Int(v, GP13_C_LevelUnlit);
  if (OBJ_tdst_GameObject* s = Socket(v, i))
    AI_EvalFunc_GEOSetLayerLevel_C(s, static_cast<i32>(GP13_gast_Rods[i].socketMaterial), 0, level);
}

void ElementAtHost(u8* v, u32 at) {
  OBJ_tdst_GameObject* host = Obj(v, at);
  if (!host) return;
  MATH_tdst_Vector p{};
  AI_EvalFunc_OBJGetPosition_C(host, &p);
  const MATH_tdst_Vector zero{0, 0, 0};
  AI_EvalFunc_GROAddElement_C(host, &p, &zero, &zero, &zero, nullptr);
}

void MoveBy(OBJ_tdst_GameObject* o, float dx, float dy, float dz) {
  if (!o) return;
  MATH_tdst_Vector p{};
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  p.x += dx;
  p.y += dy;
  p.z += dz;
  AI_EvalFunc_OBJSetPosition_C(o, &p);
}

void Father(OBJ_tdst_GameObject* child, OBJ_tdst_GameObject* father) {
  if (child) AI_EvalFunc_OBJSetFather_C(child, father);
}
void Detach(OBJ_tdst_GameObject* o) {
  if (o) AI_EvalFunc_OBJDetachFather_C(o);
}

// The lines of a rod taken aboard, A rods being aboard before the move.
void AboardLines(u8* v, i32 rod, i32 a) {
  struct Own {
    i32 count, line;
    u32 said;
  };
  const Own own[3] = {{1, 7, GP13_C_Line7Said}, {3, 9, GP13_C_Line9Said}, {2, 8, GP13_C_Line8Said}};
  if (rod == 3) {
    if (a == 0 && !Int(v, GP13_C_Line6Said)) {
      GuideSays(v, 6, 0, 1.0f);
      SetInt(v, GP13_C_Line6Said, 1);
    }
  } else if (rod >= 0 && rod < 3) {
    const Own& o = own[rod];
    if (a == o.count) {
      if (!Int(v, o.said)) {
        GuideSays(v, o.line, 2, 1.0f);
        SetInt(v, o.said, 1);
      }
    } else if (a != 0 || Int(v, GP13_C_Line22Said)) {
      GuideSays(v, 26, 2, 1.0f);
    } else {
      GuideSays(v, 22, 2, 1.0f);
      SetInt(v, GP13_C_Line22Said, 1);
    }
  }
  if (!Int(v, GP13_C_Line28Said)) {
    GuideSays(v, 28, 0, 1.0f);
    SetInt(v, GP13_C_Line28Said, 1);
  }
}

void PlaySound(OBJ_tdst_GameObject* self, u8* v, u32 at) {
  const i32 sound = Int(v, at);
  // Zero means that no sound is set.
  if (!sound) return;
  MOD_LogCall("AI_EvalFunc_SNDPlay_C %u 2 %d", plat::PtrToWord(self), sound);
  AI_EvalFunc_SNDPlay_C(self, 2, static_cast<u32>(sound));
}

// The end of a platform move (steps 0-3).
void EndA(OBJ_tdst_GameObject* self, u8* v, i32 bRaise, i32 bLower) {
  // Must be cleared before GP13_Puzzle_LightAlignedSocket, which updates the handle limits only
  // while both MoveRunning and Busy are 0.
  SetInt(v, GP13_C_MoveRunning, 0);
  AI_EvalFunc_AITrackCurEnd_C();
  if (!Int(v, GP13_C_Busy)) {
    GP13_Puzzle_LightAlignedSocket(self);
    GP13_Puzzle_LockHandles(self, 0);
  }
  GP13_Puzzle_MoveFeedback(self, 0, bRaise, bLower);
}

// The end of a rod move (steps 20 and 21).
void EndB(OBJ_tdst_GameObject* self, u8* v, i32 rod) {
  const GP13_tdst_Rod& r = GP13_gast_Rods[rod];
  // The carrier was detached from the platform for the slide; from here on it moves with the
  // platform again.
  Father(Obj(v, r.carrier), Obj(v, GP13_C_Platform));
  Tell(Obj(v, r.signal), 111, 0);
  // Ends the move track before the limits are updated, because a solved puzzle puts a new routine
  // on track 2 in there.
  AI_EvalFunc_AITrackCurEnd_C();
  GP13_Puzzle_UpdateHandleLimits(self);
  GP13_Puzzle_LockHandles(self, 0);
  PlaySound(self, v, GP13_C_SoundRodEnd);
  // The answer 207 needs both a finished move and a request (message 250), in either order.
  // Whichever comes second sends it and clears both flags; here the move finishes, and the other
  // half is in GP13_Puzzle_Messages.
  SetInt(v, GP13_C_ReplyDue, 1);
  if (Int(v, GP13_C_ReplyRequested)) {
    Tell(Obj(v, r.socket), 207, 0);
    SetInt(v, GP13_C_ReplyRequested, 0);
    SetInt(v, GP13_C_ReplyDue, 0);
  }
}

void SetLimits(u8* v, u32 handle, float up, float down) {
  IO_RotatingLever_SetAngleLimits(Obj(v, handle), up, down);
}

}  // namespace

// ---------------------------------------------------------------------------
// Procedures

void GP13_Puzzle_SaveState(OBJ_tdst_GameObject* puzzle) {
  MOD_ProcFrame frame(puzzle);
  u8* v = GP13_Puzzle_Vars(frame.Instance());
  if (!v) return;
  const i32 key = Int(v, GP13_C_OwnerKey);
  if (key == -1) {
    AIC_ReportError("Key not set.  Can't SAVE GP13 puzzle state.");
    return;
  }
  // The first save attaches the fact; later ones overwrite its integer.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(key))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(key));
  AI_EvalFunc_FACTSetInteger_C(Int(v, GP13_C_State));
}

void GP13_Puzzle_LoadState(OBJ_tdst_GameObject* puzzle) {
  MOD_ProcFrame frame(puzzle);
  u8* v = GP13_Puzzle_Vars(frame.Instance());
  if (!v) return;
  const i32 key = Int(v, GP13_C_OwnerKey);
  if (key == -1) {
    AIC_ReportError("Key not set.  Can't LOAD GP13 puzzle state.");
    return;
  }
  // With nothing saved, the state from GP13_Puzzle_Init stands.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(key)) || !AI_EvalFunc_FACTHas_C(AI_C_FactoryInteger)) return;
  const i32 state = AI_EvalFunc_FACTGetInteger_C();
  SetInt(v, GP13_C_State, state);
  // Only states 4 and 5 rebuild the scene, with the rods in their final places; any other saved
  // value is stored and nothing is moved.
  if (state == 4) {
    GP13_Puzzle_PlaceRodsFinal(puzzle);
    if (OBJ_tdst_GameObject* lamp = Obj(v, GP13_C_Lamp))
      AI_EvalFunc_GEOSetLayerLevel_C(lamp, 1, 0, Int(v, GP13_C_LevelLampFinal));
    SetInt(v, GP13_C_State, 4);
    SetInt(v, GP13_C_Step, 40);
    VCR_Control_RaiseAvailableTime(MOD_Object(TheRefs().vcr), 1.0f);
  } else if (state == 5) {
    GP13_Puzzle_PlaceRodsFinal(puzzle);
    GP13_Puzzle_RestoreBeams(puzzle);
  }
}

void GP13_Puzzle_IsAligned(OBJ_tdst_GameObject* puzzle, i32* out, OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b) {
  MOD_ProcFrame frame(puzzle);
  *out = 0;
  // The result is already 0 here, so a missing object counts as not aligned.
  if (!a || !b) return;
  MATH_tdst_Vector pa{}, pb{}, sa{}, sb{};
  AI_EvalFunc_OBJGetPosition_C(a, &pa);
  AI_EvalFunc_OBJGetPosition_C(b, &pb);
  AI_EvalFunc_OBJGetSight_C(a, &sa);
  AI_EvalFunc_OBJGetSight_C(b, &sb);
  // Only height and direction count, not x and y: a height difference of 0.9 passes and 1.0 does
  // not, and the sights must agree within 0.1.
  const float dz = pa.z - pb.z;
  *out = (dz < 1.0f && dz > -1.0f && AI_EvalFunc_MATHVecEqualTol_C(&sa, &sb, 0.1f)) ? 1 : 0;
}

void GP13_Puzzle_LockHandles(OBJ_tdst_GameObject* puzzle, i32 bLock) {
  MOD_ProcFrame frame(puzzle);
  u8* v = GP13_Puzzle_Vars(frame.Instance());
  if (!v) return;
  IO_RotatingLever_SetBlocked(Obj(v, GP13_C_TurnHandle), bLock);
  IO_RotatingLever_SetBlocked(Obj(v, GP13_C_LiftHandle), bLock);
}

// Sets how far each handle may turn either way: kQuarter for an open direction, -1 for a closed
// one. Level 5 is handled apart, since it is the only level where the puzzle can be solved; below
// it, the tags of the objects holding the aboard rods decide.
void GP13_Puzzle_UpdateHandleLimits(OBJ_tdst_GameObject* puzzle) {
  MOD_ProcFrame frame(puzzle);
  u8* v = GP13_Puzzle_Vars(frame.Instance());
  if (!v) return;
  const i32 level = Int(v, GP13_C_Level);
  if (level == 5) {
    // Solved means that no rod is left in its slot (state 1) and that rod 0's carrier lines up
    // with its bone on the body.
    bool solved = true;
    for (i32 i = 0; i < 4; ++i)
      if (RodState(v, i) == 1) solved = false;
    if (solved) {
      i32 aligned = 0;
      GP13_Puzzle_IsAligned(puzzle, &aligned, Obj(v, GP13_gast_Rods[0].carrier), Obj(v, GP13_gast_Rods[0].bone));
      solved = aligned != 0;
    }
    // Not solved at the top: the turn handle is closed and the lift handle opens only downwards.
    if (!solved) {
      SetLimits(v, GP13_C_TurnHandle, -1.0f, -1.0f);
      SetLimits(v, GP13_C_LiftHandle, -1.0f, kQuarter);
      return;
    }
    GP13_Puzzle_LockHandles(puzzle, 1);
    // Leaving state 2 also stops further moves, as GP13_Puzzle_Messages takes move requests in
    // that state alone.
    SetInt(v, GP13_C_State, 3);
    SetInt(v, GP13_C_Step, 30);
    SetFloat(v, GP13_C_Progress, AI_EvalFunc_TIMEGet_C());
    Tell(Obj(v, GP13_C_SolveTarget), 110, 0);
    GuideSays(v, 11, 2, 1.0f);
    AI_EvalFunc_AITrackChange_C(2, TheRefs().solved);
    SetLimits(v, GP13_C_TurnHandle, -1.0f, -1.0f);
    SetLimits(v, GP13_C_LiftHandle, -1.0f, -1.0f);
    SetFloat(v, GP13_C_TimerStart, AI_EvalFunc_TIMEGet_C());
    SetFloat(v, GP13_C_Delay, 0.7f);
    SetInt(v, GP13_C_GuideStep, 5);
    return;
  }
  // Starts with all bits set, so that the first AND keeps a tag as it is. A direction stays open
  // only if every holder allows it: 13 and 15 give 13, where bit 1 is clear, so the lift handle's
  // up limit is -1 and the other three are kQuarter.
  i32 flags = -1;
  for (i32 i = 0; i < 4; ++i) {
    // Rods in their slots (state 1) do not restrict the platform.
    if (RodState(v, i) != 0) continue;
    OBJ_tdst_GameObject* rod = Obj(v, GP13_gast_Rods[i].rod);
    // A count of 1 followed by room for one object word, handed to the query as raw bytes.
    struct {
      i32 count;
      u32 object;
    } found = {1, 0};
    // Every object may hold a rod: an include mask of all bits, as an empty
    // mask would let no object pass and every aboard rod be reported.
    if (rod) AI_EvalFunc_COLQueryObjects_C(rod, reinterpret_cast<u8*>(&found), 2, 2, -1, 0, 0);
    OBJ_tdst_GameObject* holder = rod ? MOD_Object(found.object) : nullptr;
    if (!holder) {
      AIC_ReportError(kNoZoneTexts[i]);
      continue;
    }
    flags &= AI_EvalFunc_COLZDEGetTag_C(holder, 2);
  }
  SetInt(v, GP13_C_ZoneFlags, flags);
  // Still -1 when no aboard rod gave a tag, for example with all rods in their slots. The level
  // alone then decides: levels 1 to 3 open the lift both ways, level 0 only upwards, and turning
  // is free.
  if (flags < 0) {
    if (level == 5) SetLimits(v, GP13_C_LiftHandle, -1.0f, kQuarter);
    else if (level >= 1 && level <= 3) SetLimits(v, GP13_C_LiftHandle, kQuarter, kQuarter);
    else SetLimits(v, GP13_C_LiftHandle, kQuarter, -1.0f);
    SetLimits(v, GP13_C_TurnHandle, kQuarter, kQuarter);
    return;
  }
  auto bit = [&](i32 n) { return (flags & (1 << n)) ? kQuarter : -1.0f; };
  SetLimits(v, GP13_C_LiftHandle, bit(1), bit(0));
  SetLimits(v, GP13_C_TurnHandle, bit(2), bit(3));
}

void GP13_Puzzle_LightAlignedSocket(OBJ_tdst_GameObject* puzzle) {
  MOD_ProcFrame frame(puzzle);
  u8* v = GP13_Puzzle_Vars(frame.Instance());
  if (!v) return;
  // Skipped while a platform move is under way, when the level and the holders are about to
  // change.
  if (!Int(v, GP13_C_Busy) && !Int(v, GP13_C_MoveRunning)) GP13_Puzzle_UpdateHandleLimits(puzzle);
  for (i32 i = 0; i < 4; ++i) {
    const GP13_tdst_Rod& r = GP13_gast_Rods[i];
    i32 aligned = 0;
    GP13_Puzzle_IsAligned(puzzle, &aligned, Obj(v, r.carrier), Obj(v, r.wallTarget));
    // The first aligned rod ends the search, so one call lights at most one socket. Nothing is put
    // out here; GP13_Puzzle_Messages does that for all four when the next platform move starts.
    if (!aligned) continue;
    SocketLevel(v, i, true);
    Tell(Obj(v, r.socket), 110, 0);
    if (RodState(v, i) == 1) {
      Tarvek_SetInputEnabled(Obj(v, GP13_C_Hero), 0);
      Tell(Obj(v, r.indicator), 110, 0);
    }
    return;
  }
}

void GP13_Puzzle_MoveFeedback(OBJ_tdst_GameObject* puzzle, i32 bStart, i32 bRaise, i32 bLower) {
  MOD_ProcFrame frame(puzzle);
  u8* v = GP13_Puzzle_Vars(frame.Instance());
  if (!v) return;
  const Refs& r = TheRefs();
  CAM_Main_StartShake(MOD_Object(r.camera), 0.5f, 0.3f, 0.5f, 1, 0.0f, 0.0f);
  TimedQueue_AddEntry(MOD_Object(r.queue), 1, 0.5f, 140.0f, 140.0f);
  u32 at;
  // Raise wins over lower, and with neither set the move is a turn.
  if (bRaise) at = bStart ? GP13_C_SoundRaiseStart : GP13_C_SoundRaiseEnd;
  else if (bLower) at = bStart ? GP13_C_SoundLowerStart : GP13_C_SoundLowerEnd;
  else at = bStart ? GP13_C_SoundTurnStart : GP13_C_SoundTurnEnd;
  const u32 sound = static_cast<u32>(Int(v, at));
  if (bStart) {
    MOD_LogCall("AI_EvalFunc_SNDPlayMenuSound_C %u 2 %u", plat::PtrToWord(puzzle), sound);
    // The handle is kept so that GP13_Puzzle_StopLoopSound can stop this sound later; the end
    // sound needs none.
    SetInt(v, GP13_C_LoopSound, AI_EvalFunc_SNDPlayMenuSound_C(puzzle, 2, sound));
  } else {
    MOD_LogCall("AI_EvalFunc_SNDPlay_C %u 2 %u", plat::PtrToWord(puzzle), sound);
    AI_EvalFunc_SNDPlay_C(puzzle, 2, sound);
  }
}

void GP13_Puzzle_LiftStep(OBJ_tdst_GameObject* puzzle, i32* done, i32 bUp, i32 distance, float factor) {
  MOD_ProcFrame frame(puzzle);
  *done = 0;
  u8* v = GP13_Puzzle_Vars(frame.Instance());
  if (!v) return;
  float step = AI_EvalFunc_TIMEGetDt_C() * kLiftRate * factor;
  const float progress = Float(v, GP13_C_Progress);
  const float d = static_cast<float>(distance);
  // The last step is cut so that the total is exactly the distance: at progress 4.98 of 5, a step
  // of 0.05 moves only 0.02. Progress is not written then, so the caller has to reset it before
  // the next move.
  if (progress + step >= d) {
    step = d - progress;
    *done = 1;
  } else {
    SetFloat(v, GP13_C_Progress, progress + step);
  }
  const float dz = bUp ? step : -step;
  // The platform and its part must get the same step, or they would drift apart.
  MoveBy(Obj(v, GP13_C_Platform), 0, 0, dz);
  MoveBy(Obj(v, GP13_C_PlatformPart), 0, 0, dz);
}

void GP13_Puzzle_LiftStepNormal(OBJ_tdst_GameObject* puzzle, i32* done, i32 bUp, i32 distance) {
  GP13_Puzzle_LiftStep(puzzle, done, bUp, distance, 1.0f);
}

void GP13_Puzzle_TurnStep(OBJ_tdst_GameObject* puzzle, i32* done, i32 bPositive, float angle) {
  MOD_ProcFrame frame(puzzle);
  *done = 0;
  u8* v = GP13_Puzzle_Vars(frame.Instance());
  if (!v) return;
  GP13_Puzzle_SpawnDust(puzzle);
  float step = AI_EvalFunc_TIMEGetDt_C() * kTurnRate;
  const float turned = Float(v, GP13_C_TurnDone);
  // Cut like the last step of GP13_Puzzle_LiftStep, so that rounding does not build up over many
  // turns; the caller resets TurnDone.
  if (turned + step > angle) {
    step = angle - turned;
    *done = 1;
  } else {
    SetFloat(v, GP13_C_TurnDone, turned + step);
  }
  MOD_LogCall("GP13_Puzzle_Turn %.9g", bPositive ? step : -step);
  if (OBJ_tdst_GameObject* platform = Obj(v, GP13_C_Platform))
    AI_EvalFunc_OBJRotateGlobalZ_C(platform, bPositive ? step : -step);
}

void GP13_Puzzle_SpawnDust(OBJ_tdst_GameObject* puzzle) {
  MOD_ProcFrame frame(puzzle);
  u8* v = GP13_Puzzle_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* dust = Obj(v, GP13_C_DustSource);
  // At most one element every 0.05 s, however often the turn step calls.
  if (!dust || !AI_EvalFunc_TIMEElapsed_C(Float(v, GP13_C_LastDust), 0.05f)) return;
  MATH_tdst_Vector d{AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f), AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f), 0.0f};
  // A zero vector has no direction to stretch. LastDust is left alone, so the next call tries
  // again.
  if (d.x == 0.0f && d.y == 0.0f) return;
  // Puts the dust on a circle of radius 4.8 around the platform's position, 22.25 above it.
  AI_EvalFunc_MATHVecSetNorm_C(&d, 4.8f);
  SetFloat(v, GP13_C_LastDust, AI_EvalFunc_TIMEGet_C());
  MATH_tdst_Vector p{};
  if (OBJ_tdst_GameObject* platform = Obj(v, GP13_C_Platform)) AI_EvalFunc_OBJGetPosition_C(platform, &p);
  const MATH_tdst_Vector at{p.x + d.x, p.y + d.y, p.z + 22.25f};
  const MATH_tdst_Vector ux{1, 0, 0}, uy{0, 1, 0}, uz{0, 0, 1};
  AI_EvalFunc_GROAddElement_C(dust, &at, &ux, &uy, &uz, nullptr);
}

void GP13_Puzzle_MoveRod(OBJ_tdst_GameObject* puzzle, i32* done, i32 rod, i32 kind) {
  MOD_ProcFrame frame(puzzle);
  *done = 1;
  u8* v = GP13_Puzzle_Vars(frame.Instance());
  // done is already 1, so a wrong rod number, or a kind that is no slide, ends the step at once
  // and does not leave the track waiting.
  if (!v || rod < 0 || rod > 3) return;
  const GP13_tdst_Rod& r = GP13_gast_Rods[rod];
  if (kind == 6 || kind == 7) {
    float step = AI_EvalFunc_TIMEGetDt_C();
    const float progress = Float(v, GP13_C_Progress);
    // Only an unfinished slide stores its progress and sets done back to 0; the last step is cut
    // to end at kRodSlide.
    if (progress + step >= kRodSlide) {
      step = kRodSlide - progress;
    } else {
      SetFloat(v, GP13_C_Progress, progress + step);
      *done = 0;
    }
    // The carrier moves along its sight by d and the wall target along its own by -d, so an
    // aligned pair moves in opposite directions. Kind 7 reverses kind 6, and the two together
    // bring both back to where they began.
    const float d = kind == 6 ? -1.0f : 1.0f;
    OBJ_tdst_GameObject* carrier = Obj(v, r.carrier);
    OBJ_tdst_GameObject* wall = Obj(v, r.wallTarget);
    if (carrier) {
      MATH_tdst_Vector s{};
      AI_EvalFunc_OBJGetSight_C(carrier, &s);
      MoveBy(carrier, d * s.x * step, d * s.y * step, d * s.z * step);
    }
    if (wall) {
      MATH_tdst_Vector s{};
      AI_EvalFunc_OBJGetSight_C(wall, &s);
      MoveBy(wall, -d * s.x * step, -d * s.y * step, -d * s.z * step);
    }
    return;
  }
  // Hands the rod over between the two slides: kind 4 to the wall target, kind 5 to the carrier.
  // The holders' tags change with it, which the next update of the handle limits depends on.
  if (kind == 4 || kind == 5) {
    for (const Holder& h : kHolders[rod])
      if (OBJ_tdst_GameObject* o = Obj(v, h.at)) AI_EvalFunc_COLZDESetTag_C(o, 2, kind == 4 ? h.inSlot : h.aboard);
    Father(Obj(v, r.rod), Obj(v, kind == 4 ? r.wallTarget : r.carrier));
  }
}

// ---------------------------------------------------------------------------
// Table routines

int GP13_Puzzle_Init() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = GP13_Puzzle_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // A missing reference is reported but does not stop the setup, so the code below tests each
  // object it uses.
  for (u32 at : {284u, 692u, 352u, 392u, 356u, 564u, 244u, 456u})
    if (!Word(v, at)) AIC_ReportError("GP13_Puzzle: missing reference", self);
  SetInt(v, GP13_C_State, 0);
  OBJ_tdst_GameObject* body = Obj(v, GP13_C_Body);
  if (body) AI_EvalFunc_ACTSetAction_C(body, 0);
  for (i32 i = 0; i < 4; ++i) {
    OBJ_tdst_GameObject* bone = body ? AI_EvalFunc_ANIGetBoneByChannel_C(body, GP13_gast_Rods[i].boneChannel) : nullptr;
    MOD_SetObjectWord(v, GP13_gast_Rods[i].bone, plat::PtrToWord(bone));
  }
  if (OBJ_tdst_GameObject* m = Obj(v, GP13_C_Mirror0)) AI_EvalFunc_GEOSetLayerLevel_C(m, 25, 2, Int(v, GP13_C_LevelBody));
  for (i32 i = 0; i < 4; ++i) SocketLevel(v, i, false);
  if (OBJ_tdst_GameObject* lamp = Obj(v, GP13_C_Lamp))
    AI_EvalFunc_GEOSetLayerLevel_C(lamp, 1, 0, Int(v, GP13_C_LevelLamp));
  GP13_Puzzle_SetRingLevel(self, Int(v, GP13_C_LevelRing));
  Father(Obj(v, GP13_gast_Rods[3].rod), Obj(v, GP13_gast_Rods[3].wallTarget));
  Father(Obj(v, GP13_gast_Rods[0].rod), Obj(v, GP13_gast_Rods[0].wallTarget));
  MATH_tdst_Vector sight{};
  if (OBJ_tdst_GameObject* platform = Obj(v, GP13_C_Platform)) AI_EvalFunc_OBJGetSight_C(platform, &sight);
  MOD_SetVector(v, GP13_C_PlatformSight, &sight);
  SetInt(v, GP13_C_RodsAboard, 0);
  if (OBJ_tdst_GameObject* gate = Obj(v, GP13_C_Gate)) AI_EvalFunc_ACTSetAction_C(gate, 0);
  // The handles start locked; the end of a platform or rod move unlocks them.
  GP13_Puzzle_LockHandles(self, 1);
  return MOD_C_Done;
}

int GP13_Puzzle_InitLinks() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = GP13_Puzzle_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& r = TheRefs();
  // The host offsets that end the rows of GP13_gast_Rods, with rod 3's pair ahead of rod 2's. The
  // order has to match r.hosts.
  const u32 hostsAt[8] = {660, 704, 416, 460, 664, 708, 288, 320};
  for (i32 i = 0; i < 8; ++i) MOD_SetObjectWord(v, hostsAt[i], r.hosts[i]);
  SetFloat(v, GP13_C_Const88, std::bit_cast<float>(0x3d826137u));
  for (i32 i : {0, 1, 2, 3}) Tell(Socket(v, i), 111, 0);
  MOD_SetObjectWord(v, GP13_C_Hero, plat::PtrToWord(OBJ_gpst_MainActor));
  // Comes last, since a saved state replaces what GP13_Puzzle_Init and the lines above have set.
  GP13_Puzzle_LoadState(self);
  return MOD_C_Done;
}

int GP13_Puzzle_Messages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = GP13_Puzzle_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& r = TheRefs();
  // The guard stops a queue that keeps refilling from holding the turn for ever. In this loop
  // continue goes on to the next message, while a return leaves the rest unread for now.
  for (i32 guard = 0; guard < 256 && AI_EvalFunc_MSGGetNumber_C(self) > 0; ++guard) {
    const AI_tdst_Message* next = AI_EvalFunc_MSGGetNext_C(self);
    if (!next) break;
    // A copy, so that the fields used below do not depend on the returned pointer staying valid.
    const AI_tdst_Message m = *next;
    const i32 state = Int(v, GP13_C_State);
    if (state == 5) return MOD_Return();
    OBJ_tdst_GameObject* sender = m.pst_Sender.get();
    if (sender && sender == Obj(v, GP13_C_Commenter)) {
      GuideSays(v, 29, 2, 0.0f);
      continue;
    }
    if (m.i_Id == 7) {
      if (m.i_Type == 1) GP13_Puzzle_SaveState(self);
      continue;
    }
    OBJ_tdst_GameObject* lift = Obj(v, GP13_C_LiftHandle);
    OBJ_tdst_GameObject* turn = Obj(v, GP13_C_TurnHandle);
    const bool fromHandle = sender && (sender == lift || sender == turn);
    // Only message 110 wakes the puzzle: the hints go on track 4 and the intro on track 2.
    // Anything else is used up without effect.
    if (state == 0) {
      if (m.i_Id == 110) {
        SetInt(v, GP13_C_State, 1);
        SetInt(v, GP13_C_Step, 0);
        AI_EvalFunc_AITrackChange_C(4, r.hints);
        AI_EvalFunc_AITrackChange_C(2, r.intro);
      }
      continue;
    }
    if (state == 2) {
      if (m.i_Id == 2 && m.i_Type == 207 && fromHandle) return MOD_Return();
      // A platform move sets both flags, so a message read during it is dropped. Rod moves do not
      // set them; the handles are locked for those instead.
      if (Int(v, GP13_C_Busy) || Int(v, GP13_C_MoveRunning)) return MOD_Return();
      if (m.i_Id != 2) continue;
      if (m.i_Type == 206) {
        // The sender tells which rod is meant: the row whose socket it is.
        i32 rod = -1;
        for (i32 i = 0; i < 4 && rod < 0; ++i)
          if (sender && sender == Socket(v, i)) rod = i;
        if (rod < 0) {
          AIC_ReportError("GP13_Puzzle: move request from an object that is no socket", sender);
          return MOD_Return();
        }
        const GP13_tdst_Rod& rd = GP13_gast_Rods[rod];
        i32 aligned = 0;
        GP13_Puzzle_IsAligned(self, &aligned, Obj(v, rd.carrier), Obj(v, rd.wallTarget));
        if (!aligned) {
          if (RodState(v, rod) == 0 && AI_EvalFunc_SNDVoiceQueueEmpty_C()) GuideSays(v, 25, 2, 1.0f);
          // No move follows, so the reply is marked as due at once and the next message 250 is
          // answered without waiting.
          SetInt(v, GP13_C_ReplyDue, 1);
          return MOD_Return();
        }
        PlaySound(self, v, GP13_C_SoundRodStart);
        ElementAtHost(v, rd.hostA);
        ElementAtHost(v, rd.hostB);
        SetInt(v, GP13_C_CurrentRod, rod);
        // Detached so that the carrier can slide on its own; EndB ties it to the platform again.
        Detach(Obj(v, rd.carrier));
        // The rod's present place picks the direction: from its slot (1) it comes aboard with step
        // 5, from the platform (0) it goes back with step 4. AboardLines needs the count before
        // this rod, and MoveTrack changes it only at the end of the move.
        if (RodState(v, rod) == 1) {
          SetInt(v, GP13_C_Step, 5);
          AboardLines(v, rod, Int(v, GP13_C_RodsAboard));
        } else {
          SetInt(v, GP13_C_Step, 4);
        }
        Tell(Obj(v, rd.signal), 110, 0);
        GP13_Puzzle_LockHandles(self, 1);
        AI_EvalFunc_AITrackChange_C(2, r.moveTrack);
        continue;
      }
      if (m.i_Type == 207) return MOD_Return();
      if (m.i_Type == 239 || m.i_Type == 240) {
        if (!Int(v, GP13_C_Line5Said) && AI_EvalFunc_SNDVoiceQueueEmpty_C()) {
          GuideSays(v, 5, 0, 0.0f);
          SetInt(v, GP13_C_Line5Said, 1);
        }
        // All sockets go dark first, as the end of the move only lights the one that is then
        // aligned.
        for (i32 i = 0; i < 4; ++i) SocketLevel(v, i, false);
        for (i32 i = 0; i < 4; ++i) Tell(Socket(v, i), 111, 0);
        for (i32 i = 0; i < 4; ++i) Tell(Obj(v, GP13_gast_Rods[i].indicator), 111, 0);
        // Type and handle together give the step: 239 raises (0) or turns (3), 240 lowers (1) or
        // turns the other way (2).
        const i32 bLift = sender && sender == lift ? 1 : 0;
        if (m.i_Type == 239) {
          SetInt(v, GP13_C_Step, bLift ? 0 : 3);
          GP13_Puzzle_MoveFeedback(self, 1, bLift, 0);
        } else {
          SetInt(v, GP13_C_Step, bLift ? 1 : 2);
          GP13_Puzzle_MoveFeedback(self, 1, 0, bLift);
        }
        // EndA clears only MoveRunning, and it unlocks the handles only if Busy is 0 by then.
        SetInt(v, GP13_C_Busy, 1);
        SetInt(v, GP13_C_MoveRunning, 1);
        AI_EvalFunc_AITrackChange_C(2, r.moveTrack);
        continue;
      }
      if (m.i_Type == 250) {
        SetInt(v, GP13_C_ReplyRequested, 1);
        // The move had already finished, so the answer goes out now; otherwise EndB sends it.
        if (Int(v, GP13_C_ReplyDue)) {
          Tell(sender, 207, 0);
          SetInt(v, GP13_C_ReplyRequested, 0);
          SetInt(v, GP13_C_ReplyDue, 0);
        }
        continue;
      }
      AIC_ReportError("GP13_Puzzle: unknown message type", sender);
      AIC_ReportError("GP13_Puzzle: unknown message type", sender);
      return MOD_Return();
    }
    if (state == 4) {
      if (fromHandle) return MOD_Return();
      if (m.i_Id == 110 && sender && sender == Obj(v, GP13_C_BeamStarter)) {
        Says(MOD_Object(r.hero), 14, 0, 0.0f);
        GuideSays(v, 15, 0, 0.5f);
        GuideSays(v, 16, 0, 8.0f);
        SetFloat(v, GP13_C_TimerStart, AI_EvalFunc_TIMEGet_C());
        SetFloat(v, GP13_C_Delay, 5.0f);
        SetInt(v, GP13_C_GuideStep, 6);
        AI_EvalFunc_AITrackChange_C(3, r.guideAnim);
        continue;
      }
      if (m.i_Id == 110 && sender && sender == Obj(v, GP13_C_IgnoredSender)) continue;
      bool fromSocket = false;
      for (i32 i = 0; i < 4; ++i) fromSocket |= sender && sender == Socket(v, i);
      // Any message with id 2 that comes from neither a handle nor a socket starts the beams.
      if (m.i_Id == 2 && !fromSocket) {
        PlaySound(self, v, GP13_C_SoundBeamsStart);
        // Stopped before track 3 is started again below; the other way round, the new guide
        // animation would be stopped as well.
        AI_EvalFunc_AITrackStop_C(3);
        AI_EvalFunc_AITrackStop_C(4);
        GuideSays(v, 17, 2, 0.1f);
        GuideSays(v, 18, 0, 3.0f);
        GuideSays(v, 19, 0, 5.0f);
        SetFloat(v, GP13_C_TimerStart, AI_EvalFunc_TIMEGet_C());
        SetFloat(v, GP13_C_Delay, 0.1f);
        SetInt(v, GP13_C_GuideStep, 8);
        AI_EvalFunc_AITrackChange_C(3, r.guideAnim);
        SetFloat(v, GP13_C_Progress, AI_EvalFunc_TIMEGet_C());
        Tell(Obj(v, GP13_C_BeamTarget304), 110, 0);
        AI_EvalFunc_AITrackChange_C(2, r.beams);
      }
      continue;
    }
  }
  return MOD_C_Done;
}

int GP13_Puzzle_MoveTrack() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = GP13_Puzzle_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (Int(v, GP13_C_State) != 2) AIC_ReportError("GP13_Puzzle: move outside the puzzle state", self);
  const i32 level = Int(v, GP13_C_Level);
  const i32 rod = Int(v, GP13_C_CurrentRod);
  i32 done = 0;
  // Both counters go back to 0 after each platform move, because the step functions go on from
  // whatever they find there.
  auto platformDone = [&] {
    SetFloat(v, GP13_C_Progress, 0.0f);
    SetFloat(v, GP13_C_TurnDone, 0.0f);
  };
  switch (Int(v, GP13_C_Step)) {
    case 0:
      // Level 4 does not occur: from 3 the platform rises 10 to level 5 at double speed, which
      // takes as long as a normal lift of 5. Case 1 mirrors this on the way down.
      GP13_Puzzle_LiftStep(self, &done, 1, level == 3 ? 10 : 5, level == 3 ? 2.0f : 1.0f);
      if (!done) break;
      platformDone();
      SetInt(v, GP13_C_Level, level == 3 ? 5 : level + 1);
      if (Int(v, GP13_C_Level) == 5) {
        const i32 aboard = Int(v, GP13_C_RodsAboard);
        if (aboard == 4 && !Int(v, GP13_C_Line10Said)) {
          GuideSays(v, 10, 2, 0.0f);
          SetInt(v, GP13_C_Line10Said, 1);
        } else if (aboard > 0 && aboard < 4 && !Int(v, GP13_C_Line21Said)) {
          GuideSays(v, 21, 2, 0.0f);
          SetInt(v, GP13_C_Line21Said, 1);
        }
      }
      EndA(self, v, 1, 0);
      break;
    case 1:
      GP13_Puzzle_LiftStep(self, &done, 0, level == 5 ? 10 : 5, level == 5 ? 2.0f : 1.0f);
      if (!done) break;
      platformDone();
      SetInt(v, GP13_C_Level, level == 5 ? 3 : level - 1);
      EndA(self, v, 0, 1);
      break;
    case 2:
    case 3:
      GP13_Puzzle_TurnStep(self, &done, Int(v, GP13_C_Step) == 2 ? 1 : 0, kQuarter);
      if (!done) break;
      platformDone();
      EndA(self, v, 0, 0);
      break;
    case 4:
    case 5: {
      const i32 step = Int(v, GP13_C_Step);
      // A rod move has three parts: slide out, change the rod's father, slide back as step 20 or
      // 21.
      GP13_Puzzle_MoveRod(self, &done, rod, 6);
      if (!done) break;
      GP13_Puzzle_MoveRod(self, &done, rod, step == 4 ? 4 : 5);
      // Without this the second slide would start near the end of its path and stop almost at
      // once.
      SetFloat(v, GP13_C_Progress, 0.0f);
      SetInt(v, GP13_C_Step, step == 4 ? 20 : 21);
      break;
    }
    case 20:
    case 21: {
      const bool intoSlot = Int(v, GP13_C_Step) == 20;
      GP13_Puzzle_MoveRod(self, &done, rod, 7);
      if (!done) break;
      SetFloat(v, GP13_C_Progress, 0.0f);
      if (rod < 0 || rod > 3) break;
      // The count and the rod's state must be right before EndB, since the handle limits and the
      // solved test there read the rod states.
      SetInt(v, GP13_C_RodsAboard, Int(v, GP13_C_RodsAboard) + (intoSlot ? -1 : 1));
      SetInt(v, GP13_C_RodState + 4 * static_cast<u32>(rod), intoSlot ? 1 : 0);
      EndB(self, v, rod);
      break;
    }
    default:
      break;
  }
  return MOD_C_Done;
}

int GP13_Puzzle_Hints() {
  u8* v = GP13_Puzzle_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  i32 a = 0, b = 0;
  const u32 hero = Word(v, GP13_C_Hero);
  if (!hero || !MOD_ReadOtherVar(hero, 1208, &a, 4) || !MOD_ReadOtherVar(hero, 196, &b, 4)) return MOD_C_Done;
  if (a == 7 || b == 20) {
    if (Int(v, GP13_C_HintCount) == 0) {
      GuideSays(v, 30, 1, 0.0f);
      SetInt(v, GP13_C_HintShown, 1);
      SetInt(v, GP13_C_HintCount, 1);
    } else if (Int(v, GP13_C_HintCount) == 1 && !Int(v, GP13_C_HintShown)) {
      GuideSays(v, 31, 1, 0.0f);
      SetInt(v, GP13_C_HintCount, 2);
    }
  } else {
    SetInt(v, GP13_C_HintShown, 0);
  }
  return MOD_C_Done;
}

int GP13_Puzzle_StopLoopSound() {
  u8* v = GP13_Puzzle_Vars(AI_gpst_CurrentInstance);
  // Does nothing while Busy is set, so the sound keeps playing until the platform move has fully
  // ended.
  if (!v || Int(v, GP13_C_Busy)) return MOD_C_Done;
  AIC_ReportError("GP13_Puzzle: loop sound stopped");
  SNDI_Stop(Int(v, GP13_C_LoopSound), 0.0f);
  SetInt(v, GP13_C_LoopSound, -1);
  return MOD_C_Done;
}
