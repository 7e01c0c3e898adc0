// What the soldier's routines share inside the folder: the objects and
// functions they name by key (resolved again after every world load), and
// the checked reads of other objects' variables by byte position.
#pragma once
#include "models/models.h"

struct OBJ_tdst_GameObject;

namespace sandman {

// Keys of the objects the soldier refers to.
constexpr u32 kActorRegistry = 0x080003b6u;
constexpr u32 kActorList = 0x08002717u;
constexpr u32 kRewindControl = 0x0a000411u;
constexpr u32 kGameState = 0xcc00008eu;
constexpr u32 kViewObject = 0xcc000403u;
// Keys of the soldier's own functions that its routines put on tracks.
constexpr u32 kMessageLoopKey = 0x320007bdu;
constexpr u32 kAwaitOrderKey = 0x320007ceu;
constexpr u32 kOnRemoveKey = 0x32001293u;
constexpr u32 kDeadKey = 0x32001ab9u;

// Byte positions in the game-state object's variables: an actor registry
// is present (292); enemies report to the actor list (304).
constexpr u32 kGameStateHasRegistry = 292;
constexpr u32 kGameStateReportsToList = 304;

struct Refs {
  OBJ_tdst_GameObject* registry;
  OBJ_tdst_GameObject* actorList;
  OBJ_tdst_GameObject* rewindControl;
  u32 gameState;  // reference word
  OBJ_tdst_GameObject* viewObject;
  AI_tdst_Function* messageLoop;
  AI_tdst_Function* awaitOrder;
  AI_tdst_Function* onRemove;
  AI_tdst_Function* dead;
};
// The references, resolved on first use and again after a world load.
const Refs& References();

// Another object's int variable at a byte position; 0 (with a report) when
// the object has no variables there.
i32 ReadOtherInt(u32 reference, u32 at);

// The report of a running routine or procedure (its name).
void Report(const char* text);

}  // namespace sandman
