// A sound event as loaded from a bank or map: 25 words. Words 2 to 6 hold
// references that the loader resolves (event or resource handles become the
// addresses of our own records, kept in the words as 32-bit pointer words).
#pragma once
#include <cstring>

#include "platform/p32.h"
#include "platform/types.h"

enum : u32 {
  SND_C_EventInvalid = 0,
  SND_C_EventPlay = 1,
  SND_C_EventStop = 2,
  SND_C_EventStopAll = 3,
  SND_C_EventStopNGo = 4,
  SND_C_EventExtraPitch = 5,
  SND_C_EventExtraVolume = 6,
  SND_C_EventExtraPan = 7,
  SND_C_EventEffect = 8,
  SND_C_EventExtraAll = 9,
  SND_C_EventVolume = 10,
  SND_C_EventSwitch = 11,
};

constexpr u32 SND_C_EventRecordSize = 100;

struct SND_tdst_Event {
  u32 ul_EditorId;
  u32 ul_Kind;
  u32 aul_Word[10];  // words 2..11, by kind
  i32 l_Priority;
  i32 b_FadeOnStop;
  i32 b_PerFrame;
  i32 b_StateParams;
  i32 b_GroupByObject;
  i32 b_Doppler;
  i32 b_Loaded;
  i32 b_3D;
  i32 b_Looping;
  u32 ul_LayerParamMask;
  u32 ul_LayerSwitchMask;
  u32 ul_StateMaskFirst;
  u32 ul_StateMaskNext;
};
static_assert(sizeof(SND_tdst_Event) == SND_C_EventRecordSize);

// Word w (2..11) of an event.
inline u32& SND_M_EventWord(SND_tdst_Event* e, u32 w) { return e->aul_Word[w - 2]; }
inline u32 SND_M_EventWord(const SND_tdst_Event* e, u32 w) { return e->aul_Word[w - 2]; }
template <class T>
inline T* SND_M_EventPtr(const SND_tdst_Event* e, u32 w) {
  return plat::WordToPtr<T>(e->aul_Word[w - 2]);
}

// One pair of a Switch event's list in the extra data: {editor id, value}.
struct SND_tdst_SwitchPair {
  u32 ul_EditorId;
  i32 l_Value;
};
static_assert(sizeof(SND_tdst_SwitchPair) == 8);

// Pair i of a Switch event's list, read byte-wise: the bank may place the
// list off a word boundary.
inline SND_tdst_SwitchPair SND_M_SwitchPair(const SND_tdst_SwitchPair* pairs, u32 i) {
  SND_tdst_SwitchPair pair;
  std::memcpy(&pair, reinterpret_cast<const u8*>(pairs) + static_cast<u64>(i) * sizeof pair, sizeof pair);
  return pair;
}
