// What the companion's procedures share: her variables through the layout,
// the references they resolve by key, and small vector helpers.
#pragma once
#include "base/math/math.h"
#include "models/runtime/models.h"
#include "models/companion/selun/selun.h"

struct OBJ_tdst_GameObject;

namespace selun {

using V = MATH_tdst_Vector;

// Her variables inside a frame on her; null when they do not bind.
inline u8* Vars(const MOD_ProcFrame& frame) { return MOD_VarsOf<u8>(SELUN_gst_Model, frame.Instance()); }

inline i32 Int(const u8* v, u32 at) { return MOD_GetInt(v, at); }
inline void SetInt(u8* v, u32 at, i32 value) { MOD_SetInt(v, at, value); }
inline float Float(const u8* v, u32 at) { return MOD_GetFloat(v, at); }
inline void SetFloat(u8* v, u32 at, float value) { MOD_SetFloat(v, at, value); }
// An object variable resolved (codes 1 and 2 give the actors).
inline OBJ_tdst_GameObject* Obj(const u8* v, u32 at) { return MOD_Object(MOD_GetObjectWord(v, at)); }
inline void SetObj(u8* v, u32 at, const OBJ_tdst_GameObject* o) { MOD_SetObjectWord(v, at, plat::PtrToWord(o)); }
// The position of order slot 0..4 in a table of five plain object words.
inline u32 SlotAt(u32 array, i32 slot) { return array + 4 * static_cast<u32>(slot); }

// References by key, resolved again after each world load.
struct Refs {
  u32 hero, hub, hidden, view;
  AI_tdst_Function *wait, *busy;
  AI_tdst_Model *sandBird, *interactive[3];
};
const Refs& References();

V PositionOf(OBJ_tdst_GameObject* o);
// Her line for the life she has before a loss: 5 gives 34, 4 gives 35, 3
// and 2 give 36, any other none (0).
i32 LifeLine(i32 life);
// She says the line of her voice bank: her talk action for `talk` seconds,
// then the voice with the queue mode and the delay.
void Say(OBJ_tdst_GameObject* companion, const u8* v, i32 line, i32 mode, float delay, float talk = 1.0f);
inline V Sub(const V& a, const V& b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; }

}  // namespace selun
