// Least forms of the main loop's state used before the main loop exists.
#include "platform/types.h"

// Set to end the main loop.
i32 ENG_gb_Quit = 0;
