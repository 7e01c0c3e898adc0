// Least form until recorded object states land: recorded states restore
// nothing and their events carry no data.
#include "engine/eve/eve.h"

void EVE_PlayStateEvent(EVE_tdst_Event*, EVE_tdst_TrackState*) {}
void EVE_PlayTrackStatesEvent(EVE_tdst_Event*) {}
void EVE_PreallocStateEvents(EVE_tdst_Track*, EVE_tdst_TrackState*, u16, u16, OBJ_tdst_GameObject*) {}
