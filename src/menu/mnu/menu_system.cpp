#include "menu/mnu/menu_system.h"

MNU_CPageStack* MNU_CMenuSystemVexa::GetPageStack() { return &m_PageStack; }

u32 MNU_CMenuSystemVexa::GetShownPageCount() { return static_cast<u32>(m_PageStack.GetCount()); }
