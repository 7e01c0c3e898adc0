// Rows 359-428 of the model link table: the hero model and the three small
// models compiled after it; the Global model's rows; rows 318-323, the sector
// manager. A row whose key no description gives has a key of
// ours (0xFE000000 + row, flagged); a few functions known by key only sit in
// rows chosen by the order of the keys or by what reaches them (noted).
#include "ai/interp/ai_load.h"
#include "models/ambient_sound/ambient_sound.h"
#include "models/camera/camera.h"
#include "models/global/global.h"
#include "models/hero_zone_trigger/hero_zone_trigger.h"
#include "models/menus/menus.h"
#include "models/message_sound/message_sound.h"
#include "models/models.h"
#include "models/sector_manager/sector_manager.h"
#include "models/sound_set/sound_set.h"
#include "models/tarvek/tarvek.h"

namespace {

constexpr u32 Ours(i32 row) { return 0xFE000000u + static_cast<u32>(row); }

// Gives the closing entry of both compiled tables a callable routine instead of a null pointer. It
// ignores its arguments and returns 0, so calling it has no effect.
u32 NoRoutine(AI_tdst_Function*, i32*, u32, i32) { return 0; }

}  // namespace

// Holds rows 359 to 428 without a gap, so index i is row 359 + i; row 385, for example, sits at
// index 26. Both compiled copies below reserve their hero space from MOD_C_FirstHeroRow and
// MOD_C_LastHeroRow, not from the length of this table. A row added at either end therefore needs
// the matching constant moved as well, or the copy loops would write past the space reserved for
// them.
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
    {385, Ours(385), true, MOD_Native<Tarvek_ScanEdgeTarget>, "Tarvek_ScanEdgeTarget"},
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
    {401, Ours(401), true, MOD_Native<Tarvek_Bhv_KnockDownEnd>, "Tarvek_Bhv_KnockDownEnd"},
    {402, 0x330008d9u, false, MOD_Native<Tarvek_GuardStance>, "Tarvek_GuardStance"},
    {403, 0x33000926u, false, MOD_Native<Tarvek_PoleOrRopeAttack>, "Tarvek_PoleOrRopeAttack"},
    {404, 0x33000b82u, false, MOD_Native<Tarvek_ColumnAttack>, "Tarvek_ColumnAttack"},
    {405, 0x33000c23u, false, MOD_Native<Tarvek_FinishSlideAction>, "Tarvek_FinishSlideAction"},
    {406, 0x057cc9cbu, false, MOD_Native<Tarvek_SwingHang>, "Tarvek_SwingHang"},  // row chosen by key order
    {407, Ours(407), true, MOD_Native<Tarvek_Bhv_LedgeHangAttack>, "Tarvek_Bhv_LedgeHangAttack"},
    {408, 0x330009f6u, false, MOD_Native<Tarvek_PushRotatingObject>, "Tarvek_PushRotatingObject"},  // row chosen by key order
    {409, 0x0a00077du, false, MOD_Native<Tarvek_ScanEdgeTargetAtDrop>, "Tarvek_ScanEdgeTargetAtDrop"},
    {410, 0x0a0007b9u, false, MOD_Native<Tarvek_Bhv_CarryOnSupport>, "Tarvek_Bhv_CarryOnSupport"},
    {411, 0x33000f20u, false, MOD_Native<Tarvek_ApproachWallForClimb>, "Tarvek_ApproachWallForClimb"},
    {412, 0x33000f22u, false, MOD_Native<Tarvek_Bhv_Walling>, "Tarvek_Bhv_Walling"},
    {413, 0x33000f7eu, false, MOD_Native<Tarvek_PowerState>, "Tarvek_PowerState"},
    {414, 0x33000fe7u, false, MOD_Native<Tarvek_WalkToArrived>, "Tarvek_WalkToArrived"},
    {415, 0x33001127u, false, MOD_Native<Tarvek_ReapplySetup>, "Tarvek_ReapplySetup"},
    {416, Ours(416), true, MOD_Native<Tarvek_StopRunEffect>, "Tarvek_StopRunEffect"},
    {417, Ours(417), true, MOD_Native<HeroZoneTrigger_Row417>, "HeroZoneTrigger_Row417"},
    {418, 0x33001303u, false, MOD_Native<HeroInteractionTrigger_WaitDone>, "HeroInteractionTrigger_WaitDone"},
    {419, 0x33001309u, false, MOD_Native<HeroZoneTrigger_WaitForHero>, "HeroZoneTrigger_WaitForHero"},
    {420, Ours(420), true, MOD_Native<MessageSound_Row420>, "MessageSound_Row420"},
    {421, 0x3204b0edu, false, MOD_Native<MessageSound_PlayOnMessage>, "MessageSound_PlayOnMessage"},  // row chosen by key order
    {422, 0x3204b0f1u, false, MOD_Native<MessageSound_Start>, "MessageSound_Start"},
    {423, 0x3204b0f2u, false, MOD_Native<SoundToggle_StoreState>, "SoundToggle_StoreState"},
    {424, 0x3200031fu, false, MOD_Native<SoundSet_PlayAll>, "SoundSet_PlayAll"},
    {425, 0x320003f5u, false, MOD_Native<SoundSet_StopListening>, "SoundSet_StopListening"},
    {426, Ours(426), true, MOD_Native<SoundSet_Row426>, "SoundSet_Row426"},
    {427, 0x320003f8u, false, MOD_Native<AmbientSound_ProcessMessages>, "AmbientSound_ProcessMessages"},
    {428, 0x32000407u, false, MOD_Native<AmbientSound_Idle>, "AmbientSound_Idle"},
};
// Counted from the table itself, so it follows added or removed rows; for the rows above it is 70.
// The terminator is not part of it.
const i32 MOD_gi_NbHeroLinks = static_cast<i32>(sizeof(MOD_gast_HeroLinks) / sizeof(MOD_gast_HeroLinks[0]));

