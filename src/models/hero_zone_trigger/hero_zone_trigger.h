// The small trigger model that works with the hero: its table routines.
#pragma once

// Table routines (rows of the model link table): no argument, MOD_C_Done or a
// result to pass on.
int HeroZoneTrigger_Row417();
int HeroInteractionTrigger_WaitDone();
int HeroZoneTrigger_WaitForHero();
