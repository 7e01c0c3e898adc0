// The global object's model: the procedures other models call on it.
#pragma once

struct OBJ_tdst_GameObject;

void Global_OpenInterfaceMenu(OBJ_tdst_GameObject* global);
