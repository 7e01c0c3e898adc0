// The vizier (model Vizier): the sorcerer who stages a fight against the
// hero. He shows himself, speaks voiced lines, conjures and marks sword
// creatures, answers their fight with gestures, opens short windows in which
// the hero can hit him and ends the encounter when beaten.
//
// Tracks: 0 the message loop, 1 the per-frame update, 2 the final phase,
// 3 the chapters and the reaction gesture; the effects run on a track of
// their own. Procedures take the vizier first and run inside a procedure
// frame on it; they change nothing when its variables do not bind.
#pragma once
#include "base/math/math.h"
#include "models/runtime/models.h"

struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

namespace VizierVar {

constexpr u32 i_HitCount = 0;
constexpr u32 v_Sight = 4;
constexpr u32 f_WindowStart = 16;
constexpr u32 b_ReactAttack = 20;
constexpr u32 b_DroneHitHero = 24;
constexpr u32 i_InteractionState = 28;
constexpr u32 b_ReactHurt = 32;
constexpr u32 o_Drone = 36;
constexpr u32 f_WindowLength = 40;
constexpr u32 v_DroneSight = 44;
constexpr u32 b_HeroSpeaking = 56;
constexpr u32 b_CommentNextHit = 60;
constexpr u32 v_HeroSight = 64;
constexpr u32 b_Beaten = 76;
constexpr u32 b_ReactGuard = 80;
constexpr u32 v_Position = 84;
constexpr u32 f_TauntDelay = 96;
constexpr u32 f_TauntTime = 100;
constexpr u32 v_DronePosition = 104;
constexpr u32 v_HeroPosition = 116;
constexpr u32 f_FlashTime = 132;
constexpr u32 b_Advance = 136;
constexpr u32 f_DroneFxTime = 144;
constexpr u32 b_Reacting = 148;
constexpr u32 b_FightStarted = 152;
constexpr u32 i_Step = 156;
constexpr u32 b_Waiting = 160;
constexpr u32 b_Vulnerable = 164;
constexpr u32 i_StartCount = 168;
constexpr u32 a_Places = 176;  // object[3]
constexpr u32 o_DroneBone3 = 192;
constexpr u32 f_FlashP4 = 196;
constexpr u32 f_MarkRateP10 = 200;
constexpr u32 b_FxTargetPair = 204;
constexpr u32 f_HurtSpanP3 = 208;
constexpr u32 o_FxHeroSpark = 212;
constexpr u32 o_PropB = 216;
constexpr u32 o_Bone3 = 220;
constexpr u32 i_Chapter = 224;
constexpr u32 f_FlashSpanP0 = 228;
constexpr u32 f_FlashRateP10 = 232;
constexpr u32 o_FxBone60A = 236;
constexpr u32 b_FxDroneFade = 240;
constexpr u32 i_DroneCount = 244;
constexpr u32 o_PartnerBone30 = 248;
constexpr u32 o_FxFlashA = 252;
constexpr u32 f_FlashRateP3 = 256;
constexpr u32 f_MarkSpanP10 = 260;
constexpr u32 b_FxDroneHurt = 264;
constexpr u32 k_FxAuraOffSound = 268;
constexpr u32 i_FxFlashStep = 272;
constexpr u32 o_FxFlashB = 276;
constexpr u32 b_FxHandTrails = 280;
constexpr u32 o_FxTrailA = 284;
constexpr u32 b_FxDroneMark = 288;
constexpr u32 b_FxAuraOff = 292;
constexpr u32 f_HurtRateP10 = 296;
constexpr u32 o_Bone50 = 300;
constexpr u32 v_Bone50Position = 304;
constexpr u32 o_FxFlashC = 316;
constexpr u32 i_FxHandTrailsStep = 320;
constexpr u32 o_FxTrailB = 324;
constexpr u32 i_FxTargetPairDone = 328;
constexpr u32 b_FxHeroSpark = 332;
constexpr u32 o_HideOnWin2 = 336;
constexpr u32 o_FxUnused = 340;
constexpr u32 i_FxBlockSparkDone = 344;
constexpr u32 o_SpawnPoint = 352;
constexpr u32 k_FxAuraOnSound = 368;
constexpr u32 i_FxDroneMarkStep = 372;
constexpr u32 f_MarkRateP3 = 376;
constexpr u32 i_FxDroneFadeStep = 380;
constexpr u32 o_FxBlockA = 384;
constexpr u32 f_HurtRateP0 = 388;
constexpr u32 o_PropA = 392;
constexpr u32 o_Bone10 = 396;
constexpr u32 o_DroneBone10 = 400;
constexpr u32 o_FxTarget = 404;
constexpr u32 f_FlashSpanP4 = 408;
constexpr u32 i_FxBone60PairDone = 412;
constexpr u32 o_FxBone60B = 416;
constexpr u32 o_FxBlockB = 420;
constexpr u32 f_HurtL1 = 424;
constexpr u32 k_FxHeroSparkSound = 428;
constexpr u32 o_Partner = 432;
constexpr u32 b_FxFlash = 436;
constexpr u32 f_FlashRateP0 = 440;
constexpr u32 f_FlashRateP4 = 444;
constexpr u32 o_FxBone60C = 448;
constexpr u32 f_MarkSpanP0 = 452;
constexpr u32 f_HurtRateL1 = 456;
constexpr u32 o_NotifyWin = 460;
constexpr u32 o_NotifyEnd = 464;
constexpr u32 k_Chapter4Sound = 468;
constexpr u32 f_FlashProgressRate = 472;
constexpr u32 b_FxBone60Single = 476;
constexpr u32 b_FxBone60Pair = 480;
constexpr u32 f_MarkRateP0 = 484;
constexpr u32 i_FxDroneHurtStep = 488;
constexpr u32 f_HurtP10 = 492;
constexpr u32 o_DronePropBone30 = 496;
constexpr u32 f_FlashP0 = 500;
constexpr u32 f_FlashSpanP3 = 504;
constexpr u32 f_FlashP10 = 508;
constexpr u32 f_MarkL1 = 512;
constexpr u32 f_Bone40To50 = 516;
constexpr u32 f_FlashProgress = 520;
constexpr u32 f_MarkRateL1 = 524;
constexpr u32 f_MarkSpanL0 = 528;
constexpr u32 o_FollowFx1 = 532;
constexpr u32 i_FxAuraOffDone = 536;
constexpr u32 f_HurtP3 = 540;
constexpr u32 f_HurtSpanL1 = 544;
constexpr u32 i_FxHeroSparkDone = 548;
constexpr u32 f_FlashP3 = 552;
constexpr u32 b_FxBlockSpark = 556;
constexpr u32 f_HurtSpanP0 = 560;
constexpr u32 f_HurtRateP3 = 564;
constexpr u32 o_Hero = 568;
constexpr u32 f_FlashSpanP10 = 572;
constexpr u32 f_MarkP10 = 576;
constexpr u32 o_FxTargetA = 580;
constexpr u32 o_FxTargetB = 584;
constexpr u32 o_Bone30 = 588;
constexpr u32 f_MarkP0 = 596;
constexpr u32 f_MarkP3 = 600;
constexpr u32 f_MarkSpanP3 = 604;
constexpr u32 b_FxAuraOn = 608;
constexpr u32 f_HurtP0 = 612;
constexpr u32 f_HurtSpanP10 = 616;
constexpr u32 o_DroneTemplate = 620;
constexpr u32 o_HideOnWin1 = 628;
constexpr u32 o_FinalPhaseObject = 632;
constexpr u32 o_Bone40 = 636;
constexpr u32 v_Bone40Position = 640;
constexpr u32 i_FxBone60SingleDone = 652;
constexpr u32 f_MarkSpanL1 = 656;
constexpr u32 f_DroneGlowL0 = 660;
constexpr u32 f_MarkRateL0 = 664;
constexpr u32 i_FxAuraOnDone = 668;
constexpr u32 o_FollowFx2 = 672;

constexpr i32 kPlaces = 3;

}  // namespace VizierVar

