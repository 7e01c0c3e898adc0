// The tutorial hint manager (the level object of key 0x0B004619): any model
// requests a hint by index (0-90) with a text reference each frame; the
// requests of one frame compete by a fixed priority, hints 0-27 are counted
// in the game-state object, and the winner is shown as a shadowed text that
// fades in and out, kept for a minimum time when its index has one. The
// manager also watches the hero itself for the hints that belong to no place
// of the level, and answers small questions about the hero's state.
#pragma once
#include "models/runtime/models.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct AI_tdst_TextRef;

constexpr u32 HINTMGR_C_ObjectKey = 0x0B004619u;
constexpr u32 HINTMGR_C_GameStateKey = 0xCC00008Eu;
constexpr u32 HINTMGR_C_HeroKey = 0xCC000431u;
constexpr u32 HINTMGR_C_CameraKey = 0xCC000403u;
constexpr u32 HINTMGR_C_GlobalKey = 0x4E000254u;
constexpr u32 HINTMGR_C_InterfaceKey = 0x0E00027Fu;
constexpr u32 HINTMGR_C_ActorListKey = 0x08002717u;
constexpr u32 HINTMGR_C_HubKey = 0xB60024A9u;

// Link keys of the manager's rows (7-14).
constexpr u32 HINTMGR_C_Drain = 0x0B00460Fu, HINTMGR_C_InitPriorities = 0x0B004612u,
              HINTMGR_C_InitDisplay = 0x0B004618u, HINTMGR_C_Update = 0x0B004622u,
              HINTMGR_C_CheckHeroHints = 0x0B004778u, HINTMGR_C_ClearBasicHints = 0x0B004779u,
              HINTMGR_C_FadeIn = 0x0B009752u, HINTMGR_C_FadeOut = 0x0B009753u;

constexpr i32 HINTMGR_C_NbHints = 91;     // indices 0-90
constexpr i32 HINTMGR_C_NbCounted = 28;   // hints 0-27 have a count
constexpr i32 HINTMGR_C_TextTrack = 4;    // the fades run on this track
constexpr i32 HINTMGR_C_EffectId = 111;   // the text's graphic effect
constexpr i32 HINTMGR_C_EffectType = 17;

// Byte positions of the manager's variables.
namespace hintmgr {
constexpr u32 kShowStartTime = 0, kHint18Started = 4, kHint0Text = 8, kAction523Now = 24, kHint9Text = 28,
              kHint26Text = 36, kHeroHitCount = 44, kShownHint = 48, kHint84Text = 52, kHint23Text = 60,
              kPriority = 68, kHint16Started = 436, kChargeMaxAtHint17 = 440, kHeroStrikeCount = 444,
              kHint85Text = 448, kClearBasicHintsOn = 460, kHint24Text = 464, kHint6Text = 472, kCombatSeen = 480,
              kHeroHintTimer = 484, kHint7Stage = 488, kHint85Done = 492, kFightLessonTimed = 496,
              kShownText = 500, kTeachNowCache = 508, kHeroStrikeNow = 516, kAction521Count = 520,
              kHint8Text = 524, kHint84Shown = 532, kRequestedHint = 536, kHint25Text = 540, kHint16Text = 556,
              kCombatCache = 564, kHint24Started = 572, kHint25Started = 576, kHint17Done = 580,
              kAction523Count = 584, kTeachNowPrev = 588, kHint17Text = 592, kHint15Text = 600,
              kMaxShowTime = 608, kHint23Started = 612, kHint85Started = 616, kRequestedText = 620,
              kTextFade = 628, kHint7Text = 632, kMinShowTime = 640, kCombatPrev = 644, kHeroHitNow = 648,
              kAction521Now = 652, kHint4Text = 656, kHint18Text = 664, kLastRequest = 672, kHint84Done = 676,
              kHint15Armed = 680, kHeroChecksOn = 684;
// Element i of the priority table.
constexpr u32 Priority(i32 i) { return kPriority + 4 + 4 * static_cast<u32>(i); }
}  // namespace hintmgr

// The game-state object's variables the hints use.
namespace hintgs {
constexpr u32 kHintCount = 28;  // array of 28 int
constexpr u32 kTutorialStage = 180, kTextOnA = 188, kTextOnB = 192, kCurrentMap = 296;
constexpr u32 Count(i32 i) { return kHintCount + 4 + 4 * static_cast<u32>(i); }
}  // namespace hintgs

