// Least forms until the object passes, identity changes and animation-root
// playback land.
#include "engine/obj/obj.h"
#include "engine/obj/wind_receiver.h"

// Objects carry no sector number yet.
i32 OBJ_GetSectorNumber(OBJ_tdst_GameObject*) { return -1; }
