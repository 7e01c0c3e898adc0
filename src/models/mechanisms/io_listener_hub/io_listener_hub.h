// The interactive-object hub: one object per level (key 0xB60024A9) where the
// level's mechanisms meet the hero, the companion and the level objects. It
// keeps a registry of up to 100 interactive objects by type, a key table of
// up to 100 designer keys, three listener slots that switching events are
// relayed to, and the result of the hero's front-contact search.
//
// Object references are kept as stored (codes 1 and 2 stay codes) and
// resolved at each comparison; a slot is free when it resolves to null.
// Every procedure takes the hub first; out arguments are written only when
// the hub's variables bind.
#pragma once
#include "base/math/math.h"
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

constexpr u32 IOHUB_C_ObjectKey = 0xB60024A9u;

// Byte positions of the hub's variables.
constexpr u32 IOHUB_C_ObjectTypes = 0;     // int array of 100
constexpr u32 IOHUB_C_Keys = 404;          // int array of 100
constexpr u32 IOHUB_C_ObjectCount = 808;   // int
constexpr u32 IOHUB_C_KeyObjects = 812;    // object array of 100
constexpr u32 IOHUB_C_Listeners = 1216;    // object array of 3
constexpr u32 IOHUB_C_Objects = 1232;      // object array of 100
constexpr u32 IOHUB_C_ContactPoint = 1640; // vector
constexpr u32 IOHUB_C_ContactLength = 1652;// float
constexpr u32 IOHUB_C_ContactNormal = 1656;// vector
constexpr i32 IOHUB_C_NbObjects = 100, IOHUB_C_NbKeys = 100, IOHUB_C_NbListeners = 3;
// At most this many objects pass the nearest-object filters.
constexpr i32 IOHUB_C_NbCandidates = 30;

// The registry type the hub itself gives a meaning to: breakables.
constexpr i32 IOHUB_C_TypeBreakable = 10;

// Filter bits of IO_ListenerHub_FindNearestObject.
constexpr i32 IOHUB_C_FilterHeight = 2, IOHUB_C_FilterDistance = 4, IOHUB_C_FilterCone = 8;

// The game-state object's switch of the hub (int at this byte).
constexpr u32 IOHUB_C_GsHubEnabled = 280;

extern const MOD_tdst_Model IOHUB_gst_Model;
u8* IO_ListenerHub_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_ListenerHub_fn_Init();
int IO_ListenerHub_fn_OnRemove();
int IO_ListenerHub_fn_Relay();

// Registry.
void IO_ListenerHub_RegisterObject(OBJ_tdst_GameObject* hub, i32 type, OBJ_tdst_GameObject* object);
void IO_ListenerHub_UnregisterObject(OBJ_tdst_GameObject* hub, i32 type, OBJ_tdst_GameObject* object);
void IO_ListenerHub_GetObjectType(OBJ_tdst_GameObject* hub, i32* out, OBJ_tdst_GameObject* object);
void IO_ListenerHub_FindNearestObject(OBJ_tdst_GameObject* hub, OBJ_tdst_GameObject** out, i32 filter, i32 type,
                                      const MATH_tdst_Vector* position, const MATH_tdst_Vector* direction,
                                      float maxDistance, float minCosine, float minZ, float maxZ);
void IO_ListenerHub_BreakObjectsNearSegment(OBJ_tdst_GameObject* hub, const MATH_tdst_Vector* start,
                                            const MATH_tdst_Vector* end);

// Key table.
void IO_ListenerHub_SetKey(OBJ_tdst_GameObject* hub, OBJ_tdst_GameObject* object, i32 key);
void IO_ListenerHub_RemoveKey(OBJ_tdst_GameObject* hub, OBJ_tdst_GameObject* object);
// The object of the first entry holding the key (null when none).
void IO_ListenerHub_LookupKey(OBJ_tdst_GameObject* hub, OBJ_tdst_GameObject** out, i32 key);
// Whether the level runs the hub: the game state's switch for it.
bool IO_ListenerHub_IsEnabled();

// Listeners.
void IO_ListenerHub_AddListener(OBJ_tdst_GameObject* hub, OBJ_tdst_GameObject* listener);
void IO_ListenerHub_RemoveListener(OBJ_tdst_GameObject* hub, OBJ_tdst_GameObject* listener);
void IO_ListenerHub_SendToListeners(OBJ_tdst_GameObject* hub, const AI_tdst_Message* message);
// 1 when the first listener of a known listener model answers ready.
void IO_ListenerHub_ListenersReady(OBJ_tdst_GameObject* hub, i32* out);

// Front contact: the edge or lever right in front of the actor.
void IO_ListenerHub_DetectContact(OBJ_tdst_GameObject* hub, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* actor,
                                  float offset);
void IO_ListenerHub_GetContactPoint(OBJ_tdst_GameObject* hub, MATH_tdst_Vector* out);
void IO_ListenerHub_GetContactLength(OBJ_tdst_GameObject* hub, float* out);
void IO_ListenerHub_GetContactNormal(OBJ_tdst_GameObject* hub, MATH_tdst_Vector* out);
