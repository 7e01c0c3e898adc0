// The choice point: a place where the game stops and asks the player a
// yes/no question in an in-game message box, then sends the hero to the
// spot of the answer. The object also relays a three-position dial (the
// angle that a rotating object sends with its switch-on message), may wait
// for a linked object before asking, may show a one-time introduction box,
// and plays a hidden video on a button sequence after a yes.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the model's variables.
constexpr u32 IOCHOICE_C_YesSpot = 4;        // object: where the hero goes after yes
constexpr u32 IOCHOICE_C_LinkedObject = 8;   // object: must reach its stage 9 before the question (0 none)
constexpr u32 IOCHOICE_C_DialTarget0 = 12;   // object: switched by dial position 0
constexpr u32 IOCHOICE_C_DialTarget1 = 16;   // object: position 1
constexpr u32 IOCHOICE_C_DialTarget2 = 20;   // object: position 2
constexpr u32 IOCHOICE_C_InfoDelay = 24;     // float: countdown before the information box
constexpr u32 IOCHOICE_C_SecretPresses = 28; // int: presses counted for the hidden video
constexpr u32 IOCHOICE_C_Dial = 32;          // object: the rotating object whose messages are read
constexpr u32 IOCHOICE_C_NoSpot = 36;        // object: where the hero goes after no
constexpr u32 IOCHOICE_C_IntroTrigger = 40;  // object: its state starts the introduction (0 none)
constexpr u32 IOCHOICE_C_BoxSerial = 44;     // int: serial of the open message box (0 none)
constexpr u32 IOCHOICE_C_IntroListener = 48; // object: told 110 at the introduction, 111 when its box closes
constexpr u32 IOCHOICE_C_IntroDelay = 52;    // float: copied into the countdown
constexpr u32 IOCHOICE_C_LinkedReady = 60;   // int: the linked object reached stage 9

// Keys of the model's functions.
constexpr u32 IOCHOICE_C_OnDial = 0x330027FFu, IOCHOICE_C_Activate = 0x33002802u, IOCHOICE_C_Start = 0x33002803u,
              IOCHOICE_C_Wait = 0x7B01FA85u, IOCHOICE_C_AfterYes = 0x7B01FA8Au, IOCHOICE_C_AfterNo = 0x7B01FA8Bu,
              IOCHOICE_C_AwaitAnswer = 0x7B01FA8Du, IOCHOICE_C_AwaitObject = 0x7B02196Cu,
              IOCHOICE_C_InfoBox = 0x7B023EDCu;

// Objects read by key: the hero, the interface object (its text reference
// at 472, busy flag at 392 and menu mode at 828) and the game-state object
// (its flag word at 8, bit 0x1000: the introduction was shown).
constexpr u32 IOCHOICE_C_HeroKey = 0xCC000431u, IOCHOICE_C_InterfaceKey = 0x0E0001F6u;
constexpr u32 IOCHOICE_C_MenuBusy = 392, IOCHOICE_C_MenuTexts = 472, IOCHOICE_C_MenuMode = 828;
constexpr u32 IOCHOICE_C_GsStoryFlags = 8;
constexpr i32 IOCHOICE_C_IntroDone = 0x1000;

// Resume points of the routines that wait.
constexpr i32 IOCHOICE_C_ResumeAnswer = 3, IOCHOICE_C_ResumeObject = 5;

extern const MOD_tdst_Model IOCHOICE_gst_Model;
u8* IO_ChoicePoint_Vars(AI_tdst_Instance* instance);

// Table routines (rows 108 and 110-116 of the model link table).
int IO_ChoicePoint_fn_OnDial();
int IO_ChoicePoint_fn_Start();
int IO_ChoicePoint_fn_Wait();
int IO_ChoicePoint_fn_AfterYes();
int IO_ChoicePoint_fn_AfterNo();
int IO_ChoicePoint_fn_AwaitAnswer();
int IO_ChoicePoint_fn_AwaitObject();
int IO_ChoicePoint_fn_InfoBox();