extern const MOD_tdst_Model VIZIER_gst_Model;
u8* Vizier_Vars(AI_tdst_Instance* instance);

constexpr u32 VIZIER_C_ModelKey = 0x6C0000D0u;
constexpr u32 VIZIER_C_UpdateEffectsKey = 0x700013F1u, VIZIER_C_InitKey = 0x6C0000CDu,
              VIZIER_C_Chapter7Key = 0x6C00010Du, VIZIER_C_ResetKey = 0x6C0000CEu, VIZIER_C_ReactKey = 0x700013E0u,
              VIZIER_C_Chapter6Key = 0x6C0000DDu, VIZIER_C_ReadMessagesKey = 0x6C000104u,
              VIZIER_C_WaitButtonKey = 0x6C000107u, VIZIER_C_Chapter0Key = 0x7000138Du,
              VIZIER_C_Chapter1Key = 0x7000138Eu, VIZIER_C_Chapter2Key = 0x7000138Fu,
              VIZIER_C_Chapter3Key = 0x70001390u, VIZIER_C_Chapter4Key = 0x70001391u,
              VIZIER_C_Chapter5Key = 0x70001392u, VIZIER_C_UpdateKey = 0x70001394u;

// ---------------------------------------------------------------------------
// Table routines (rows 502-516).

