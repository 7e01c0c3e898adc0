// The dipping trapeze: an object an actor hangs from, which gives way under
// his weight. Each hang fires one step: a sound, optionally the rewind
// lock-out and the hero's control taken, the step's targets switched on or
// off (each after its delay) and the hub's listeners told; the object sinks
// in 0.3 s and stays down until an off message, then rises in 0.6 s. After
// the last step it is finished. The finished flag and the position are kept
// under the owner key.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

constexpr u32 IODIP_C_OffRequested = 0;   // int
constexpr u32 IODIP_C_MessageObject = 4;  // int: object field of the target messages
constexpr u32 IODIP_C_Finished = 8;       // int: saved
constexpr u32 IODIP_C_State = 12;         // int: 0 armed ... 6 back up
constexpr u32 IODIP_C_StateTime = 16;     // float
constexpr u32 IODIP_C_Step = 20;          // int
constexpr u32 IODIP_C_Targets = 28;       // 2-D object array [step][target]
constexpr u32 IODIP_C_ListenerValues = 368;  // int array, one per step (element 0: the hub key)
constexpr u32 IODIP_C_FireAtStart = 396;  // int
constexpr u32 IODIP_C_LowPosition = 400;  // vector
constexpr u32 IODIP_C_TargetSwitch = 412; // 2-D int array: 1 off (207), else on (206)
constexpr u32 IODIP_C_Owner = 632;        // int: factory key, -1 none
constexpr u32 IODIP_C_TargetDelays = 636; // 2-D float array
constexpr u32 IODIP_C_TopPosition = 844;  // vector
constexpr u32 IODIP_C_BlockRewind = 856, IODIP_C_TakeHeroControl = 860;
constexpr u32 IODIP_C_DipDepth = 864;     // float
constexpr u32 IODIP_C_StepCount = 868;    // int
constexpr i32 IODIP_C_NbTargets = 10, IODIP_C_NbSteps = 5, IODIP_C_NbListenerValues = 6;
constexpr i32 IODIP_C_HubType = 11;
constexpr float IODIP_C_SinkTime = 0.3f, IODIP_C_RiseTime = 0.6f;

extern const MOD_tdst_Model IODIP_gst_Model;
u8* IO_DippingTrapeze_Vars(AI_tdst_Instance* instance);

int IO_DippingTrapeze_fn_Init();
int IO_DippingTrapeze_fn_Listen();
int IO_DippingTrapeze_fn_Run();
int IO_DippingTrapeze_fn_Remove();

void IO_DippingTrapeze_LoadState(OBJ_tdst_GameObject* trapeze, i32* out);
void IO_DippingTrapeze_SaveState(OBJ_tdst_GameObject* trapeze);
