// The wind receiver of an object's behaviour part: how the object picks up
// wind from the active wind sources.
#pragma once
#include "platform/types.h"

struct MATH_tdst_Vector;

class OBJ_WindReceiver {
 public:
  virtual ~OBJ_WindReceiver();
  virtual i32 GetKind();                        // 0 none, 1 single source, 2 scanning, two sources
  virtual void Clear();
  virtual i32 Evaluate(MATH_tdst_Vector* out);  // the wind position of the held sources
};

// A receiver that scans the active sources, one per distinct game time.
class OBJ_WindReceiverDouble : public OBJ_WindReceiver {
 public:
  i32 GetKind() override;
  i32 AddSource(void* source);
  void RemoveSource(void* source);

  float f_ScanTime = 0.0f;  // game time of the last scan
  u32 ul_ScanSlot = 0;      // slot of the table reached by the last scan
};
