// The page-building steps that the interface model and the boot model share:
// items with their fades and text entry at a layout cursor, togglable items
// kept in a ten-entry table, the up/down links that wrap round, and item
// actions wrapped with the accept sound. Each model hands over where its
// variables keep the cursor, the counts and the triggers.
#pragma once
#include "platform/types.h"

struct AI_tdst_TextRef;
struct OBJ_tdst_GameObject;

// Byte positions in a model's variables; -1 where the model has none.
struct MENUS_tdst_BuilderLayout {
  u32 page;          // int: page being built
  u32 toggleCount;   // int: togglable items on the page
  u32 toggleItems;   // int x10: the togglable items in creation order
  u32 lastItem;      // int: last item created
  u32 lastText;      // int: last text element created
  u32 entryId;       // int: next entry id
  i32 firstEntry;    // int: the page's first entry id (-1: counted from 0)
  u32 entryFlags;    // int: flags of the next item line
  u32 lineStep;      // float: step of the cursor's y per togglable item
  u32 cursorY;       // float: y of the next entry
  u32 position;      // vector: the next entry's position (its y is cursorY)
  i32 cursorX;       // float added to the position's x (-1: none)
  i32 width;         // float: the entry's width, size (width, 0, 0) (-1: none)
  i32 size;          // vector: the entry's size when there is no width
  u32 navSound;      // int: the move sound's action
  u32 acceptSound;   // int: the accept sound's action
  u32 linkState;     // int: 4 once the items are linked
  u32 accept, up, stickUp, down, stickDown;  // int: input triggers
};

constexpr i32 MENUS_C_MaxToggles = 10;
constexpr i32 MENUS_C_MaxEntries = 64;
constexpr u32 MENUS_C_LineColour = 0xff5f7078u;
constexpr u32 MENUS_C_UnfocusedColour = 0x80000000u;

// The string of a text reference, "" when the bank does not give one.
const char* MENUS_TextOf(const AI_tdst_TextRef* ref);

// A fadable item: item in the list of the page being built, its focus fades,
// a text element with one entry at the cursor; the entry counted.
i32 MENUS_AddFadableItem(const MENUS_tdst_BuilderLayout& l, u8* vars, OBJ_tdst_GameObject* owner,
                         const AI_tdst_TextRef* text, i32 list, bool laidOut);
// A togglable item: a fadable item in list 0, kept in the table (ten at
// most; one more is made and shown all the same), the cursor a line lower.
i32 MENUS_AddTogglableItem(const MENUS_tdst_BuilderLayout& l, u8* vars, OBJ_tdst_GameObject* owner,
                           const AI_tdst_TextRef* text, bool laidOut);
// Up and down actions between consecutive togglable items, wrapping round.
void MENUS_LinkItems(const MENUS_tdst_BuilderLayout& l, u8* vars, OBJ_tdst_GameObject* owner);
// The action in a list with the accept sound, fired by the accept trigger,
// attached to the item; the list.
i32 MENUS_AttachAction(const MENUS_tdst_BuilderLayout& l, u8* vars, OBJ_tdst_GameObject* owner, i32 action,
                       i32 item);
