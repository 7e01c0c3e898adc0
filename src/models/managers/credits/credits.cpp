// The credits model.
#include "models/managers/credits/credits.h"

#include "ai/interp/ai.h"
#include "ai/interp/ai_records.h"
#include "ai/interp/ai_stack.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_str.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_world.h"
#include "gfx/str/str.h"
#include "models/managers/game_interface/game_interface.h"
#include "models/managers/global/global.h"
#include "sound/sndi/sndi.h"

using namespace credits;

namespace {

using K = MOD_VarKind;

const MOD_tdst_VarLayout kVars[] = {
    {kLineTime, K::Float, K::Float, {}, "f_LineTime"},
    {kLine, K::Int, K::Int, {}, "i_Line"},
    {kSkip, K::Int, K::Int, {}, "b_Skip"},
    {kCredits, K::Int, K::Int, {}, "t_Credits"},
    {kCredits + 4, K::Int, K::Int, {}, "t_Credits_Index"},
};

constexpr u32 kBank = 0x0b00a85fu, kMainMenuList = 0x0e00016cu, kEndFlag = 0x10000000u;
constexpr u32 kGsBackToMainMenu = 156, kGsFlags = 176, kGsCredits = 308;

struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 hud = 0, menu = 0, cameraManager = 0, global = 0, gameState = 0, rollSound = 0, lastSound = 0;
  AI_tdst_Function* advance = nullptr;
  void Resolve() {
    if (!stamp.MustResolve()) return;
    hud = MOD_ResolveObject(0x0e00027fu);
    menu = MOD_ResolveObject(0x0e0001f6u);
    cameraManager = MOD_ResolveObject(0xcc000403u);
    global = MOD_ResolveObject(0x4e000254u);
    gameState = MOD_ResolveObject(0xcc00008eu);
    rollSound = MOD_ResolveSound(0xf00701d4u);
    lastSound = MOD_ResolveSound(0xf00701d5u);
    advance = MOD_ResolveFunction(CREDITS_C_Advance);
  }
};

Refs& R() {
  static Refs s_refs;
  s_refs.Resolve();
  return s_refs;
}

u8* VarsOf(AI_tdst_Instance* instance) {
  if (!instance || !MOD_Bind(CREDITS_gst_Model, instance)) return nullptr;
  return instance->pc_VarsBuffer.get();
}

i32 GameState(u32 at) {
  i32 value = 0;
  MOD_ReadOtherVar(R().gameState, at, &value, 4);
  return value;
}
void SetGameState(u32 at, i32 value) { MOD_WriteOtherVar(R().gameState, at, &value, 4); }

AI_tdst_TextRef Strings(const u8* vars) {
  return {static_cast<u32>(MOD_GetInt(vars, kCredits)), MOD_GetInt(vars, kCredits + 4)};
}

// The function's first string constant ("" when it has none).
const char* BlankLine(const AI_tdst_Function* f) {
  if (!f || !f->pc_Data.get()) return "";
  const char* data = f->pc_Data.get();
  for (u32 i = 0; i < f->ul_DataSize; ++i)
    if (data[i] == '\0') return data;
  return "";
}

}  // namespace

const MOD_tdst_Model CREDITS_gst_Model = {"Credits", kVars, static_cast<i32>(sizeof(kVars) / sizeof(kVars[0]))};

int Credits_fn_Init() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* vars = VarsOf(AI_gpst_CurrentInstance);
  if (!vars) return MOD_C_Done;
  AI_tdst_TextRef ref;
  AI_TextRefMake(kBank, 0, &ref);
  MOD_SetInt(vars, kCredits, static_cast<i32>(ref.ul_Key));
  MOD_SetInt(vars, kCredits + 4, ref.l_Index);
  const i32 id = AI_EvalFunc_GFXCreateWithId_C(self, 17, 500);
  AI_EvalFunc_GFXSetFlag_C(self, id, 0, 1);
  return MOD_C_Done;
}

int Credits_fn_Start() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  Refs& r = R();
  GameInterfaceManager_Deactivate(MOD_Object(r.hud));
  if (OBJ_tdst_GameObject* menu = MOD_Object(r.menu)) AI_EvalFunc_MSGSendIdValue_C(menu, 111, 0, 0);
  if (OBJ_tdst_GameObject* camera = MOD_Object(r.cameraManager)) {
    AI_EvalFunc_OBJSuspend_C(camera);
    AI_EvalFunc_OBJSetStatusFlags_C(camera, 0x400000u, 0);
    const MATH_tdst_Vector away{100000.0f, 100000.0f, 100000.0f};
    AI_EvalFunc_OBJSetPosition_C(camera, &away);
  }
  AI_EvalFunc_TIMEPause_C();
  AI_EvalFunc_WORDeactivateObjects_C(0, -1);
  AI_EvalFunc_OBJResume_C(self);
  SNDI_StopCategory(1);
  SNDI_StopCategory(2);
  SNDI_StopCategory(0);
  AI_EvalFunc_SNDPlay_C(self, 0, r.rollSound);
  return MOD_C_Done;
}

