/*
 * Runs a lift in four states: start, platform rising through a half turn, blocks falling past in
 * an endless ring, and a last rise to the exit. Init records the heights, base position and facing
 * that the later states measure against. Messages starts Run on the lift's track or sets a finish
 * request, which Finish can set as well. Run does one step of the current state per call and looks
 * at the request only when a block reaches the bottom. The hero's riding flag is on during the two
 * rises and off between them and at the end.
 */
#include "models/mechanisms/io_block_lift/io_block_lift.h"

#include <array>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

constexpr u32 kRun = 0x700001A5u;
constexpr u32 kHeroKey = 0xCC000431u;
constexpr i32 kOnId = 110, kSwitchId = 2, kOnType = 206, kOffType = 207, kResumeId = 104, kOffId = 111;
constexpr i32 kAllCobFlags = 255;
constexpr float kPi = 3.141593f;
// Turns in radians, copied into the variables by Init; state 2 of Run picks one for each block it
// moves back to the top.
constexpr float kAngles[IOLIFT_C_NbAngles] = {0.0f, 1.570796f, 3.141593f, 2.356194f};

using K = MOD_VarKind;
// The array size must match the number of rows, because kLayout.size() is the count given to the
// model.
constexpr std::array<MOD_tdst_VarLayout, 23> kLayout = {{
    {IOLIFT_C_TurnAngle, K::Float, K::Float, {}, "mf_TurnAngle"},
    {IOLIFT_C_State, K::Int, K::Int, {}, "mi_State"},
    {IOLIFT_C_NextBlock, K::Int, K::Int, {}, "mi_NextBlock"},
    {IOLIFT_C_TurnTime, K::Float, K::Float, {}, "mf_TurnTime"},
    {IOLIFT_C_Cycles, K::Int, K::Int, {}, "mi_Cycles"},
    {IOLIFT_C_Platform, K::Object, K::Object, {}, "mo_Platform"},
    {IOLIFT_C_TopZ, K::Float, K::Float, {}, "mf_TopZ"},
    {IOLIFT_C_EndZ, K::Float, K::Float, {}, "mf_EndZ"},
    {IOLIFT_C_PlatformSight, K::Vector, K::Vector, {}, "mv_PlatformSight"},
    {IOLIFT_C_Exit, K::Object, K::Object, {}, "mo_Exit"},
    {IOLIFT_C_BottomZ, K::Float, K::Float, {}, "mf_BottomZ"},
    {IOLIFT_C_BlockAngles, K::Array1, K::Float, {IOLIFT_C_NbAngles, 0, 0}, "af_BlockAngles"},
    {IOLIFT_C_SoundMove, K::Int, K::Int, {}, "mi_SoundMove"},
    {IOLIFT_C_SoundEnd, K::Int, K::Int, {}, "mi_SoundEnd"},
    {IOLIFT_C_Hide, K::Object, K::Object, {}, "mo_Hide"},
    {IOLIFT_C_BaseX, K::Float, K::Float, {}, "mf_BaseX"},
    {IOLIFT_C_Step, K::Float, K::Float, {}, "mf_Step"},
    {IOLIFT_C_BaseY, K::Float, K::Float, {}, "mf_BaseY"},
    {IOLIFT_C_FinishRequest, K::Int, K::Int, {}, "mi_FinishRequest"},
    {IOLIFT_C_SoundStart, K::Int, K::Int, {}, "mi_SoundStart"},
    // The three blocks, one word after the other.
    {IOLIFT_C_Blocks, K::Object, K::Object, {}, "ao_Blocks"},
    {IOLIFT_C_Blocks + 4, K::Object, K::Object, {}, "ao_Blocks1"},
    {IOLIFT_C_Blocks + 8, K::Object, K::Object, {}, "ao_Blocks2"},
}};

