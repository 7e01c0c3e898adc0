// The actor spawner (model Spawner): a level object that generates enemies
// from up to 40 template entries at fixed or free spawn points, keeps at most
// a set number alive, counts the ones killed, reports progress to a parent
// spawner and to listeners, keeps the combat hub's live count, and keeps its
// progress in the factory so that a reloaded level does not generate again
// what was already killed.
#pragma once
#include "base/math/math.h"
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

constexpr i32 SPAWNER_C_NbEntries = 40;
constexpr i32 SPAWNER_C_NbPoints = 10;
constexpr i32 SPAWNER_C_NbCinematicEntries = 6;

// Keys the spawner resolves.
constexpr u32 SPAWNER_C_HubKey = 0x08002717u, SPAWNER_C_GlobalKey = 0x4e000254u, SPAWNER_C_ListenerHubKey = 0xb60024a9u,
              SPAWNER_C_ViewKey = 0xcc000403u;
constexpr u32 SPAWNER_C_FirstEnemyModel = 0x320007afu, SPAWNER_C_SecondEnemyModel = 0x33000908u,
              SPAWNER_C_ThirdEnemyModel = 0x33000a8du, SPAWNER_C_CinematicModel = 0x3200026eu;
constexpr u32 SPAWNER_C_OnRemovedKey = 0x01000034u, SPAWNER_C_HandlerKey = 0x32000853u,
              SPAWNER_C_StepKey = 0x32000859u;
// The value of a forced completion (message id 2, type 527).
constexpr i32 SPAWNER_C_ForceValue = 0x32000000;

// Byte positions of the spawner's variables. Arrays marked "AI" are AI array
// values (a header word first); the others are plain runs of words.
constexpr u32 SPAWNER_C_StateOn = 0;
constexpr u32 SPAWNER_C_Alive = 4;
constexpr u32 SPAWNER_C_SavedChildren = 8;
constexpr u32 SPAWNER_C_Generating = 12;
constexpr u32 SPAWNER_C_StartPending = 16;
constexpr u32 SPAWNER_C_SaveState = 20;
constexpr u32 SPAWNER_C_WaitStart = 24;
constexpr u32 SPAWNER_C_Killed = 28;
constexpr u32 SPAWNER_C_NextEntry = 32;
constexpr u32 SPAWNER_C_Children = 36;
constexpr u32 SPAWNER_C_Mode = 40;
constexpr u32 SPAWNER_C_EntryDelay = 44;          // AI float[40]
constexpr u32 SPAWNER_C_SpawnPoints = 212;        // AI object[10]
constexpr u32 SPAWNER_C_Listeners = 256;          // object[2]
constexpr u32 SPAWNER_C_StopOnType10 = 264;
constexpr u32 SPAWNER_C_Total = 268;
constexpr u32 SPAWNER_C_AnimFrequency = 272;      // AI float[6]
constexpr u32 SPAWNER_C_PointUseTime = 300;       // AI float[10]
constexpr u32 SPAWNER_C_EndValue = 344;
constexpr u32 SPAWNER_C_TwoThirdsValue = 348;
constexpr u32 SPAWNER_C_Generated = 356;          // object[40]
constexpr u32 SPAWNER_C_AutoStart = 516;
constexpr u32 SPAWNER_C_MaxAlive = 520;
constexpr u32 SPAWNER_C_EntryKind = 528;          // object[40]
constexpr u32 SPAWNER_C_Cinematic = 688;
constexpr u32 SPAWNER_C_EntryRules = 696;         // int[40]
constexpr u32 SPAWNER_C_FixedCount = 856;
constexpr u32 SPAWNER_C_RuleA = 860;
constexpr u32 SPAWNER_C_CinematicX = 868;         // int[6]
constexpr u32 SPAWNER_C_PointCount = 892;
constexpr u32 SPAWNER_C_EntryMessageValue = 896;  // AI float[40]
constexpr u32 SPAWNER_C_FixedPoint = 1064;        // AI object[40]
constexpr u32 SPAWNER_C_OwnerKey = 1228;
constexpr u32 SPAWNER_C_RuleB = 1232;
constexpr u32 SPAWNER_C_Template = 1240;          // object[40]
constexpr u32 SPAWNER_C_CameraRelease = 1400;
constexpr u32 SPAWNER_C_Started = 1404;
constexpr u32 SPAWNER_C_StartTime = 1408;
constexpr u32 SPAWNER_C_CinematicFloat = 1412;    // AI float[6]
constexpr u32 SPAWNER_C_ListenerDelay = 1440;     // AI float[2]
constexpr u32 SPAWNER_C_CinematicValue = 1456;    // int[6]
constexpr u32 SPAWNER_C_Parent = 1480;
constexpr u32 SPAWNER_C_ListenerKind = 1488;      // int[2]
constexpr u32 SPAWNER_C_ExtraRules = 1496;
constexpr u32 SPAWNER_C_CinematicIndex = 1504;    // int[6]

extern const MOD_tdst_Model SPAWNER_gst_Model;
u8* Spawner_Vars(AI_tdst_Instance* instance);

// Table routines.
int Spawner_Init();
int Spawner_Start();
int Spawner_OnRemoved();
int Spawner_HandleMessages();
int Spawner_GenerationStep();
int Spawner_Save();

// Procedures: the spawner first.
void Spawner_CreateActor(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* templ,
                         OBJ_tdst_GameObject* asking, OBJ_tdst_GameObject* point, i32 mode);
void Spawner_ChooseSpawnPoint(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject** out, i32 entry);
// A generated actor's end (its message {id 2, type 525}).
void Spawner_ChildActorKilled(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor);
void Spawner_SetRules(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor, i32 flags);
void Spawner_StartCinematic(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* cinematic, OBJ_tdst_GameObject* actor,
                            i32 index, i32 x, float f1, float frequency, i32 value);
// {id 2, type, value} to every generated actor.
void Spawner_SendToGenerated(OBJ_tdst_GameObject* spawner, i32 value, i32 unused, i32 type);
void Spawner_ForgetActor(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor);
// The entries still to kill (0 once all are killed).
void Spawner_GetRemaining(OBJ_tdst_GameObject* spawner, i32* out);
void Spawner_GetChildren(OBJ_tdst_GameObject* spawner, i32* out);
void Spawner_HasCinematic(OBJ_tdst_GameObject* spawner, i32* out);
void Spawner_AddChild(OBJ_tdst_GameObject* spawner);
// 1 unless a cinematic object is set and its cinematic is not done.
void Spawner_IsCinematicDone(OBJ_tdst_GameObject* spawner, i32* out);
void Spawner_StartGenerating(OBJ_tdst_GameObject* spawner);
void Spawner_StoreProgress(OBJ_tdst_GameObject* spawner);
void Spawner_RestoreProgress(OBJ_tdst_GameObject* spawner);
// The object's variable at byte 128 becomes 0.
void Actor_ClearLinkFlag(OBJ_tdst_GameObject* object);

// Procedures of other models the spawner and the arena manager call.
void SecondEnemy_Release(OBJ_tdst_GameObject* enemy);
// The release of one of the spawner's creatures: it leaves the spawner's
// list of generated actors; a bird forgets the spawner and falls when it
// falls on release (last argument 1 raises the rewind time of the fall).
void Spawner_fn_ReleaseActor(OBJ_tdst_GameObject* spawner, i32* out, OBJ_tdst_GameObject* actor, i32 raise);
