// The vizier (model Vizier): the procedures its sword creatures call on it.
#pragma once
#include "base/math/math.h"
#include "models/models.h"

struct OBJ_tdst_GameObject;

// Notifications from a creature (the creature is passed and not used).
void Vizier_OnBossRemoved(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* creature);
void Vizier_OnBossAttack(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* creature);
void Vizier_OnBossCounter(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* creature);
void Vizier_OnBossHurt(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* creature);
void Vizier_OnBossHit(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* creature);
void Vizier_fn_FxHeroSpark(OBJ_tdst_GameObject* vizier);
// Orients the object along the horizontal direction from `from` to the
// point, banking (0, 0, 1); nothing when the two lie on one vertical.
void Vizier_fn_FacePoint(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point, const MATH_tdst_Vector* from);
