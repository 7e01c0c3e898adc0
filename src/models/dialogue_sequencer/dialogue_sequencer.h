// What every dialogue sequencer shares: an invisible level object that
// hears the sector channels of its scene (from the sector manager) and
// one-shot events (forwarded by the listener hub), speaks voice lines, and
// remembers in stored bit words which channels were entered and which
// one-shots came. Each member gives its channel base and ranges, the byte
// positions of its shared variables, its stored slots and its two actions;
// the pieces here run them.
#pragma once
#include "models/models.h"

struct OBJ_tdst_GameObject;

// A variable the member does not have.
constexpr u32 DLGSEQ_C_None = 0xFFFFFFFFu;

// Messages the members hear.
constexpr i32 DLGSEQ_C_Entered = 350, DLGSEQ_C_Left = 351, DLGSEQ_C_OneShot = 352;
// A value names channel or one-shot (value - base) when it lies in
// base .. base + 99.
constexpr i32 DLGSEQ_C_Span = 100;

struct DLGSEQ_tdst_Member {
  const MOD_tdst_Model* pst_Model;  // the member's variable layout
  i32 i_Base;
  i32 i_Channels;  // channels accepted: below this
  i32 i_OneShots;  // one-shots accepted: below this
  // Byte positions of the shared variables.
  u32 ul_OneShotAt, ul_InsideAt, ul_EnteredAt, ul_OwnerKeyAt, ul_HeroAt, ul_CompanionAt;
  const MOD_tdst_SavedSlot* pst_Slots;
  i32 i_NbSlots;
  // The channel's entry (on 1) or leave (on 0) action, and the one-shot's.
  void (*pfn_ChannelSwitch)(OBJ_tdst_GameObject* object, i32 channel, i32 on);
  void (*pfn_OneShot)(OBJ_tdst_GameObject* object, i32 n);
};

// The objects the members bind by key, resolved again after every world
// load: the game-state object, the sector manager, the listener hub, the
// Global object and the third speaker.
struct DLGSEQ_tdst_Refs {
  u32 gameState, sectorManager, hub, global, speaker;
};
const DLGSEQ_tdst_Refs& DLGSEQ_Refs();

// The member's variables on the instance, null when they do not bind.
u8* DLGSEQ_Vars(const DLGSEQ_tdst_Member& m, AI_tdst_Instance* instance);

// The number a message value gives under the limit, -1 outside the range.
i32 DLGSEQ_Number(const DLGSEQ_tdst_Member& m, i32 value, i32 limit);

// Bit n of the bit word at a position.
bool DLGSEQ_Bit(const u8* vars, u32 at, i32 n);
void DLGSEQ_SetBit(u8* vars, u32 at, i32 n, bool on);

// The handler's three steps: the switch runs before the entered bit is set,
// so it sees a first entry.
void DLGSEQ_Enter(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object, u8* vars, i32 channel);
void DLGSEQ_Leave(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object, u8* vars, i32 channel);
void DLGSEQ_TakeOneShot(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object, u8* vars, i32 n);

// Start-up: the actor slots into o_Hero (and o_Companion when the member has
// it), the listener registrations while the game-state ints at bytes 260
// and 280 say a manager and a hub exist, the Global object's flag bit 0,
// then the restore.
void DLGSEQ_StartUp(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object);
// Shutdown: the registrations withdrawn under the same conditions, the
// store, and the companion told to forget each non-zero reference at the
// positions given.
void DLGSEQ_Shutdown(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object, const u32* refs, i32 nbRefs);

// The member's slots in the factory under its owner key, on the object.
void DLGSEQ_StoreState(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object);
void DLGSEQ_RestoreState(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object);

// A voice line in queue mode 0: the speaker (codes 1 and 2 resolved), the
// bank, the line and the delay in seconds. The call goes to the call log.
void DLGSEQ_Say(u32 speaker, i32 bank, i32 line, float delay);
