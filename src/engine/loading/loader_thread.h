// The background world loader.
#pragma once

class cLoader {
 public:
  void WaitUntilIdle();
  bool IsIdle() const;
};

extern cLoader* WOR_gpst_Loader;