// Gives out the hero rows alone, in the form the interpreter takes, with a terminator at the end.
// It builds its own copy on the first call and returns the same array afterwards. That copy is
// separate from the one MOD_InstallLinkTable fills, so calling one function neither needs nor
// changes the other.
const AI_tdst_CompiledLink* MOD_HeroLinkTable(i32* count) {
  // Static because the caller receives a pointer into it. The + 2 covers the inclusive row range,
  // which needs last - first + 1 entries, and one more for the terminator: 428 - 359 + 2 = 71.
  static AI_tdst_CompiledLink s_rows[MOD_C_LastHeroRow - MOD_C_FirstHeroRow + 2];
  static bool s_made = false;
  if (!s_made) {
    // Only the key and the routine are carried over. The row number, the flag and the name stay
    // behind in the source table, so changing those three leaves the compiled entries as they are.
    for (i32 i = 0; i < MOD_gi_NbHeroLinks; ++i) s_rows[i] = {MOD_gast_HeroLinks[i].ul_Key, MOD_gast_HeroLinks[i].pfn_Native};
    // Key 0xFFFFFFFF is kept for the terminator; no row in this table may use it, or it would look
    // like the end of the list.
    s_rows[MOD_gi_NbHeroLinks] = {0xFFFFFFFFu, NoRoutine};
    s_made = true;
  }
  // The count includes the terminator, 71 for 70 rows, so a caller that wants the real rows only
  // must stop one earlier. A null count is allowed when just the pointer is needed.
  if (count) *count = MOD_gi_NbHeroLinks + 1;
  return s_rows;
}

