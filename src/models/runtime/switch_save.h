// The save step the small switch models share: with an owner key other than
// -1, the key's factory record is found or attached, a moving state becomes
// its end state (in the variable itself) and the record's integer is the
// state. Nothing is stored for key -1 or an object whose variables do not
// reach the positions.
#pragma once
#include <initializer_list>
#include <utility>

#include "platform/types.h"

struct OBJ_tdst_GameObject;

void MOD_SaveSwitchState(OBJ_tdst_GameObject* object, u32 stateAt, u32 ownerAt,
                         std::initializer_list<std::pair<i32, i32>> endOfMove);
