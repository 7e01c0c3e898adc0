// The game interface manager: the heads-up display object (key 0x0e00027f).
// It builds the display as two effects of the object (a set of screen
// elements and a backdrop), mirrors the hero's counters into them every
// frame, plays the interface cues when a counter rises, warns at low life
// with a heartbeat and fades the display in and out. Menus, cinematics and
// world changes switch it off and on with a nesting count.
#pragma once
#include "models/runtime/models.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

constexpr u32 GIM_C_ObjectKey = 0x0e00027fu;

// Link keys of the model's table routines.
constexpr u32 GIM_C_Create = 0x0e00024eu;    // row 429: builds the display, then hands over to row 430
constexpr u32 GIM_C_Update = 0x0e00024fu;    // row 430: per frame while active (track 2)
constexpr u32 GIM_C_Watch = 0x32001f60u;     // row 431: the world's display value switches it off and on
constexpr u32 GIM_C_UpdateOff = 0x0b00431fu; // row 432: while switched off (track 2): opacity only
constexpr u32 GIM_C_WaitOn = 0x0b01ff24u;    // row 433: half a second after switching on (track 2)

// Byte positions of the model's variables.
namespace gim {
constexpr u32 kBackdropEffect = 0, kOffCount = 4, kLife = 8, kGaugeMode = 12, kLifeB = 16, kTankProgress = 20,
              kFadeInTime = 24, kLitSegments = 28, kDisplayState = 32, kShown = 36, kSegments = 40,
              kWaitStart = 48, kHeartbeat = 52, kShowDuration = 56, kSandHalves = 60, kShowStart = 64,
              kTanks = 68, kFadeOutTime = 72, kHeartbeatTime = 76, kPower = 80, kChanged = 84,
              kFadeInStart = 88, kBlinkTime = 92, kCompanion = 96, kDt = 100, kCompanionLevel = 104,
              kElementSet = 108, kShowOnHeroFlag = 112;
// The hero's variables the display mirrors.
constexpr u32 kHeroLife = 412, kHeroLifeB = 4600, kHeroShown = 1916, kHeroSegments = 3364, kHeroLit = 1964,
              kHeroPower = 2220, kHeroCapacity = 4652, kHeroSand = 3240, kHeroProgress = 2056, kHeroFlag108 = 108,
              kHeroGaugeFloat = 3276, kHeroGaugeTime = 3356;
// The element set's slots.
constexpr i32 kGauge = 0, kLifeBar = 1, kGaugeFrame = 2, kPowerMeter = 3, kSegmentFrame0 = 4, kSegmentFill0 = 14,
              kTankInProgress = 24, kHalfTank = 25, kTank0 = 26, kMaxSegments = 10, kMaxTanks = 10;
constexpr i32 kElementSetId = 20, kBackdropId = 21;
// Sound events.
constexpr u32 kHeartbeatSound = 0xf0060062u, kHeartbeatEnd = 0xf0060064u, kLifeBCue = 0xf00e000au,
              kLitCue = 0xf00e0003u, kSandCue = 0xf00e0002u, kSandFullCue = 0xf00e0001u;
}  // namespace gim

extern const MOD_tdst_Model GIM_gst_Model;
// The model's rows (429-433).
extern const MOD_tdst_LinkTable MOD_gst_GameInterfaceManagerLinkTable;
// The display object's variable buffer, null when its variables do not bind
// to the model's layout.
u8* GameInterfaceManager_Vars(AI_tdst_Instance* instance);

// Table routines.
int GameInterfaceManager_fn_Create();     // row 429
int GameInterfaceManager_fn_Update();     // row 430
int GameInterfaceManager_fn_Watch();      // row 431
int GameInterfaceManager_fn_UpdateOff();  // row 432
int GameInterfaceManager_fn_WaitOn();     // row 433

// Procedures: the display object first.
// The cue of a risen counter (kinds 0-8; others do nothing).
void GameInterfaceManager_PlayFeedback(OBJ_tdst_GameObject* manager, i32 kind);
// The interface's nesting switch: every switch-off matched by a switch-on.
void GameInterfaceManager_Deactivate(OBJ_tdst_GameObject* manager);
void GameInterfaceManager_Activate(OBJ_tdst_GameObject* manager);
// 1 while no switch-off is pending and the half-second wait after the last
// switch-on is over.
void GameInterfaceManager_IsActive(OBJ_tdst_GameObject* manager, i32* out);
// The source of the display's gauge: 0 the recorded rewind time, 1 and 2
// the hero's slow-motion time, 3 the time since the hero's power began.
void GameInterfaceManager_SetGaugeMode(OBJ_tdst_GameObject* manager, i32 mode);
// Starts a fade-in of the length unless one runs.
void GameInterfaceManager_FadeIn(OBJ_tdst_GameObject* manager, float seconds);
// Copies the hero's counters and draws them (instant: no stepping).
void GameInterfaceManager_Sync(OBJ_tdst_GameObject* manager, i32 instant);
// 1 while no switch-off is pending and the wait after a switch-on does not
// run on track 2: the tutorial hints may show.
void GameInterfaceManager_AreHintsAllowed(OBJ_tdst_GameObject* manager, i32* out);
// out = target when it lies within step of current, else current moved by
// step toward it.
void GameInterfaceManager_StepToward(OBJ_tdst_GameObject* manager, float* out, float current, float target,
                                     float step);
