// The sand vision model: a save point whose sand effect builds itself up in
// six stages while up to three spawners report their progress, and that,
// once complete and entered by the hero while no scripted sequence runs,
// plays the hero's vision, fires its checkpoint zone and opens the save box,
// with two sets of scripted paths around it. Its state is kept in the
// factory under its owner key.
#pragma once
#include "base/math/math.h"
#include "models/runtime/models.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Link keys of the table routines.
constexpr u32 SANDVISION_C_Messages = 0x32002670u;  // row 296 (track 0)
constexpr u32 SANDVISION_C_Init = 0x32002671u;      // row 297
constexpr u32 SANDVISION_C_Start = 0x32002672u;     // row 298
constexpr u32 SANDVISION_C_Sequence = 0x32002673u;  // row 299 (track 2)
constexpr u32 SANDVISION_C_OnSave = 0x32050167u;    // row 300
constexpr u32 SANDVISION_C_Shutdown = 0x320029cbu;  // row 301

// Byte positions of the model's variables.
namespace sandvision {
constexpr u32 kSpawners = 4, kProgress = 16, kSpawnerProgress = 20, kSpawnerCount = 36, kStageF2 = 40,
              kSaveGroup = 44, kUseSpawners = 48, kEffectStart = 52, kStageF3 = 56, kSequenceTime = 60,
              kDoneValue = 64, kPathsA = 72, kPathsB = 92, kStartValue = 108, kStarted = 112, kBuildStep = 116,
              kPathDelays = 120, kStartAtOnce = 140, kOptions = 144, kSaveNumber = 148, kSequenceCount = 152,
              kVisionPlayed = 156, kOwnerKey = 160, kStep = 164, kJumpOnSequenceEnd = 168, kSandEffect = 172,
              kStageB = 176, kStageC = 180, kNotifyOnComplete = 184, kCheckpoint = 188, kStageD = 192,
              kPathTime = 196, kPathStateA = 204, kStageE = 220, kStageF1 = 240, kPathStateB = 248;
constexpr i32 kNbSpawners = 3, kNbPaths = 4;
// ul_Options bits and the saved word's bits.
constexpr u32 kOptionSplitPaths = 0x4, kOptionUsed = 0x10000000u;
constexpr u32 kSavedStarted = 0x40000000u, kSavedComplete = 0x80000000u, kSavedVision = 0x20000000u,
              kSavedUsed = 0x10000000u;
}  // namespace sandvision

extern const MOD_tdst_Model SANDVISION_gst_Model;
u8* SandVision_Vars(AI_tdst_Instance* instance);

int SandVision_HandleMessages();
int SandVision_Init();
int SandVision_Start();
int SandVision_Sequence();
int SandVision_OnSave();
int SandVision_Shutdown();

// Procedures: the sand vision first.
void SandVision_GetSpawnerIndex(OBJ_tdst_GameObject* self, i32* out, OBJ_tdst_GameObject* spawner);
void SandVision_AllSpawnersDone(OBJ_tdst_GameObject* self, i32* out);
void SandVision_GetAverageProgress(OBJ_tdst_GameObject* self, float* out);
void SandVision_Save(OBJ_tdst_GameObject* self);
void SandVision_Restore(OBJ_tdst_GameObject* self);
void SandVision_IsHeroInside(OBJ_tdst_GameObject* self, i32* out);
void SandVision_TriggerCheckpoint(OBJ_tdst_GameObject* self);
void SandVision_IsVisionPending(OBJ_tdst_GameObject* self, i32* out);
void SandVision_PlayVision(OBJ_tdst_GameObject* self);
void SandVision_OpenSaveBox(OBJ_tdst_GameObject* self, i32 flag);
void SandVision_RunPathsA(OBJ_tdst_GameObject* self, i32* out);
void SandVision_RunPathsB(OBJ_tdst_GameObject* self, i32* out);
// The spawned objects destroyed; a destruction answering other than 1000
// ends the destruction with that answer, else tracks 0 and 2 stop.
u32 SandVision_DestroySpawned(OBJ_tdst_GameObject* self);
void SandVision_UpdateSandEffect(OBJ_tdst_GameObject* self);
// The build-up's spawns at the position: each copies its source into its
// empty slot(s) and leaves a filled one alone; the sand effect goes 0.1501
// above and starts its clock, stage F makes three copies, the second 3.0
// above.
void SandVision_SpawnSandEffect(OBJ_tdst_GameObject* self, const MATH_tdst_Vector* position);
void SandVision_SpawnStageB(OBJ_tdst_GameObject* self, const MATH_tdst_Vector* position);
void SandVision_SpawnStageC(OBJ_tdst_GameObject* self, const MATH_tdst_Vector* position);
void SandVision_SpawnStageD(OBJ_tdst_GameObject* self, const MATH_tdst_Vector* position);
void SandVision_SpawnStageE(OBJ_tdst_GameObject* self, const MATH_tdst_Vector* position);
void SandVision_SpawnStageF(OBJ_tdst_GameObject* self, const MATH_tdst_Vector* position);
