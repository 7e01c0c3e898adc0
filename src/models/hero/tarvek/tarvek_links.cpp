// Rows 359-416 of the model link table: the hero model. A row whose key no
// description gives has a key of ours (flagged); a few functions known by key
// only sit in rows chosen by the order of the keys or by what reaches them
// (noted).
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"

const MOD_tdst_LinkRow MOD_gast_HeroLinks[] = {
    {359, 0xbb000011u, false, MOD_Native<Tarvek_InitTracks>, "Tarvek_InitTracks"},
    {360, 0xbb000013u, false, MOD_Native<Tarvek_Movement>, "Tarvek_Movement"},
    {361, 0xbb000014u, false, MOD_Native<Tarvek_OrientToObject>, "Tarvek_OrientToObject"},
    {362, 0x3300581bu, false, MOD_Native<Tarvek_Airborne>, "Tarvek_Airborne"},  // row chosen by key order
    {363, 0xbb000016u, false, MOD_Native<Tarvek_InAir>, "Tarvek_InAir"},
    {364, 0xbb000017u, false, MOD_Native<Tarvek_Death>, "Tarvek_Death"},  // row matched by meaning
    {365, 0xbb000019u, false, MOD_Native<Tarvek_Hang>, "Tarvek_Hang"},  // row matched by meaning
    {366, 0xbb00001au, false, MOD_Native<Tarvek_HoldRotatingObject>, "Tarvek_HoldRotatingObject"},
    {367, 0xbb00001cu, false, MOD_Native<Tarvek_WallRun>, "Tarvek_WallRun"},
    {368, 0xbb000020u, false, MOD_Native<Tarvek_ProcessMessages>, "Tarvek_ProcessMessages"},
    {369, 0xbb000021u, false, MOD_Native<Tarvek_DebugFly>, "Tarvek_DebugFly"},  // row chosen by key order
    {370, 0x057ccadbu, false, MOD_Native<Tarvek_EdgeSwing>, "Tarvek_EdgeSwing"},
    {371, 0xbb000023u, false, MOD_Native<Tarvek_DebugDisplay>, "Tarvek_DebugDisplay"},  // row chosen by key order
    {372, 0xbb000024u, false, MOD_Native<Tarvek_ClimbPoleOrRope>, "Tarvek_ClimbPoleOrRope"},
    {373, 0x057ccad7u, false, MOD_Native<Tarvek_SwingHangOnBone>, "Tarvek_SwingHangOnBone"},
    {374, 0xbb000028u, false, MOD_Native<Tarvek_JumpTakeOff>, "Tarvek_JumpTakeOff"},  // row chosen by key order
    {375, 0xbb00002au, false, MOD_Native<Tarvek_ProbeSideLanding>, "Tarvek_ProbeSideLanding"},
    {376, 0xbb00002fu, false, MOD_Native<Tarvek_Control>, "Tarvek_Control"},
    {377, 0xbb000030u, false, MOD_Native<Tarvek_FrameUpdate>, "Tarvek_FrameUpdate"},
    {378, 0x4e000910u, false, MOD_Native<Tarvek_Bhv_LedgeHang>, "Tarvek_Bhv_LedgeHang"},
    {379, 0x057cc71eu, false, MOD_Native<Tarvek_PushPullObject>, "Tarvek_PushPullObject"},
    {380, 0x057ccbbcu, false, MOD_Native<Tarvek_PowerStrike>, "Tarvek_PowerStrike"},
    {381, 0x057cc848u, false, MOD_Native<Tarvek_ColumnClimb>, "Tarvek_ColumnClimb"},
    {382, 0x33000dd2u, false, MOD_Native<Tarvek_BeamAttack>, "Tarvek_BeamAttack"},  // row chosen by key order
    {383, 0x057cc96fu, false, MOD_Native<Tarvek_ScanForPoleOrBeam>, "Tarvek_ScanForPoleOrBeam"},
    {384, 0x057cc994u, false, MOD_Native<Tarvek_EndTurnAround>, "Tarvek_EndTurnAround"},
    {385, MOD_ProvisionalKey(385), true, MOD_Native<Tarvek_ScanEdgeTarget>, "Tarvek_ScanEdgeTarget"},
    {386, 0x33000d26u, false, MOD_Native<Tarvek_HangAttack>, "Tarvek_HangAttack"},  // row chosen by key order
    {387, 0x057cca46u, false, MOD_Native<Tarvek_BeamWalk>, "Tarvek_BeamWalk"},  // row matched by meaning
    {388, 0x33000bb9u, false, MOD_Native<Tarvek_CircleAroundPivot>, "Tarvek_CircleAroundPivot"},  // row chosen by key order
    {389, 0x0a0001fau, false, MOD_Native<Tarvek_ClimbOntoEdge>, "Tarvek_ClimbOntoEdge"},
    {390, 0x057ccb4du, false, MOD_Native<Tarvek_FightStance>, "Tarvek_FightStance"},
    {391, 0x057ccc10u, false, MOD_Native<Tarvek_Healing>, "Tarvek_Healing"},
    {392, 0x33001341u, false, MOD_Native<Tarvek_Bhv_LifeUpgrade>, "Tarvek_Bhv_LifeUpgrade"},  // row matched by meaning
    {393, 0x0a000420u, false, MOD_Native<Tarvek_Init>, "Tarvek_Init"},
    {394, 0x33000166u, false, MOD_Native<Tarvek_VaultOverEnemy>, "Tarvek_VaultOverEnemy"},
    {395, 0x330001bbu, false, MOD_Native<Tarvek_UpdateBodyEffects>, "Tarvek_UpdateBodyEffects"},
    {396, 0x0a000434u, false, MOD_Native<Tarvek_PlaceHandObjects>, "Tarvek_PlaceHandObjects"},
    {397, 0x330005a0u, false, MOD_Native<Tarvek_ColumnSwingAround>, "Tarvek_ColumnSwingAround"},
    {398, 0x33000641u, false, MOD_Native<Tarvek_RopeSwing>, "Tarvek_RopeSwing"},
    {399, 0x0a000529u, false, MOD_Native<Tarvek_DrainEnemy>, "Tarvek_DrainEnemy"},
    {400, 0x330007ecu, false, MOD_Native<Tarvek_LandOnHold>, "Tarvek_LandOnHold"},
    {401, MOD_ProvisionalKey(401), true, MOD_Native<Tarvek_Bhv_KnockDownEnd>, "Tarvek_Bhv_KnockDownEnd"},
    {402, 0x330008d9u, false, MOD_Native<Tarvek_GuardStance>, "Tarvek_GuardStance"},
    {403, 0x33000926u, false, MOD_Native<Tarvek_PoleOrRopeAttack>, "Tarvek_PoleOrRopeAttack"},
    {404, 0x33000b82u, false, MOD_Native<Tarvek_ColumnAttack>, "Tarvek_ColumnAttack"},
    {405, 0x33000c23u, false, MOD_Native<Tarvek_FinishSlideAction>, "Tarvek_FinishSlideAction"},
    {406, 0x057cc9cbu, false, MOD_Native<Tarvek_SwingHang>, "Tarvek_SwingHang"},  // row chosen by key order
    {407, MOD_ProvisionalKey(407), true, MOD_Native<Tarvek_Bhv_LedgeHangAttack>, "Tarvek_Bhv_LedgeHangAttack"},
    {408, 0x330009f6u, false, MOD_Native<Tarvek_PushRotatingObject>, "Tarvek_PushRotatingObject"},  // row chosen by key order
    {409, 0x0a00077du, false, MOD_Native<Tarvek_ScanEdgeTargetAtDrop>, "Tarvek_ScanEdgeTargetAtDrop"},
    {410, 0x0a0007b9u, false, MOD_Native<Tarvek_Bhv_CarryOnSupport>, "Tarvek_Bhv_CarryOnSupport"},
    {411, 0x33000f20u, false, MOD_Native<Tarvek_ApproachWallForClimb>, "Tarvek_ApproachWallForClimb"},
    {412, 0x33000f22u, false, MOD_Native<Tarvek_Bhv_Walling>, "Tarvek_Bhv_Walling"},
    {413, 0x33000f7eu, false, MOD_Native<Tarvek_PowerState>, "Tarvek_PowerState"},
    {414, 0x33000fe7u, false, MOD_Native<Tarvek_WalkToArrived>, "Tarvek_WalkToArrived"},
    {415, 0x33001127u, false, MOD_Native<Tarvek_ReapplySetup>, "Tarvek_ReapplySetup"},
    {416, MOD_ProvisionalKey(416), true, MOD_Native<Tarvek_StopRunEffect>, "Tarvek_StopRunEffect"},
};
const i32 MOD_gi_NbHeroLinks = static_cast<i32>(sizeof(MOD_gast_HeroLinks) / sizeof(MOD_gast_HeroLinks[0]));
MOD_LINK_TABLE(Tarvek, MOD_gast_HeroLinks);
