// The actor registration: an object that enters the actor manager's list of
// actors at start-up.
#pragma once
#include "models/runtime/models.h"

constexpr u32 ACTORREGISTRATION_C_KeyRegister = 0x3300011Au;
// The actor manager and the group the object joins.
constexpr u32 ACTORREGISTRATION_C_ManagerKey = 0x080003B6u;
constexpr i32 ACTORREGISTRATION_C_Group = 1;

// Registers the object with the actor manager; the track ends.
int ActorRegistration_Register();
