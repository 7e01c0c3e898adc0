// The vizier's creatures' rows of the model link table: 474-498.
#include "models/runtime/models.h"
#include "models/enemies/vizier_boss/vizier_boss.h"

// The routine's name serves twice, as the template argument of MOD_Native and, through #, as the
// row's text, so the two cannot drift apart. The third field is false for each row built here.
#define VB_ROW(row, key, name) {row, key, false, MOD_Native<name>, #name}

// Row numbers run without a gap from 474 to 498, and each key constant shares its stem with the
// routine beside it, as DoRestKey does with DoRest. A row that pairs one routine's key with
// another routine would still compile, so move or add number, key and name together.
const MOD_tdst_LinkRow MOD_gast_VizierBossLinks[] = {
    VB_ROW(474, VIZIERBOSS_C_ReadMessagesKey, Vizier_Boss_ReadMessages),
    VB_ROW(475, VIZIERBOSS_C_InitBodyKey, Vizier_Boss_InitBody),
    VB_ROW(476, VIZIERBOSS_C_RegisterKey, Vizier_Boss_Register),
    VB_ROW(477, VIZIERBOSS_C_OnRemoveKey, Vizier_Boss_OnRemove),
    VB_ROW(478, VIZIERBOSS_C_DoWatchKey, Vizier_Boss_DoWatch),
    VB_ROW(479, VIZIERBOSS_C_DoAttackKey, Vizier_Boss_DoAttack),
    VB_ROW(480, VIZIERBOSS_C_DoActionChainKey, Vizier_Boss_DoActionChain),
    VB_ROW(481, VIZIERBOSS_C_DoGuardKey, Vizier_Boss_DoGuard),
    VB_ROW(482, VIZIERBOSS_C_DoDieKey, Vizier_Boss_DoDie),
    VB_ROW(483, VIZIERBOSS_C_DoNavToAttackCloseKey, Vizier_Boss_DoNavToAttackClose),
    VB_ROW(484, VIZIERBOSS_C_DoRestKey, Vizier_Boss_DoRest),
    VB_ROW(485, VIZIERBOSS_C_DoRepositionKey, Vizier_Boss_DoReposition),
    VB_ROW(486, VIZIERBOSS_C_DoCounterKey, Vizier_Boss_DoCounter),
    VB_ROW(487, VIZIERBOSS_C_DoHoldKey, Vizier_Boss_DoHold),
    VB_ROW(488, VIZIERBOSS_C_DoHurtKey, Vizier_Boss_DoHurt),
    VB_ROW(489, VIZIERBOSS_C_DecideKey, Vizier_Boss_Decide),
    VB_ROW(490, VIZIERBOSS_C_DoCircleKey, Vizier_Boss_DoCircle),
    VB_ROW(491, VIZIERBOSS_C_PerceiveKey, Vizier_Boss_Perceive),
    VB_ROW(492, VIZIERBOSS_C_DoApproachKey, Vizier_Boss_DoApproach),
    VB_ROW(493, VIZIERBOSS_C_DoBlockRecoilKey, Vizier_Boss_DoBlockRecoil),
    VB_ROW(494, VIZIERBOSS_C_DoFollowUpKey, Vizier_Boss_DoFollowUp),
    VB_ROW(495, VIZIERBOSS_C_SetUpKey, Vizier_Boss_SetUp),
    VB_ROW(496, VIZIERBOSS_C_DoWaitHeroKey, Vizier_Boss_DoWaitHero),
    VB_ROW(497, VIZIERBOSS_C_DoStrikeBackKey, Vizier_Boss_DoStrikeBack),
    VB_ROW(498, VIZIERBOSS_C_DoExhaustedKey, Vizier_Boss_DoExhausted),
};
// Names the array, so it has to stay below the array's definition.
MOD_LINK_TABLE(VizierBoss, MOD_gast_VizierBossLinks);

#undef VB_ROW
