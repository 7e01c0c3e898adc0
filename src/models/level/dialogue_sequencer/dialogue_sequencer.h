// What every dialogue sequencer shares: an invisible level object that
// hears the sector channels of its scene (from the sector manager) and
// one-shot events (forwarded by the listener hub), speaks voice lines, and
// remembers in stored bit words which channels were entered and which
// one-shots came. Each member gives its channel base and ranges, the byte
// positions of its shared variables, its stored slots and its two actions;
// the pieces here run them.
#pragma once
#include "models/runtime/models.h"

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
  // The start-up sets bit 0 of the Global object's flag word.
  bool b_SetsGlobalFlag = true;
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

// The listener registrations with the sector manager and the listener hub
// (on) or their withdrawal (off), each while the game-state int at byte 260
// or 280 says the manager or the hub exists.
void DLGSEQ_Register(OBJ_tdst_GameObject* object, bool on);

// Start-up: the actor slots into o_Hero (and o_Companion when the member has
// it), the listener registrations while the game-state ints at bytes 260
// and 280 say a manager and a hub exist, the Global object's flag bit 0,
// then the restore.
void DLGSEQ_StartUp(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object);
// Shutdown: the registrations withdrawn under the same conditions, the
// store, and the companion told to forget each non-zero reference at the
// positions given.
void DLGSEQ_Shutdown(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object, const u32* refs, i32 nbRefs);

// The member's slots in the factory under its owner key, on the object
// (nothing for a member without slots).
void DLGSEQ_StoreState(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object);
void DLGSEQ_RestoreState(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object);

// A voice line in queue mode 0: the speaker (codes 1 and 2 resolved), the
// bank, the line and the delay in seconds. The call goes to the call log.
void DLGSEQ_Say(u32 speaker, i32 bank, i32 line, float delay);

// ---------------------------------------------------------------------------
// Scene tables: the larger members give their channels, one-shots and phases
// as tables of actions on a scene.

// What an action works on: the sequencer object, its variables, and the
// words of the hero and the companion (0 when there is none).
struct DLGSEQ_tdst_Scene {
  OBJ_tdst_GameObject* object;
  u8* v;
  u32 hero, companion;
};
using DLGSEQ_tdpfn_Action = void (*)(DLGSEQ_tdst_Scene& s);

// A channel's actions, each null when the channel has none.
struct DLGSEQ_tdst_Channel {
  DLGSEQ_tdpfn_Action pfn_First;   // on an entry while the entered bit is clear
  DLGSEQ_tdpfn_Action pfn_Repeat;  // on every later entry
  DLGSEQ_tdpfn_Action pfn_Every;   // on every entry, after the two above
  DLGSEQ_tdpfn_Action pfn_Leave;   // on a leave
};

// The scene of the object from the member's variables (hero and companion
// words at the member's positions).
DLGSEQ_tdst_Scene DLGSEQ_Scene(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object, u8* vars);

// On 0 the leave action; on 1 the first-entry action while the channel's
// entered bit is clear, else the repeat-entry action, then the every-entry
// action.
void DLGSEQ_RunChannel(const DLGSEQ_tdst_Member& m, const DLGSEQ_tdst_Channel& channel, DLGSEQ_tdst_Scene& s,
                       i32 n, i32 on);

// The phase runner's step over one running word: in the order of the
// table, phase k's action while bit k of the word at `runningAt` is set.
void DLGSEQ_RunPhases(DLGSEQ_tdst_Scene& s, u32 runningAt, const DLGSEQ_tdpfn_Action* phases, i32 count);

// One message of the handler's loop: {7, 1} runs `store` on the object;
// {2, 350/351, base + i} enters or leaves channel i and {2, 352, base + i}
// takes one-shot i, each in the member's range; anything else is dropped.
void DLGSEQ_Dispatch(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object, u8* vars, const AI_tdst_Message& msg,
                     void (*store)(OBJ_tdst_GameObject* object));

// The companion's moves; none is made while the scene has no companion.
void DLGSEQ_Release(const DLGSEQ_tdst_Scene& s);
void DLGSEQ_GoTo(const DLGSEQ_tdst_Scene& s, OBJ_tdst_GameObject* target);
void DLGSEQ_Place(const DLGSEQ_tdst_Scene& s, OBJ_tdst_GameObject* place);
void DLGSEQ_Follow(const DLGSEQ_tdst_Scene& s);
void DLGSEQ_Interact(const DLGSEQ_tdst_Scene& s, OBJ_tdst_GameObject* object);
void DLGSEQ_Set120(const DLGSEQ_tdst_Scene& s, i32 value);
void DLGSEQ_Set1604(const DLGSEQ_tdst_Scene& s, i32 value);
void DLGSEQ_Timer(const DLGSEQ_tdst_Scene& s, i32 on);

// The object the listener hub holds for the key, null when none.
OBJ_tdst_GameObject* DLGSEQ_Lookup(i32 key);
// The hero moves along the direction (its speed dotted with it is above 0).
bool DLGSEQ_HeroMoves(const DLGSEQ_tdst_Scene& s, const MATH_tdst_Vector& direction);
// Message id 110 (or another id), sender and object field the sequencer,
// to the object when it is not null.
void DLGSEQ_Notify(const DLGSEQ_tdst_Scene& s, u32 to, i32 id);

// o_Companion from actor slot 1 again.
void DLGSEQ_RefreshCompanion(const DLGSEQ_tdst_Member& m, u8* vars);
// The running function's first string constant to the diagnostic sink.
void DLGSEQ_ReportFirstString();
// The game-state object's int at a byte position (0 without the object),
// and a write of it.
i32 DLGSEQ_GameState(u32 at);
void DLGSEQ_SetGameState(u32 at, i32 value);
// A story bit of the game on the Global object: its test and its setting.
bool DLGSEQ_StoryBit(i32 bit);
void DLGSEQ_SetStoryBit(i32 bit);
// The hero of the scene is available to speak.
bool DLGSEQ_HeroAvailable(const DLGSEQ_tdst_Scene& s);
// Game time since the float at a position is past the seconds; the clock at
// a position set to now.
bool DLGSEQ_Since(const DLGSEQ_tdst_Scene& s, u32 at, float seconds);
void DLGSEQ_StartClock(const DLGSEQ_tdst_Scene& s, u32 at);
// The object at a reference position of the scene's variables.
OBJ_tdst_GameObject* DLGSEQ_Ref(const DLGSEQ_tdst_Scene& s, u32 at);
