// Least form until the menu library lands: no pages.
#include "menu/mnu/menu_system.h"

void MNU_CPageStack::Update(float) {}

MNU_CMenuSystemVexa::MNU_CMenuSystemVexa() {}
MNU_CMenuSystemVexa::~MNU_CMenuSystemVexa() {}
void MNU_CMenuSystemVexa::Shutdown() {}
MNU_CPageStack* MNU_CMenuSystemVexa::GetPageStack() { return &m_PageStack; }
