// The GP13 moon-rod puzzle: two handles raise, lower and turn a platform
// that carries four moon rods; four wall sockets move each rod between the
// platform and its slot in the wall. Zone tags under the rods decide how far
// each handle may turn; the top level with all rods aboard and aligned
// solves the puzzle. Variables are reached by byte position.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

extern const MOD_tdst_Model GP13PUZZLE_gst_Model;
inline u8* GP13_Puzzle_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<u8>(GP13PUZZLE_gst_Model, instance);
}

// Byte positions of the variables.
enum : u32 {
  GP13_C_TurnDone = 0,
  GP13_C_Aux4 = 4,
  GP13_C_Line5Said = 8,
  GP13_C_BeamLength = 12,
  GP13_C_MoveRunning = 16,
  GP13_C_ZoneFlags = 20,
  GP13_C_RodsAboard = 24,
  GP13_C_Line22Said = 28,
  GP13_C_HintCount = 32,
  GP13_C_Level = 36,
  GP13_C_HintShown = 40,
  GP13_C_Delay = 44,
  GP13_C_State = 48,
  GP13_C_RodState = 56,  // four ints
  GP13_C_GuideStep = 72,
  GP13_C_TimerStart = 76,
  GP13_C_ReplyDue = 80,
  GP13_C_Line8Said = 84,
  GP13_C_Const88 = 88,
  GP13_C_BeamTarget = 92,
  GP13_C_BeamsStarted = 96,
  GP13_C_Line6Said = 100,
  GP13_C_CurrentRod = 104,
  GP13_C_Line10Said = 112,
  GP13_C_Line9Said = 116,
  GP13_C_Progress = 120,
  GP13_C_Line28Said = 144,
  GP13_C_Busy = 148,
  GP13_C_Step = 152,
  GP13_C_RodOut = 156,  // float array [4]
  GP13_C_Line21Said = 176,
  GP13_C_Line7Said = 180,
  GP13_C_ReplyRequested = 184,
  GP13_C_LevelBody = 188,
  GP13_C_LevelLit = 192,
  GP13_C_ExitA = 196,
  GP13_C_SoundLowerStart = 200,
  GP13_C_Mirror0 = 204,
  GP13_C_Body = 208,
  GP13_C_SoundLowerEnd = 216,
  GP13_C_LevelMirror = 220,
  GP13_C_Guide = 236,
  GP13_C_IgnoredSender = 240,
  GP13_C_Door = 260,
  GP13_C_Second = 264,
  GP13_C_DustSource = 272,
  GP13_C_SoundRodStart = 276,
  GP13_C_Mirror2 = 280,
  GP13_C_LevelRing = 296,
  GP13_C_SolveTarget = 300,
  GP13_C_BeamTarget304 = 304,
  GP13_C_FinalWait = 308,
  GP13_C_Lamp = 312,
  GP13_C_LevelRingFinal = 324,
  GP13_C_PlatformPart = 328,
  GP13_C_LastDust = 348,
  GP13_C_LiftHandle = 368,
  GP13_C_RodStagger = 376,
  GP13_C_LevelLamp = 380,
  GP13_C_SoundRaiseStart = 384,
  GP13_C_TurnHandle = 396,
  GP13_C_Gate = 404,
  GP13_C_SoundRaiseEnd = 408,
  GP13_C_SoundRodEnd = 412,
  GP13_C_Commenter = 428,
  GP13_C_PlatformSight = 432,
  GP13_C_LevelLampFinal = 444,
  GP13_C_SoundTurnStart = 448,
  GP13_C_SoundTurnEnd = 452,
  GP13_C_Platform = 548,
  GP13_C_LoopSound = 552,
  GP13_C_SoundBeamsStart = 556,
  GP13_C_BeamStarter = 576,
  GP13_C_OwnerKey = 580,
  GP13_C_SoundBody = 584,
  GP13_C_RingSpeed = 592,
  GP13_C_BeamIds = 600,  // 13 ints
  GP13_C_SoundVertical = 652,
  GP13_C_Mirror3 = 656,
  GP13_C_Ring = 668,
  GP13_C_IntroTarget = 672,
  GP13_C_SolvedWait = 676,
  GP13_C_Hero = 680,
  GP13_C_Mirror1 = 684,
  GP13_C_LevelUnlit = 688,
  GP13_C_ExitB = 732,
};

// The objects each rod owns, by byte position.
struct GP13_tdst_Rod {
  u32 rod, carrier, wallTarget, socket, socketMaterial, indicator, signal, bone, boneChannel;
  u32 hostA, hostB;  // element hosts of a socket's move request
};
extern const GP13_tdst_Rod GP13_gast_Rods[4];

// Table routines.
int GP13_Puzzle_Init();
int GP13_Puzzle_Messages();
int GP13_Puzzle_Intro();
int GP13_Puzzle_Solved();
int GP13_Puzzle_Beams();
int GP13_Puzzle_MoveTrack();
int GP13_Puzzle_GuideAnim();
int GP13_Puzzle_InitLinks();
int GP13_Puzzle_Skip();
int GP13_Puzzle_Hints();
int GP13_Puzzle_StopLoopSound();
int GP13_Puzzle_DestroyBeams();

// Procedures.
void GP13_Puzzle_SaveState(OBJ_tdst_GameObject* puzzle);
void GP13_Puzzle_LoadState(OBJ_tdst_GameObject* puzzle);
void GP13_Puzzle_IsAligned(OBJ_tdst_GameObject* puzzle, i32* out, OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b);
void GP13_Puzzle_LockHandles(OBJ_tdst_GameObject* puzzle, i32 bLock);
void GP13_Puzzle_UpdateHandleLimits(OBJ_tdst_GameObject* puzzle);
void GP13_Puzzle_LightAlignedSocket(OBJ_tdst_GameObject* puzzle);
void GP13_Puzzle_MoveFeedback(OBJ_tdst_GameObject* puzzle, i32 bStart, i32 bRaise, i32 bLower);
void GP13_Puzzle_LiftStep(OBJ_tdst_GameObject* puzzle, i32* done, i32 bUp, i32 distance, float factor);
void GP13_Puzzle_LiftStepNormal(OBJ_tdst_GameObject* puzzle, i32* done, i32 bUp, i32 distance);
void GP13_Puzzle_TurnStep(OBJ_tdst_GameObject* puzzle, i32* done, i32 bPositive, float angle);
void GP13_Puzzle_SpawnDust(OBJ_tdst_GameObject* puzzle);
void GP13_Puzzle_MoveRod(OBJ_tdst_GameObject* puzzle, i32* done, i32 rod, i32 kind);
void GP13_Puzzle_PlaceRodsFinal(OBJ_tdst_GameObject* puzzle);
void GP13_Puzzle_RestoreBeams(OBJ_tdst_GameObject* puzzle);
void GP13_Puzzle_CreateBeam(OBJ_tdst_GameObject* puzzle, i32* id, const MATH_tdst_Vector* start,
                            const MATH_tdst_Vector* end, float width);
void GP13_Puzzle_SetRingLevel(OBJ_tdst_GameObject* puzzle, i32 level);
void GP13_Puzzle_PushRodsOut(OBJ_tdst_GameObject* puzzle, i32* allOut);
