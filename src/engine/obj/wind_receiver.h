// The wind receiver of an object's behaviour part: how the object picks up
// wind from the active wind sources. A held source is a shared,
// reference-counted record (a wind modifier's data).
//
// Receivers live in engine memory: new and delete go through the default
// allocator.
#pragma once
#include "platform/p32.h"
#include "platform/types.h"

struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

class OBJ_WindReceiver {
 public:
  virtual ~OBJ_WindReceiver();
  virtual i32 GetKind();                          // 0 none, 1 single source, 2 two sources
  virtual void Refresh();                         // brings the held sources up to date
  virtual bool GetPosition(MATH_tdst_Vector* out);  // the wind of the held sources

  static void* operator new(size_t size);
  static void operator delete(void* p);
};

// Follows the wind source of one target object.
class OBJ_WindReceiverSingle : public OBJ_WindReceiver {
 public:
  ~OBJ_WindReceiverSingle() override;
  i32 GetKind() override;
  // Releases the held source, then holds the data of the target's first modifier.
  void Refresh() override;
  bool GetPosition(MATH_tdst_Vector* out) override;

  P32<OBJ_tdst_GameObject> pst_Target;  // loaded by key
  P32<void> p_Source;                   // the held source, or null
};

// Scans the active sources, one per distinct game time, and holds up to two.
class OBJ_WindReceiverDouble : public OBJ_WindReceiver {
 public:
  ~OBJ_WindReceiverDouble() override;
  i32 GetKind() override;
  // Releases both sources and zeroes the counter.
  void Refresh() override;
  // The mean of the held sources' wind vectors.
  bool GetPosition(MATH_tdst_Vector* out) override;
  // The slot of a source already held; otherwise holds it (last free slot,
  // else slot 0) and returns 2.
  i32 AddSource(void* source);
  void RemoveSource(void* source);

  float f_ScanTime = 0.0f;  // game time of the last scan
  P32<void> ap_Sources[2] = {};
  u32 ul_ScanSlot = 0;      // slot of the table reached by the last scan
};