// These rows have no row number and carry -1 instead. That does no harm in the compiled table,
// because the number is not copied there; the key alone tells the entries apart.
const MOD_tdst_LinkRow MOD_gast_GlobalLinks[] = {
    {-1, 0xbb000038u, false, MOD_Native<Global_fn_Init>, "Global_fn_Init"},
    {-1, 0xbb000039u, false, MOD_Native<Global_fn_UpdateInput>, "Global_fn_UpdateInput"},
    {-1, 0xbb00003cu, false, MOD_Native<Global_fn_CreateType11Effect>, "Global_fn_CreateType11Effect"},
    {-1, 0xbb00003du, false, MOD_Native<Global_fn_CreateType14Effect>, "Global_fn_CreateType14Effect"},
    {-1, 0xbb00003bu, false, MOD_Native<Global_fn_MapChange>, "Global_fn_MapChange"},
};
const i32 MOD_gi_NbGlobalLinks = static_cast<i32>(sizeof(MOD_gast_GlobalLinks) / sizeof(MOD_gast_GlobalLinks[0]));

const MOD_tdst_LinkRow MOD_gast_SectorManagerLinks[] = {
    {318, 0x080003cdu, false, MOD_Native<Sector_Manager_DrainMessages>, "Sector_Manager_DrainMessages"},
    {319, 0x080003d0u, false, MOD_Native<Sector_Manager_Start>, "Sector_Manager_Start"},
    {320, 0x080003d1u, false, MOD_Native<Sector_Manager_Update>, "Sector_Manager_Update"},
    {321, 0x08002827u, false, MOD_Native<Sector_Manager_Init>, "Sector_Manager_Init"},
    {322, 0x08002828u, false, MOD_Native<Sector_Manager_Setup>, "Sector_Manager_Setup"},
    {323, 0x32002f98u, false, MOD_Native<Sector_Manager_OnRemoved>, "Sector_Manager_OnRemoved"},
};
const i32 MOD_gi_NbSectorManagerLinks =
    static_cast<i32>(sizeof(MOD_gast_SectorManagerLinks) / sizeof(MOD_gast_SectorManagerLinks[0]));

// The main camera's rows built so far (rows 728-750 hold the model's functions).
const MOD_tdst_LinkRow MOD_gast_CameraLinks[] = {
    {728, 0xb60024ddu, false, MOD_Native<CAM_Main_DebugCheck>, "CAM_Main_DebugCheck"},
    {729, 0xb60024e0u, false, MOD_Native<CAM_Main_OnMessage>, "CAM_Main_OnMessage"},
    {730, 0xb60024dfu, false, MOD_Native<CAM_Main_StopBehaviour>, "CAM_Main_StopBehaviour"},
    {733, 0x33004aa4u, false, MOD_Native<CAM_Main_DebugTrace>, "CAM_Main_DebugTrace"},
    {734, 0x5500004eu, false, MOD_Native<CAM_Main_HeroVisibilityAndFov>, "CAM_Main_HeroVisibilityAndFov"},
    {735, 0x3200043du, false, MOD_Native<CAM_Main_Start>, "CAM_Main_Start"},
    {736, 0x3200043eu, false, MOD_Native<CAM_Main_Init>, "CAM_Main_Init"},
};
const i32 MOD_gi_NbCameraLinks = static_cast<i32>(sizeof(MOD_gast_CameraLinks) / sizeof(MOD_gast_CameraLinks[0]));

