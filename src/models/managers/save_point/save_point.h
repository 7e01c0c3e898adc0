// The save point model: a level object that waits for its trigger message,
// fires its checkpoint zone, raises the available rewind time, waits until
// no world change is pending and opens the save-point sequence of the
// in-game interface; it then marks itself done and stops.
#pragma once
#include "models/runtime/models.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Link keys of the table routines.
constexpr u32 SAVEPOINT_C_Watch = 0x32010018u;  // row 445: message watch (track 0)
constexpr u32 SAVEPOINT_C_Init = 0x3201001cu;   // row 446: message box on, quiet flag
constexpr u32 SAVEPOINT_C_Start = 0x3201001du;  // row 447: the watch on track 0
constexpr u32 SAVEPOINT_C_Steps = 0x3201001fu;  // row 448: the steps (track 2)

// Byte positions of the model's variables.
constexpr u32 SAVEPOINT_C_Trigger = 0;     // int: low half the message id, high half (when set) its type
constexpr u32 SAVEPOINT_C_SaveNumber = 4;  // int
constexpr u32 SAVEPOINT_C_SaveGroup = 8;   // int: the save-point code is group x 10 + number
constexpr u32 SAVEPOINT_C_Step = 12;       // int: 0 idle, 1 started, 2, 3, 4, 8 waiting, 9 done
constexpr u32 SAVEPOINT_C_Checkpoint = 16; // object: the checkpoint zone, 0 none

extern const MOD_tdst_Model SAVEPOINT_gst_Model;
extern const MOD_tdst_LinkTable MOD_gst_SavePointLinkTable;
u8* SavePoint_Vars(AI_tdst_Instance* instance);

int SavePoint_fn_Watch();
int SavePoint_fn_Init();
int SavePoint_fn_Start();
int SavePoint_fn_Steps();

// out = 1 when the save point is done (step 9).
void SavePoint_IsDone(OBJ_tdst_GameObject* savePoint, i32* out);
// Step 1; the AI context is not switched.
void SavePoint_Activate(OBJ_tdst_GameObject* savePoint);
