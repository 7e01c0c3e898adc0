// Shared by the hero's visual procedures.
#pragma once

struct Tarvek_tdst_Vars;

// Switches off the type-23 glow modifier of the four glow objects.
void Tarvek_SwitchGlowModifiersOff(Tarvek_tdst_Vars* v);