// The in-game interface's rows built so far (rows 459-473 hold the model's
// functions).
const MOD_tdst_LinkRow MOD_gast_MenusLinks[] = {
    {459, MENUS_C_BuildPages, false, MOD_Native<Menus_fn_WirePages>, "Menus_fn_WirePages"},
    {460, MENUS_C_UpdateOn, false, MOD_Native<Menus_fn_UpdateOn>, "Menus_fn_UpdateOn"},
    {462, MENUS_C_Messages, false, MOD_Native<Menus_fn_Messages>, "Menus_fn_Messages"},
    {464, MENUS_C_Cleanup, false, MOD_Native<Menus_fn_Cleanup>, "Menus_fn_Cleanup"},
    {465, MENUS_C_UpdateOff, false, MOD_Native<Menus_fn_UpdateOff>, "Menus_fn_UpdateOff"},
    {466, MENUS_C_BuildRest, false, MOD_Native<Menus_fn_CreatePages>, "Menus_fn_CreatePages"},
    {470, MENUS_C_SoundPreview, false, MOD_Native<Menus_fn_SoundPreview>, "Menus_fn_SoundPreview"},
    {471, MENUS_C_CloseScreen, false, MOD_Native<Menus_fn_CloseScreen>, "Menus_fn_CloseScreen"},
    {472, MENUS_C_OpenByKey, false, MOD_Native<Menus_fn_OpenByKey>, "Menus_fn_OpenByKey"},
    {473, MENUS_C_OpenByScript, false, MOD_Native<Menus_fn_OpenByScript>, "Menus_fn_OpenByScript"},
};
const i32 MOD_gi_NbMenusLinks = static_cast<i32>(sizeof(MOD_gast_MenusLinks) / sizeof(MOD_gast_MenusLinks[0]));

// Every row built so far, with the terminator.
void MOD_InstallLinkTable() {
  // These four checks tie the literal 5, 10, 6 and 7 to the tables they stand for. When a row is
  // added to one of them the build stops here until both the check and the matching term in the
  // size of s_rows below are raised together.
  static_assert(sizeof(MOD_gast_GlobalLinks) / sizeof(MOD_gast_GlobalLinks[0]) == 5);
  static_assert(sizeof(MOD_gast_MenusLinks) / sizeof(MOD_gast_MenusLinks[0]) == 10);
  static_assert(sizeof(MOD_gast_SectorManagerLinks) / sizeof(MOD_gast_SectorManagerLinks[0]) == 6);
  static_assert(sizeof(MOD_gast_CameraLinks) / sizeof(MOD_gast_CameraLinks[0]) == 7);
  // Room for every table plus the terminator: 70 hero rows + 5 + 6 + 7 + 10 + 1 = 99 entries. It
  // is static because AI_SetCompiledLinks is given its address, not a local array that would end
  // with this call.
  static AI_tdst_CompiledLink s_rows[MOD_C_LastHeroRow - MOD_C_FirstHeroRow + 1 + 5 + 6 + 7 + 10 + 1];
  static i32 s_count = 0;
  // The count doubles as the mark that the table is built. It can't stay 0 after the first pass,
  // since the terminator alone raises it to 1, so later calls skip the filling and do not append
  // the rows a second time.
  if (!s_count) {
    // Lists the source tables in the order they are laid out. A new table needs an entry here as
    // well as its share of the size of s_rows; without the entry its rows never reach the
    // installed list.
    const struct {
      const MOD_tdst_LinkRow* rows;
      i32 count;
    } tables[] = {{MOD_gast_HeroLinks, MOD_gi_NbHeroLinks},
                  {MOD_gast_GlobalLinks, MOD_gi_NbGlobalLinks},
                  {MOD_gast_SectorManagerLinks, MOD_gi_NbSectorManagerLinks},
                  {MOD_gast_CameraLinks, MOD_gi_NbCameraLinks},
                  {MOD_gast_MenusLinks, MOD_gi_NbMenusLinks}};
    // s_count runs on across the tables, so they lie end to end: hero rows from index 0, Global
    // from 70, sector manager from 75, camera from 81 and menus from 88. Gaps in the row numbers,
    // such as 731 and 732 of the camera, leave no empty entries.
    for (const auto& t : tables)
      for (i32 i = 0; i < t.count; ++i) s_rows[s_count++] = {t.rows[i].ul_Key, t.rows[i].pfn_Native};
    // Has to come after the loop, so that it lands at index 98, behind the last menu row. The
    // increment makes the count passed on include it.
    s_rows[s_count++] = {0xFFFFFFFFu, NoRoutine};
  }
  // Runs on every call, also when the table was already built, so calling again hands over the
  // same array and count.
  AI_SetCompiledLinks(s_rows, s_count);
}
