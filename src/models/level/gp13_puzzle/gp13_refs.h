// What the puzzle's routines share: typed access by byte position, the
// references resolved once per world load, messages and voice lines.
#pragma once
#include <cstdio>

#include "ai/library/ai_msg.h"
#include "ai/library/ai_snd.h"
#include "models/runtime/call_log.h"
#include "models/level/gp13_puzzle/gp13_puzzle.h"

namespace gp13 {

constexpr float kQuarter = 1.570796f;
constexpr i32 kBank = 130101;

inline i32 Int(const u8* v, u32 at) { return MOD_GetInt(v, at); }
inline void SetInt(u8* v, u32 at, i32 x) { MOD_SetInt(v, at, x); }
inline float Float(const u8* v, u32 at) { return MOD_GetFloat(v, at); }
inline void SetFloat(u8* v, u32 at, float x) { MOD_SetFloat(v, at, x); }
inline u32 Word(const u8* v, u32 at) { return MOD_GetObjectWord(v, at); }
inline OBJ_tdst_GameObject* Obj(const u8* v, u32 at) { return MOD_Object(Word(v, at)); }
inline i32 RodState(const u8* v, i32 rod) { return Int(v, GP13_C_RodState + 4 * static_cast<u32>(rod)); }

// The AI functions the puzzle puts on its tracks, the objects it reaches by
// key and the sound event of the beams.
struct Refs {
  AI_tdst_Function* intro = nullptr;
  AI_tdst_Function* solved = nullptr;
  AI_tdst_Function* beams = nullptr;
  AI_tdst_Function* moveTrack = nullptr;
  AI_tdst_Function* guideAnim = nullptr;
  AI_tdst_Function* skip = nullptr;
  AI_tdst_Function* hints = nullptr;
  u32 hero = 0, vcr = 0, camera = 0, queue = 0, beamGraphic = 0;
  u32 hosts[8] = {};
};
const Refs& TheRefs();

// (id, type) to an object, every other field zero.
inline void Tell(OBJ_tdst_GameObject* to, i32 id, i32 type) {
  if (!to) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = id;
  m.i_Type = type;
  AI_EvalFunc_MSGSend_C(to, &m);
}

// A voice line of the puzzle's bank.
inline void Says(OBJ_tdst_GameObject* who, i32 line, i32 mode, float delay) {
  MOD_SayLine(who, kBank, line, mode, delay);
}
inline void GuideSays(const u8* v, i32 line, i32 mode, float delay) {
  Says(MOD_Object(AIC_ResolveSpecialActor(Word(v, GP13_C_Guide))), line, mode, delay);
}

}  // namespace gp13