// The hero's variables the hints read.
namespace hinthero {
constexpr u32 kCombatHints = 108, kHealth = 412, kState520 = 520, kTarget = 860, kFlag1136 = 1136, kAction = 1204,
              kBehaviour = 1208, kHitting = 1512, kControl = 1796, kPowerOn = 1916, kCharges = 1964,
              kProgress = 2220, kPower = 3240, kPad = 3288, kChargeMax = 3364, kHealthMax = 4600;
}  // namespace hinthero

extern const MOD_tdst_Model HINTMGR_gst_Model;
// The manager's variable buffer, null when its variables do not bind.
u8* Hint_Manager_Vars(AI_tdst_Instance* instance);

// Table routines (rows 7-14).
int Shared_DrainMessages();
int Hint_Manager_fn_InitPriorities();
int Hint_Manager_fn_InitDisplay();
int Hint_Manager_fn_Update();
int Hint_Manager_fn_CheckHeroHints();
int Hint_Manager_fn_ClearBasicHints();
int Hint_Manager_fn_FadeIn();
int Hint_Manager_fn_FadeOut();

// Arbitration. CanRequest reads the variables of the object passed as the
// manager; RequestHint writes the winner into the requesting object's
// request variables. An index outside 0-90 is refused.
void Hint_Manager_CanRequest(OBJ_tdst_GameObject* manager, i32* out, i32 index);
void Hint_Manager_RequestHint(OBJ_tdst_GameObject* requester, i32 index, const AI_tdst_TextRef* text);
// Serves this frame's request (-1: none).
void Hint_Manager_ShowHint(OBJ_tdst_GameObject* manager, i32 index);
void Hint_GetMinDisplayTime(OBJ_tdst_GameObject* object, float* out, i32 index);
void Hint_HasLetterEffect(OBJ_tdst_GameObject* object, i32* out, i32 index);

// The game-state object's count of hint i (0-27), below 0 read as 0; 0 for
// any other index. Set writes it (indices 0-27 only).
i32 Hint_Count(i32 index);
void Hint_SetCount(i32 index, i32 value);

// Hero-state conditions: the object the call runs for, then the answer.
void Hint_IsHeroAction1042(OBJ_tdst_GameObject* object, i32* out);
void Hint_GetHeroBehaviour5Kind(OBJ_tdst_GameObject* object, i32* out);
void Hint_IsHeroAction1091(OBJ_tdst_GameObject* object, i32* out);
void Hint_IsHeroAction1092(OBJ_tdst_GameObject* object, i32* out);
void Hint_IsHeroAction1093(OBJ_tdst_GameObject* object, i32* out);
void Hint_IsHeroAction1501(OBJ_tdst_GameObject* object, i32* out);
void Hint_IsHeroAction1601To1603(OBJ_tdst_GameObject* object, i32* out);
void Hint_IsHeroAction1803To1806(OBJ_tdst_GameObject* object, i32* out);
void Hint_IsHeroAction2501(OBJ_tdst_GameObject* object, i32* out);
void Hint_IsHeroBehaviour8(OBJ_tdst_GameObject* object, i32* out);
void Hint_IsHeroAnimAction42(OBJ_tdst_GameObject* object, i32* out);
void Hint_IsHeroInAction382Or383(OBJ_tdst_GameObject* object, i32* out);
void Hint_GetHeroBehaviour7Kind(OBJ_tdst_GameObject* object, i32* out);
void Hint_IsHeroHealthNotPartial(OBJ_tdst_GameObject* object, i32* out);
void Hint_GetHeroVar2220(OBJ_tdst_GameObject* object, i32* out);
void Hint_GetHeroPowerCount(OBJ_tdst_GameObject* object, i32* out);
void Hint_GetHeroChargeMax(OBJ_tdst_GameObject* object, i32* out);
void Hint_GetHeroChargeCount(OBJ_tdst_GameObject* object, i32* out);
void Hint_AreHeroResourcesFull(OBJ_tdst_GameObject* object, i32* out);
void Hint_IsBreakableAhead(OBJ_tdst_GameObject* object, i32* out);
void Hint_IsActorTargetingHero(OBJ_tdst_GameObject* object, i32* out);
void Hint_GetActorFlag688(OBJ_tdst_GameObject* object, i32* out);
// On the manager: the combat hints' switch, the frame's fight test (1, 0,
// or -1 when the engagement holds but the flag does not) and the teach time.
void Hint_IsCombatHintEnabled(OBJ_tdst_GameObject* manager, i32* out);
void Hint_IsHeroInCombat(OBJ_tdst_GameObject* manager, i32* out);
void Hint_Manager_IsTeachTime(OBJ_tdst_GameObject* manager, i32* out);

// The hero object (resolved per world load) and one of its int variables
// (0 when it has none there).
OBJ_tdst_GameObject* Hint_Hero();
i32 Hint_HeroInt(u32 at);
