// The sand bird (model SandBird): a flying sand creature. Here: the
// procedures through which the actor-model dispatch asks it about the hero's
// interactions, its life and its approach.
//
// Every procedure takes the bird first and runs inside a procedure frame on
// it. A bird whose variables do not bind to the layout below answers 0 and
// changes nothing.
#pragma once
#include "models/models.h"

struct OBJ_tdst_GameObject;

namespace SandBirdVar {
constexpr u32 b_RetrieveRequested = 56;  // int: the hero asked to retrieve it
constexpr u32 f_Life = 76;               // float
constexpr u32 i_Interaction = 176;       // int: its interaction state
constexpr u32 v_Position = 312;          // vector: its position as its frame keeps it
constexpr u32 o_Pelvis = 360;            // object: carries the disintegration modifier
constexpr u32 o_PathProvider = 404;      // object: hands it attack and hover points
}  // namespace SandBirdVar

extern const MOD_tdst_Model SANDBIRD_gst_Model;

// The hero's interaction of the type (1 to 8) with the bird, started;
// out 1 when the bird takes it, 0 for any other type.
void SandBird_fn_HeroInteraction(OBJ_tdst_GameObject* bird, i32* out, i32 type);
// f_Life rounded to the nearest integer.
void SandBird_fn_GetLife(OBJ_tdst_GameObject* bird, i32* out);
void SandBird_fn_GetInteraction(OBJ_tdst_GameObject* bird, i32* out);
// The path provider's approach answer; 0 without a provider.
void SandBird_fn_MayApproachTarget(OBJ_tdst_GameObject* bird, i32* out);

// Its own model's procedures: the repulsion from the hero, and the owner
// told that the bird leaves it.
void SandBird_fn_Repulse(OBJ_tdst_GameObject* bird);
void SandBird_fn_ReleaseFromOwner(OBJ_tdst_GameObject* bird);