int Credits_fn_Advance() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* vars = VarsOf(AI_gpst_CurrentInstance);
  if (!vars) return MOD_C_Done;
  Refs& r = R();
  const AI_tdst_TextRef bank = Strings(vars);
  const i32 count = AI_TextRefCount(&bank);
  const i32 line = MOD_GetInt(vars, kLine);
  for (i32 i = 0; i < kLines; ++i) {
    const i32 d = i + line - kLines;
    if (d < 0 || d >= count) {
      STR_SetString(self, i, BlankLine(r.advance));
      continue;
    }
    const AI_tdst_TextRef ref{bank.ul_Key, bank.l_Index + d};
    const char* s = AI_TextRefGetString(&ref);
    STR_SetString(self, i, s ? s : "");
    bool heading = false;
    if (d > 0) {
      const AI_tdst_TextRef before{bank.ul_Key, bank.l_Index + d - 1};
      const char* b = AI_TextRefGetString(&before);
      heading = b && b[0] == '\0';
    }
    STR_SetLettersColor(self, i, 0, -1, heading ? kHeadingColour : kLineColour);
    const MATH_tdst_Vector size{-0.8f, 1.0f, 0.0f};
    STR_SetLettersSize(self, i, 0, -1, &size);
    AI_EvalFunc_STRSetStringValue_C(self, i, 5);
  }
  MOD_SetInt(vars, kLine, line + 1);
  if (line + 1 == count) AI_EvalFunc_SNDPlay_C(self, 0, r.lastSound);
  if (count < line + 1 - 11 || MOD_GetInt(vars, kSkip)) {
    SetGameState(kGsBackToMainMenu, 0);
    SetGameState(kGsCredits, 0);
    SetGameState(kGsFlags, static_cast<i32>(static_cast<u32>(GameState(kGsFlags)) & ~kEndFlag));
    AI_EvalFunc_WORReactivateObjects_C(0, -1);
    AI_EvalFunc_TIMEResume_C();
    Global_ChangeMapTo(MOD_Object(r.global), static_cast<i32>(kMainMenuList));
    AI_EvalFunc_AITrackCurEnd_C();
  } else {
    MOD_SetFloat(vars, kLineTime, AI_EvalFunc_TIMEGet_C());
  }
  return MOD_C_Done;
}

int Credits_fn_Scroll() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* vars = VarsOf(AI_gpst_CurrentInstance);
  if (!vars) return MOD_C_Done;
  Refs& r = R();
  const float lineTime = MOD_GetFloat(vars, kLineTime);
  float p = 10.0f;
  if (lineTime >= 0.0f) {
    p = 2.0f * (AI_EvalFunc_TIMEGet_C() - lineTime);
    if (p < 0.0f) p = 0.0f;
  }
  const bool endOfGame = (static_cast<u32>(GameState(kGsFlags)) & kEndFlag) != 0;
  if ((AI_EvalFunc_INOButtonJustPressed_C(0, 0) && endOfGame) || AI_EvalFunc_INOButtonJustPressed_C(0, 0) ||
      AI_EvalFunc_INOButtonJustPressed_C(0, 9))
    MOD_SetInt(vars, kSkip, 1);
  if (p >= 1.0f) {
    const u32 result = AI_EvalFunc_AIExecute_C(r.advance);
    if (result != static_cast<u32>(MOD_C_Done)) return static_cast<int>(result);
    p = 0.0f;
  }
  for (i32 i = 0; i < kLines; ++i) {
    const float fi = static_cast<float>(i);
    const MATH_tdst_Vector at{0.5f, 0.125f - (p - 0.5f) * 0.05f + fi * 0.05f, 0.2f};
    AI_EvalFunc_STRSetStringPos_C(self, i, &at);
    const float shown = 1.0f - p + fi;
    if (i <= 3) AI_EvalFunc_STRSetLettersAlpha_C(self, i, 0, -1, static_cast<i32>(shown * 255.0f / 4.0f));
    if (i >= 12)
      AI_EvalFunc_STRSetLettersAlpha_C(self, i, 0, -1, static_cast<i32>((16.0f - shown) * 255.0f / 4.0f));
  }
  if (MOD_GetInt(vars, kLine) == 0) GameInterfaceManager_Deactivate(MOD_Object(r.hud));
  return MOD_C_Done;
}
