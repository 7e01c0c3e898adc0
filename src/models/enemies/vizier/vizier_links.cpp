// The vizier's rows of the model link table: 502-516.
#include "models/runtime/models.h"
#include "models/enemies/vizier/vizier.h"

// VZ_ROW(503, VIZIER_C_InitKey, Vizier_Init) expands to {503, VIZIER_C_InitKey, false,
// MOD_Native<Vizier_Init>, "Vizier_Init"}. Because the text comes from #name, renaming a routine
// here also changes its string.
#define VZ_ROW(row, key, name) {row, key, false, MOD_Native<name>, #name}

// Row numbers run without a gap from 502 to 516; each key must stay paired with its own routine.
const MOD_tdst_LinkRow MOD_gast_VizierLinks[] = {
    VZ_ROW(502, VIZIER_C_UpdateEffectsKey, Vizier_UpdateEffects),
    VZ_ROW(503, VIZIER_C_InitKey, Vizier_Init),
    VZ_ROW(504, VIZIER_C_Chapter7Key, Vizier_Chapter7),
    VZ_ROW(505, VIZIER_C_ResetKey, Vizier_Reset),
    VZ_ROW(506, VIZIER_C_ReactKey, Vizier_React),
    VZ_ROW(507, VIZIER_C_Chapter6Key, Vizier_Chapter6),
    VZ_ROW(508, VIZIER_C_ReadMessagesKey, Vizier_ReadMessages),
    VZ_ROW(509, VIZIER_C_WaitButtonKey, Vizier_WaitButton),
    VZ_ROW(510, VIZIER_C_Chapter0Key, Vizier_Chapter0),
    VZ_ROW(511, VIZIER_C_Chapter1Key, Vizier_Chapter1),
    VZ_ROW(512, VIZIER_C_Chapter2Key, Vizier_Chapter2),
    VZ_ROW(513, VIZIER_C_Chapter3Key, Vizier_Chapter3),
    VZ_ROW(514, VIZIER_C_Chapter4Key, Vizier_Chapter4),
    VZ_ROW(515, VIZIER_C_Chapter5Key, Vizier_Chapter5),
    VZ_ROW(516, VIZIER_C_UpdateKey, Vizier_Update),
};
// Has to follow the array, which it takes by name.
MOD_LINK_TABLE(Vizier, MOD_gast_VizierLinks);

#undef VZ_ROW