u8* Vars() { return MOD_VarsOf<u8>(IOLIFT_gst_Model, AI_gpst_CurrentInstance); }
OBJ_tdst_GameObject* Obj(const u8* v, u32 at) { return MOD_Object(MOD_GetObjectWord(v, at)); }
OBJ_tdst_GameObject* Block(const u8* v, i32 k) { return Obj(v, IOLIFT_C_Blocks + 4 * static_cast<u32>(k)); }
MATH_tdst_Vector Position(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector p{};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}
// A sound variable of 0 means that nothing is played.
void Play(OBJ_tdst_GameObject* lift, const u8* v, u32 at) {
  if (const i32 sound = MOD_GetInt(v, at)) AI_EvalFunc_SNDPlay_C(lift, 2, static_cast<u32>(sound));
}
// The hero's riding flag (the word the hero keeps attached to its father).
void HeroOnLift(i32 on) {
  // Does nothing unless the hero, its behaviour and its variables are all there.
  OBJ_tdst_GameObject* hero = MOD_Object(MOD_ResolveObject(kHeroKey));
  if (!hero || !hero->pst_Behaviour) return;
  if (Tarvek_tdst_Vars* h = Tarvek_Vars(hero->pst_Behaviour->pst_AIInstance.get())) h->b_KeepFather = on;
}

}  // namespace

const MOD_tdst_Model IOLIFT_gst_Model = {"IO_BlockLift", kLayout.data(), static_cast<i32>(kLayout.size())};

int IO_BlockLift_fn_Init() {
  OBJ_tdst_GameObject* lift = AI_gpst_CurrentGameObject;
  u8* v = Vars();
  if (!v) return MOD_C_Done;
  MOD_SetFloat(v, IOLIFT_C_TurnAngle, 0.0f);
  MOD_SetInt(v, IOLIFT_C_State, 0);
  MOD_SetInt(v, IOLIFT_C_NextBlock, 0);
  MOD_SetInt(v, IOLIFT_C_Cycles, 0);
  MOD_SetFloat(v, IOLIFT_C_TurnTime, IOLIFT_C_DefaultTurnTime);
  // The array's elements begin 4 bytes after its own position, so element k lies at 4 + 4k; Run
  // reads them the same way.
  for (i32 k = 0; k < IOLIFT_C_NbAngles; ++k)
    MOD_SetFloat(v, IOLIFT_C_BlockAngles + 4 + 4 * static_cast<u32>(k), kAngles[k]);
  // The starting height of block 0 is the line at which blocks are recycled, so block 0 already
  // meets it when the falling state begins.
  MOD_SetFloat(v, IOLIFT_C_BottomZ, Position(Block(v, 0)).z);
  OBJ_tdst_GameObject* platform = Obj(v, IOLIFT_C_Platform);
  const MATH_tdst_Vector at = Position(platform);
  MOD_SetFloat(v, IOLIFT_C_BaseX, at.x);
  MOD_SetFloat(v, IOLIFT_C_BaseY, at.y);
  // Both heights are measured from where the platform stands now, so it must be in its starting
  // place when Init runs.
  MOD_SetFloat(v, IOLIFT_C_TopZ, at.z + IOLIFT_C_TopRise);
  MOD_SetFloat(v, IOLIFT_C_EndZ, at.z + IOLIFT_C_EndRise);
  if (OBJ_tdst_GameObject* exit = Obj(v, IOLIFT_C_Exit)) {
    // The exit stays hidden and without its collision flags until state 3 of Run undoes both.
    AI_EvalFunc_OBJHide_C(exit, 1);
    AI_EvalFunc_COLSetCobFlags_C(exit, 0, kAllCobFlags);
  }
  MATH_tdst_Vector sight{};
  if (platform) AI_EvalFunc_OBJGetSight_C(platform, &sight);
  // The starting facing is kept because the end of the half turn is set from it.
  MOD_SetVector(v, IOLIFT_C_PlatformSight, &sight);
  AI_EvalFunc_MSGActivate_C(lift);
  return MOD_C_Done;
}