int Vizier_UpdateEffects();
int Vizier_Init();
int Vizier_Chapter7();
int Vizier_Reset();
int Vizier_React();
int Vizier_Chapter6();
int Vizier_ReadMessages();
int Vizier_WaitButton();
int Vizier_Chapter0();
int Vizier_Chapter1();
int Vizier_Chapter2();
int Vizier_Chapter3();
int Vizier_Chapter4();
int Vizier_Chapter5();
int Vizier_Update();

// ---------------------------------------------------------------------------
// The frame.

// Result 2 when the hit is blocked, 1 when taken.
void Vizier_fn_OnHurt(OBJ_tdst_GameObject* vizier, i32* out, const AI_tdst_Message* message);
// The name the actor-model dispatch hands the hero's blows to.
void Vizier_HandleMessage(OBJ_tdst_GameObject* vizier, const AI_tdst_Message* message, i32* out);
void Vizier_fn_OnControlMessage(OBJ_tdst_GameObject* vizier, i32* out, const AI_tdst_Message* message);
void Vizier_fn_OnCommand(OBJ_tdst_GameObject* vizier, i32* out, const AI_tdst_Message* message);
void Vizier_fn_Start(OBJ_tdst_GameObject* vizier, i32* out);
void Vizier_fn_Stop(OBJ_tdst_GameObject* vizier);
void Vizier_fn_Show(OBJ_tdst_GameObject* vizier, i32 show);
void Vizier_fn_SetVulnerable(OBJ_tdst_GameObject* vizier, i32 vulnerable);
void Vizier_fn_PlaceAt(OBJ_tdst_GameObject* vizier, i32 index);
void Vizier_fn_SpawnDrone(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* aim, i32 index);
void Vizier_fn_MarkDrone(OBJ_tdst_GameObject* vizier);
void Vizier_fn_TurnTowards(OBJ_tdst_GameObject* vizier, i32* done, const MATH_tdst_Vector* point, float factor);
void Vizier_fn_InitVisuals(OBJ_tdst_GameObject* vizier);
void Vizier_fn_GetDistance(OBJ_tdst_GameObject* vizier, float* out, const MATH_tdst_Vector* a,
                           const MATH_tdst_Vector* b);
// Orients the object along the horizontal direction from `from` to the
// point, banking (0, 0, 1); nothing when the two lie on one vertical.
void Vizier_fn_FacePoint(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point, const MATH_tdst_Vector* from);

// ---------------------------------------------------------------------------
// What the creatures and the hero call (the creature is passed and not used).

void Vizier_fni_Action_ActionInterraction(OBJ_tdst_GameObject* vizier, i32* out, i32 kind);
void Vizier_OnBossAttack(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* creature);
void Vizier_OnBossCounter(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* creature);
void Vizier_OnBossHurt(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* creature);
void Vizier_OnBossHit(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* creature);
void Vizier_OnBossRemoved(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* creature);

// ---------------------------------------------------------------------------
// Effect starters: the slot's trigger set and its step or done word cleared.

void Vizier_fn_FxFlash(OBJ_tdst_GameObject* vizier);
void Vizier_fn_FxHandTrails(OBJ_tdst_GameObject* vizier);
void Vizier_fn_FxBone60Pair(OBJ_tdst_GameObject* vizier);
void Vizier_fn_FxBone60Single(OBJ_tdst_GameObject* vizier);
void Vizier_fn_FxAuraOn(OBJ_tdst_GameObject* vizier);
void Vizier_fn_FxAuraOff(OBJ_tdst_GameObject* vizier);
void Vizier_fn_FxBlockSpark(OBJ_tdst_GameObject* vizier);
void Vizier_fn_FxTargetPair(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* target);
void Vizier_fn_FxHeroSpark(OBJ_tdst_GameObject* vizier);
// The marked creature's layer-0 bytes back to 0, then its fade.
void Vizier_fn_FxDroneFade(OBJ_tdst_GameObject* vizier);
void Vizier_fn_FxDroneHurt(OBJ_tdst_GameObject* vizier);
