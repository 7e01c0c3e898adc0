// The skittish creature's rows of the model link table (row 674 among them
// belongs to another model).
#include "models/runtime/models.h"
#include "models/enemies/skittish_creature/skittish_creature.h"

// Pairs each routine of the creature with the key by which it is looked up. The state routines
// reach one another through these same key constants and not by direct calls, so a key set beside
// the wrong function would send the state machine into that function. Row numbers and keys both
// rise down the table.
const MOD_tdst_LinkRow MOD_gast_SkittishCreatureLinks[] = {
    {669, SKITTISHCREATURE_C_KeyReadMessages, false, MOD_Native<SkittishCreature_ReadMessages>,
     "SkittishCreature_ReadMessages"},
    {670, SKITTISHCREATURE_C_KeyAlert, false, MOD_Native<SkittishCreature_bhv_Alert>, "SkittishCreature_bhv_Alert"},
    {671, SKITTISHCREATURE_C_KeyCalm, false, MOD_Native<SkittishCreature_bhv_Calm>, "SkittishCreature_bhv_Calm"},
    {672, SKITTISHCREATURE_C_KeyLeave, false, MOD_Native<SkittishCreature_bhv_Leave>, "SkittishCreature_bhv_Leave"},
    {673, SKITTISHCREATURE_C_KeyLand, false, MOD_Native<SkittishCreature_bhv_Land>, "SkittishCreature_bhv_Land"},
    {675, SKITTISHCREATURE_C_KeyIdle, false, MOD_Native<SkittishCreature_bhv_Idle>, "SkittishCreature_bhv_Idle"},
    {676, SKITTISHCREATURE_C_KeyWatch, false, MOD_Native<SkittishCreature_bhv_Watch>, "SkittishCreature_bhv_Watch"},
    {677, SKITTISHCREATURE_C_KeyAway, false, MOD_Native<SkittishCreature_bhv_Away>, "SkittishCreature_bhv_Away"},
    {678, SKITTISHCREATURE_C_KeyReturn, false, MOD_Native<SkittishCreature_bhv_Return>,
     "SkittishCreature_bhv_Return"},
    {679, SKITTISHCREATURE_C_KeyStoreHero, false, MOD_Native<SkittishCreature_StoreHero>,
     "SkittishCreature_StoreHero"},
};
// Passes on the whole array, so a row added above needs no change here.
MOD_LINK_TABLE(SkittishCreature, MOD_gast_SkittishCreatureLinks);