int IO_BlockLift_fn_Messages() {
  OBJ_tdst_GameObject* lift = AI_gpst_CurrentGameObject;
  u8* v = Vars();
  if (!v) return MOD_C_Done;
  MOD_ForEachMessage(lift, [&](const AI_tdst_Message& m) {
    // The state is not reset here, so Run carries on from the stored one.
    if (m.i_Id == kOnId || (m.i_Id == kSwitchId && m.i_Type == kOnType))
      AI_EvalFunc_AITrackChange_C(IOLIFT_C_Track, MOD_FunctionOfKey<kRun>());
    else if ((m.i_Id == kSwitchId && m.i_Type == kOffType) || m.i_Id == kResumeId || m.i_Id == kOffId)
      MOD_SetInt(v, IOLIFT_C_FinishRequest, 1);
  });
  return MOD_C_Done;
}

int IO_BlockLift_fn_Finish() {
  if (u8* v = Vars()) MOD_SetInt(v, IOLIFT_C_FinishRequest, 1);
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

int IO_BlockLift_fn_Run() {
  OBJ_tdst_GameObject* lift = AI_gpst_CurrentGameObject;
  u8* v = Vars();
  if (!v) return MOD_C_Done;
  OBJ_tdst_GameObject* platform = Obj(v, IOLIFT_C_Platform);
  // In state 0 this is still the old value; the states after it use what state 0 stored.
  const float step = MOD_GetFloat(v, IOLIFT_C_Step);
  switch (MOD_GetInt(v, IOLIFT_C_State)) {
    case 0:
      // The time step is measured once, here, and the later states move by this stored value.
      MOD_SetFloat(v, IOLIFT_C_Step, AI_EvalFunc_TIMEGetDt_C());
      MOD_SetInt(v, IOLIFT_C_State, 1);
      Play(lift, v, IOLIFT_C_SoundStart);
      Play(lift, v, IOLIFT_C_SoundMove);
      HeroOnLift(1);
      break;
    case 1: {
      if (!platform) break;
      // A half turn spread over the turn time: with a step of 0.02 and a turn time of 2 it is
      // about 0.0314 radians a call, so some 100 calls.
      const float increment = step * kPi / MOD_GetFloat(v, IOLIFT_C_TurnTime);
      const float angle = MOD_GetFloat(v, IOLIFT_C_TurnAngle);
      // The last part is not added but set as the exact opposite of the starting facing, so
      // rounding from the many small turns does not remain. If the platform is still rising, later
      // calls set the same facing again.
      if (angle + increment > kPi) {
        MOD_SetFloat(v, IOLIFT_C_TurnAngle, kPi);
        MATH_tdst_Vector sight;
        MOD_GetVector(v, IOLIFT_C_PlatformSight, &sight);
        const MATH_tdst_Vector back{-sight.x, -sight.y, -sight.z};
        AI_EvalFunc_OBJSetSight_C(platform, &back);
      } else if (increment == increment) {
        MOD_SetFloat(v, IOLIFT_C_TurnAngle, angle + increment);
        AI_EvalFunc_OBJRotateGlobalZ_C(platform, increment);
      }
      // X and Y come from the stored base, so the turning cannot make the platform drift sideways.
      const MATH_tdst_Vector to{MOD_GetFloat(v, IOLIFT_C_BaseX), MOD_GetFloat(v, IOLIFT_C_BaseY),
                                Position(platform).z + IOLIFT_C_Speed * step};
      AI_EvalFunc_OBJSetPosition_C(platform, &to);
      if (to.z >= MOD_GetFloat(v, IOLIFT_C_TopZ)) {
        MOD_SetInt(v, IOLIFT_C_State, 2);
        HeroOnLift(0);
      }
      break;
    }
    case 2: {
      i32 next = MOD_GetInt(v, IOLIFT_C_NextBlock);
      // A stored index out of range falls back to block 0 before it is used to find a block.
      if (next < 0 || next >= IOLIFT_C_NbBlocks) next = 0;
      OBJ_tdst_GameObject* block = Block(v, next);
      // Only one block is tested per call. The blocks reach the bottom in ring order, so the next
      // one is the lowest.
      if (block && Position(block).z <= MOD_GetFloat(v, IOLIFT_C_BottomZ)) {
        if (MOD_GetInt(v, IOLIFT_C_FinishRequest)) {
          const i32 cycles = MOD_GetInt(v, IOLIFT_C_Cycles);
          MOD_SetInt(v, IOLIFT_C_Cycles, cycles + 1);
          // Cycles counts arrivals at the bottom while a finish is requested. The first (0) still
          // sends its block back up; the second (1) starts the last rise and returns before any
          // block moves.
          if (cycles >= 1) {
            Play(lift, v, IOLIFT_C_SoundMove);
            MOD_SetInt(v, IOLIFT_C_State, 3);
            HeroOnLift(1);
            return MOD_C_Done;
          }
        }
        const i32 pick = AI_EvalFunc_MATHRandInt_C(0, IOLIFT_C_NbAngles);
        // The turn is added to the block's present one, so two picks of 1.570796 make a half turn.
        AI_EvalFunc_OBJRotateLocalZ_C(block, MOD_GetFloat(v, IOLIFT_C_BlockAngles + 4 + 4 * static_cast<u32>(pick)));
        // The block sent up last is the highest, and the new one goes one spacing above it. With
        // three blocks, next = 0 gives 2 and next = 1 gives 0.
        const i32 previous = (next + IOLIFT_C_NbBlocks - 1) % IOLIFT_C_NbBlocks;
        const MATH_tdst_Vector to{MOD_GetFloat(v, IOLIFT_C_BaseX), MOD_GetFloat(v, IOLIFT_C_BaseY),
                                  Position(Block(v, previous)).z + IOLIFT_C_Spacing};
        AI_EvalFunc_OBJSetPosition_C(block, &to);
        next = (next + 1) % IOLIFT_C_NbBlocks;
      }
      MOD_SetInt(v, IOLIFT_C_NextBlock, next);
      // The recycled block falls in the same call as the others, which keeps the spacing even.
      // Turning about local Z leaves that axis in place, so local down is the same direction after
      // any pick.
      MATH_tdst_Vector down{0.0f, 0.0f, -IOLIFT_C_Speed * step};
      for (i32 k = 0; k < IOLIFT_C_NbBlocks; ++k)
        if (OBJ_tdst_GameObject* b = Block(v, k)) AI_EvalFunc_OBJMoveLocal_C(b, &down);
      break;
    }
    case 3: {
      if (!platform) break;
      const float end = MOD_GetFloat(v, IOLIFT_C_EndZ);
      MATH_tdst_Vector to = Position(platform);
      to.z += IOLIFT_C_Speed * step;
      // Clamped so that the platform stops exactly at the end height and the test below is met.
      if (to.z > end) to.z = end;
      AI_EvalFunc_OBJSetPosition_C(platform, &to);
      if (to.z >= end) {
        if (OBJ_tdst_GameObject* exit = Obj(v, IOLIFT_C_Exit)) {
          AI_EvalFunc_OBJHide_C(exit, 0);
          AI_EvalFunc_COLSetCobFlags_C(exit, kAllCobFlags, 0);
        }
        if (OBJ_tdst_GameObject* hide = Obj(v, IOLIFT_C_Hide)) {
          AI_EvalFunc_OBJHide_C(hide, 1);
          AI_EvalFunc_OBJDeactivate_C(hide, 1);
        }
        Play(lift, v, IOLIFT_C_SoundEnd);
        HeroOnLift(0);
        // Stopping the track keeps these closing steps from running again on the next call.
        AI_EvalFunc_AITrackStop_C(IOLIFT_C_Track);
      }
      break;
    }
    default: break;
  }
  return MOD_C_Done;
}
