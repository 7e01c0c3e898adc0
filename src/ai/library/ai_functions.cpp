// The library-function table: one row per built function, in id order.
#include "ai/interp/ai_handlers.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_text.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_world.h"

// Each row ties a function id to the handler that runs it; the second and fourth fields are 0 and
// null throughout. The ids rise with gaps, for example from 7110 to 8006, so a row's position says
// nothing about its id. A new row belongs at its place in the rising order: 7111 would go between
// those two. Rows with AI_EvalNext give an id a valid handler where no function of its own is
// named. The order of fields must match AI_tdst_TableRow, since the rows are filled by position.
const AI_tdst_TableRow AI_gast_Functions[] = {
    {4107, 0, AI_EvalNext, nullptr},
    // AI
    {6024, 0, AI_EvalFunc_AITrackCurEnd, nullptr},
    {6506, 0, AI_EvalNext, nullptr},
    // TIME
    {7099, 0, AI_EvalFunc_TIMEIsPaused, nullptr},
    {7100, 0, AI_EvalFunc_TIMEWait, nullptr},
    {7101, 0, AI_EvalFunc_TIMEGet, nullptr},
    {7102, 0, AI_EvalFunc_TIMEElapsed, nullptr},
    {7103, 0, AI_EvalFunc_TIMEGetDt, nullptr},
    {7104, 0, AI_EvalFunc_TIMESetFactor, nullptr},
    {7105, 0, AI_EvalFunc_TIMEPause, nullptr},
    {7106, 0, AI_EvalFunc_TIMEResume, nullptr},
    {7107, 0, AI_EvalFunc_TIMEGetTicks, nullptr},
    {7108, 0, AI_EvalFunc_TIMEElapsedSelf, nullptr},
    {7109, 0, AI_EvalFunc_TIMEGetFactor, nullptr},
    {7110, 0, AI_EvalFunc_TIMEResetPlayTime, nullptr},
    // WOR
    {8006, 0, AI_EvalFunc_WORLoadList, nullptr},
    // MSG
    {8050, 0, AI_EvalFunc_MSGSend, nullptr},
    {8051, 0, AI_EvalFunc_MSGGetNext, nullptr},
    {8052, 0, AI_EvalFunc_MSGClearAll, nullptr},
    {8053, 0, AI_EvalFunc_MSGActivate, nullptr},
    {8054, 0, AI_EvalFunc_MSGSendId, nullptr},
    {8055, 0, AI_EvalFunc_MSGTakeId, nullptr},
    {8056, 0, AI_EvalFunc_MSGSendFull, nullptr},
    {8057, 0, AI_EvalFunc_MSGTest, nullptr},
    {8058, 0, AI_EvalFunc_MSGGet, nullptr},
    {8059, 0, AI_EvalFunc_MSGGetId, nullptr},
    {8060, 0, AI_EvalFunc_MSGGetNumber, nullptr},
    {8061, 0, AI_EvalFunc_MSGSendAllOwner, nullptr},
    {8062, 0, AI_EvalFunc_MSGSetAllOwner, nullptr},
    {8063, 0, AI_EvalFunc_MSGClear, nullptr},
    {8064, 0, AI_EvalFunc_MSGSendIdPlaySound, nullptr},
    {8065, 0, AI_EvalFunc_MSGBroadcast, nullptr},
    {8066, 0, AI_EvalFunc_MSGSendDelayed, nullptr},
    {8067, 0, AI_EvalFunc_MSGSendIdValue, nullptr},
    {8068, 0, AI_EvalFunc_MSGFindIndex, nullptr},
    {8069, 0, AI_EvalFunc_MSGTake, nullptr},
    // Inert blocks
    {12081, 0, AI_EvalNext, nullptr},
    {12082, 0, AI_EvalNext, nullptr},
    {12083, 0, AI_EvalNext, nullptr},
    {12084, 0, AI_EvalNext, nullptr},
    // TEXT
    {13501, 0, AI_EvalFunc_TEXTGetString, nullptr},
    {13502, 0, AI_EvalFunc_TEXTGetCount, nullptr},
    {13503, 0, AI_EvalFunc_TEXTIsNull, nullptr},
    {13504, 0, AI_EvalFunc_TEXTSetLanguage, nullptr},
    {13505, 0, AI_EvalFunc_TEXTMake, nullptr},
    {13506, 0, AI_EvalFunc_TEXTGetLanguage, nullptr},
    {13507, 0, AI_EvalFunc_TEXTGetLanguageCount, nullptr},
    {13600, 0, AI_EvalFunc_TEXTStringEqual, nullptr},
    {13601, 0, AI_EvalFunc_TEXTStringLength, nullptr},
    {13602, 0, AI_EvalFunc_TEXTStringChar, nullptr},
    {14000, 0, AI_EvalNext, nullptr},
    {14001, 0, AI_EvalNext, nullptr},
    {16204, 0, AI_EvalNext, nullptr},
    {16205, 0, AI_EvalNext, nullptr},
    {16206, 0, AI_EvalNext, nullptr},
    {16207, 0, AI_EvalNext, nullptr},
    {16208, 0, AI_EvalNext, nullptr},
    {16225, 0, AI_EvalNext, nullptr},
    {16229, 0, AI_EvalNext, nullptr},
    {16295, 0, AI_EvalNext, nullptr},
    {16300, 0, AI_EvalNext, nullptr},
    {16301, 0, AI_EvalNext, nullptr},
    {16302, 0, AI_EvalNext, nullptr},
    {16304, 0, AI_EvalNext, nullptr},
    {16309, 0, AI_EvalNext, nullptr},
};
// The row count is worked out from the array's size in bytes divided by that of one row, so it
// follows when rows are added or removed. No end marker closes the table, so code that walks it
// needs this count to know where to stop. It has to stand after the array, whose length is known
// only once its rows are listed.
const i32 AI_gi_NbFunctions = static_cast<i32>(sizeof(AI_gast_Functions) / sizeof(AI_gast_Functions[0]));
