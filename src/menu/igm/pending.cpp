// Least form until the in-game interface lands: nothing to show.
#include "engine/eng/eng.h"
#include "menu/igm/igm_manager.h"

IGM_Manager::IGM_Manager() {}
IGM_Manager::~IGM_Manager() {}
void IGM_Manager::Update() {}
void IGM_Manager::RemoveWorldItems(u32) {}
void IGM_DestroyManager() {
  delete IGM_gp_Manager;
  IGM_gp_Manager = nullptr;
}
