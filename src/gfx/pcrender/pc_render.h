// The PC renderer.
#pragma once

class PCRender {
 public:
  // Saves the back buffer as the next numbered screenshot bitmap.
  void SaveBackBufferToFile();
};

// The renderer of the main display; null while there is none.
PCRender* PCRender_GetRenderer();
