// Least form until profiles land.
#include "frontend/profile/profile.h"

void PCHD_LoadDefaultProfile() {}
void PCHD_LoadSafeProfile() {}
void PCHD_SaveDefaultProfile() {}
