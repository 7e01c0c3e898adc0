// The boot sequence: runs when the game starts, before the main menu. It
// darkens the screen, builds the five message-box pages of the in-game
// interface, waits for the save system, applies the player's settings word
// (volumes, game options, input mask, language), plays the opening videos
// and asks for the main-menu world list.
#pragma once
#include "models/runtime/models.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Link keys of the model's table routines.
constexpr u32 BOOT_C_BoxPages = 0x0b015ce1u;    // row 434
constexpr u32 BOOT_C_Curtain = 0x0b015ce2u;     // row 435
constexpr u32 BOOT_C_SaveWait = 0x0b015cecu;    // row 436
constexpr u32 BOOT_C_Settings = 0x0b015cefu;    // row 437
constexpr u32 BOOT_C_Videos = 0x0b015cf0u;      // row 438
constexpr u32 BOOT_C_SaveChoice = 0x0b018dddu;  // row 439
constexpr u32 BOOT_C_SaveRetry = 0xb2001d18u;   // row 440

// Byte positions of the model's variables.
namespace boot {
constexpr u32 kPage = 0, kMoveSound = 4, kToggleCount = 8, kLastItem = 12, kLastText = 16, kEntryOffset = 20,
              kTextIndex = 36, kSelectSound = 40, kLinkState = 44, kVideoStep = 48, kToggleItems = 60,
              kTargets = 108, kLineStep = 180, kRegisters = 184, kLayout = 192, kEntryFlags = 204;
}  // namespace boot

extern const MOD_tdst_Model BOOT_gst_Model;

// Table routines.
int BootSequence_fn_BoxPages();    // row 434
int BootSequence_fn_Curtain();     // row 435
int BootSequence_fn_SaveWait();    // row 436
int BootSequence_fn_Settings();    // row 437
int BootSequence_fn_Videos();      // row 438
int BootSequence_fn_SaveChoice();  // row 439
int BootSequence_fn_SaveRetry();   // row 440

// Procedures: the boot object first.
void BootSequence_CreatePage(OBJ_tdst_GameObject* boot, i32* out, u32 owner, i32 textIndex, float x, float y,
                             float lineStep);
void BootSequence_PageAddFadableItem(OBJ_tdst_GameObject* boot, i32* out, u32 owner, i32 list);
void BootSequence_PageAddTogglableItem(OBJ_tdst_GameObject* boot, i32* out, u32 owner);
void BootSequence_LinkItems(OBJ_tdst_GameObject* boot, u32 owner);
void BootSequence_AttachAction(OBJ_tdst_GameObject* boot, i32* out, u32 owner, i32 action, i32 item);
void BootSequence_ApplySettings(OBJ_tdst_GameObject* boot, u32 word);
