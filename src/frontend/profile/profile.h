// Profiles: the default and the safe-mode profile.
#pragma once

void PCHD_LoadDefaultProfile();
void PCHD_LoadSafeProfile();
void PCHD_SaveDefaultProfile();
