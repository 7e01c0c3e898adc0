// Ready queries of the level-object models that listen to the interactive
// objects' switching events: non-zero when the listener is ready. (The
// dialogue sequencers among the listeners answer through their own
// queries.)
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

void Listener5_IsReady(OBJ_tdst_GameObject* listener, i32* out);
