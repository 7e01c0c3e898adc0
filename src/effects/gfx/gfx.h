// Graphic effects as the graphics core calls them.
#pragma once

// Releases the geometry that the effects share.
void GFX_FreeSharedGeometry();
