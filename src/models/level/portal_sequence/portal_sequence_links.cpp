// Rows 252-260 of the model link table: the portal sequence.
#include "models/runtime/models.h"
#include "models/level/portal_sequence/portal_sequence.h"

namespace {

// Row numbers run from 252 to 260 without a gap, and in each row the key, the wrapped routine and
// the name belong to the same routine, so a change to one of the three has to be carried through
// to the others.
const MOD_tdst_LinkRow kRows[] = {
    {252, PORTALSEQ_C_MessagesKey, false, MOD_Native<PortalSequence_Messages>, "PortalSequence_Messages"},
    {253, PORTALSEQ_C_ReapplyKey, false, MOD_Native<PortalSequence_Reapply>, "PortalSequence_Reapply"},
    {254, PORTALSEQ_C_InitKey, false, MOD_Native<PortalSequence_Init>, "PortalSequence_Init"},
    {255, PORTALSEQ_C_TeleportKey, false, MOD_Native<PortalSequence_Teleport>, "PortalSequence_Teleport"},
    {256, PORTALSEQ_C_ChatterKey, false, MOD_Native<PortalSequence_Chatter>, "PortalSequence_Chatter"},
    {257, PORTALSEQ_C_StoreHeroKey, false, MOD_Native<PortalSequence_StoreHero>, "PortalSequence_StoreHero"},
    {258, PORTALSEQ_C_DialogueKey, false, MOD_Native<PortalSequence_Dialogue>, "PortalSequence_Dialogue"},
    {259, PORTALSEQ_C_ExchangeKey, false, MOD_Native<PortalSequence_Exchange>, "PortalSequence_Exchange"},
    {260, PORTALSEQ_C_NearSoundKey, false, MOD_Native<PortalSequence_NearSound>, "PortalSequence_NearSound"},
};

}  // namespace

// kRows sits in the unnamed namespace, so the rows reach the rest of the program through this
// line.
MOD_LINK_TABLE(PortalSequence, kRows);
