// The interactive-object manager model's procedures that other models call.
#include "models/mechanisms/io_manager/io_manager.h"

#include "models/level/hint_manager/hint_manager.h"
#include "models/runtime/models.h"

void IO_HeroInAction382Or383(OBJ_tdst_GameObject* object, i32* out) { Hint_IsHeroInAction382Or383(object, out); }
