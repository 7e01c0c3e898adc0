// Action kits and actions: the actions an animated object can play.
//
// A kit is a numbered list of actions; an action is a short sequence of
// items, and each item names up to eight animations (event-track lists)
// that play blended together, its frequency and repeat count, the shape to
// wear while it plays, a layer mode and a table of transitions keyed by
// target action. Kits and actions are shared: holders count references.
#pragma once
#include "base/loader/sorted_array.h"
#include "platform/p32.h"
#include "platform/types.h"

struct EVE_tdst_ListTracks;
struct ANI_tdst_Shape;

struct ACT_tdst_Transition {
  u16 uw_Action;  // started on the way to the target (may be the target)
  u8 uc_Flags;
  u8 uc_BlendFrames;  // bits 0-5: n, a blend of (n + 1) / 60 s; bit 6 ease-in, bit 7 ease-out
};
static_assert(sizeof(ACT_tdst_Transition) == 4);

// Transition keys of item 0 of an action played as a secondary action.
constexpr u32 ACT_C_TransitionBlendIn = 0xFFFE;
constexpr u32 ACT_C_TransitionBlendOut = 0xFFFD;

constexpr u32 ACT_kBlendEntries = 8;

struct ACT_tdst_ActionItem {
  P32<EVE_tdst_ListTracks> apst_Anims[ACT_kBlendEntries];
  float f_Frequency;  // frames per second; 60 plays in real time
  P32<LOA_tdst_SortedArray> pst_Transitions;  // target action -> ACT_tdst_Transition
  P32<ANI_tdst_Shape> pst_Shape;
  u8 uc_Repeat;  // at least 1
  u8 uc_Unused;
  u8 uc_Mode;  // bits 0-3 layer mode, bits 4-6 dynamics flag bits 18-20
  u8 uc_CustomFlags;
  u16 uw_CustomFlags;
  u8 uc_Pad;
  u8 uc_Zero;
};
static_assert(sizeof(ACT_tdst_ActionItem) == 52);

struct ACT_tdst_Action {
  u8 uc_NbItems;
  u8 uc_LoopItem;  // item after the last one; 255: the action finishes
  u16 uw_RefCount;
  ACT_tdst_ActionItem ast_Items[];  // uc_NbItems
};
static_assert(sizeof(ACT_tdst_Action) == 4);

struct ACT_tdst_ActionKit {
  u16 uw_NbActions;
  u16 uw_RefCount;  // animation parts using the kit
  P32<P32<ACT_tdst_Action>> dpst_InitActions;  // saved slots, or null
  P32<ACT_tdst_Action> apst_Actions[];          // uw_NbActions, a slot may be null
};
static_assert(sizeof(ACT_tdst_ActionKit) == 8);

// Room of the records loaded from empty files.
constexpr u32 ACT_kEmptyKitSlots = 625;
constexpr u32 ACT_kEmptyActionItems = 16;

// Loader callbacks of kit and action keys.
void* ACT_LoadActionKit(u32 position);
void* ACT_LoadAction(u32 position);

void ACT_ActionSaveInit(ACT_tdst_ActionKit* kit);
void ACT_ActionRestoreInit(ACT_tdst_ActionKit* kit, i32 bYield);
// Releases one user's references and clears the caller's kit pointer.
void ACT_FreeActionKit(P32<ACT_tdst_ActionKit>* kit, i32 bYield);
// A new user of the kit: its count and one reference of each action.
void ACT_ActionKitAddRef(ACT_tdst_ActionKit* kit);
ACT_tdst_Transition* ACT_GetTransition(ACT_tdst_ActionKit* kit, u16 action, u8 item, u16 target);

// One reference of the action, of each of its animations and shapes.
void ACT_ActionAddRef(ACT_tdst_Action* action);
// Gives back what ACT_ActionAddRef took; the last reference frees the
// action with its transition tables and clears the caller's pointer.
void ACT_FreeAction(P32<ACT_tdst_Action>* action, i32 bYield);
