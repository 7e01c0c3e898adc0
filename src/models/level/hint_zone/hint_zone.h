// The tutorial hint zone: a level object with a bounding volume and one
// chosen hint function. Message 110 activates it; while the hero stands in
// the volume (or at once, when the object does not ask for it), the hint
// function requests its hint from the hint manager, usually only while the
// hero is in the behaviour or action the hint is about. Some functions teach
// longer lessons: they count the hero's successes in the game-state
// object's hint counts and make the hero and the companion speak.
#pragma once
#include "models/runtime/models.h"
#include "platform/types.h"

// Byte positions of the zone's variables.
namespace hintzone {
constexpr u32 kVoiceArmed = 0, kVoiceLine = 4, kStartTime3 = 8, kStarted = 12, kActivated = 16, kFlag20 = 20,
              kFlag28 = 28, kFlag32 = 32, kHintFunction = 36, kText = 40, kText2 = 48, kText3 = 56, kText4 = 64,
              kNeedHeroInside = 72, kStartTime = 76, kStartTime2 = 80;
}  // namespace hintzone

constexpr i32 HINTZONE_C_ActivateId = 110;
// The key of the waiting function (row 18).
constexpr u32 HINTZONE_C_Wait = 0x0B004640u;

extern const MOD_tdst_Model HINTZONE_gst_Model;
u8* Hint_Zone_Vars(AI_tdst_Instance* instance);

// The frame: messages (row 15) and waiting (row 18).
int Hint_Zone_fn_OnMessage();
int Hint_Zone_fn_Wait();

// Simple hint functions (rows 17, 19-36, 38-41, 43, 46-50, 54-62, 64, 66,
// 67, 69-71).
int Hint_Zone_fn_Hint28Or29();
int Hint_Zone_fn_Hint30();
int Hint_Zone_fn_Hint31ByView();
int Hint_Zone_fn_Hint32();
int Hint_Zone_fn_Hint10();
int Hint_Zone_fn_Hint33To35();
int Hint_Zone_fn_Hint36();
int Hint_Zone_fn_Hint37();
int Hint_Zone_fn_Hint38();
int Hint_Zone_fn_Hint39();
int Hint_Zone_fn_Hint40();
int Hint_Zone_fn_Hint41();
int Hint_Zone_fn_Hint42();
int Hint_Zone_fn_Hint43();
int Hint_Zone_fn_Hint44();
int Hint_Zone_fn_Hint45();
int Hint_Zone_fn_Hint46();
int Hint_Zone_fn_Hint50();
int Hint_Zone_fn_Hint51();
int Hint_Zone_fn_Hint52();
int Hint_Zone_fn_Hint53();
int Hint_Zone_fn_Hint54();
int Hint_Zone_fn_Hint55();
int Hint_Zone_fn_Hint74();
int Hint_Zone_fn_Hint60();
int Hint_Zone_fn_Hint59();
int Hint_Zone_fn_Hint56();
int Hint_Zone_fn_Hint57Or58();
int Hint_Zone_fn_Hint61();
int Hint_Zone_fn_Hint82();
int Hint_Zone_fn_Hint72();
int Hint_Zone_fn_Hint87();
int Hint_Zone_fn_Hint1Or47();
int Hint_Zone_fn_Hint86();
int Hint_Zone_fn_Hint88();
int Hint_Zone_fn_Hint90();
int Hint_Zone_fn_Hint89();
int Hint_Zone_fn_Hint70Timed();
int Hint_Zone_fn_Hint65And66Timed();
int Hint_Zone_fn_Hint71InFight();
int Hint_Zone_fn_Hint57();
int Hint_Zone_fn_Hint48();
int Hint_Zone_fn_Hint27Timed();
int Hint_Zone_fn_Hint73();

// The lessons (rows 37, 42, 44, 45, 51-53, 63, 65, 68).
int Hint_Zone_fn_RewindLesson();
int Hint_Zone_fn_PowerButtonLesson();
int Hint_Zone_fn_FighterAnswerLesson();
int Hint_Zone_fn_PowerFightLesson();
int Hint_Zone_fn_FightLesson();
int Hint_Zone_fn_EndFightLesson();
int Hint_Zone_fn_ActionPairLesson();
int Hint_Zone_fn_RewindCountLesson();
int Hint_Zone_fn_TargetLesson();
int Hint_Zone_fn_Action1601Lesson();
