// The broad phase of a world: sorted interval end points per axis (x, y, z),
// one bit per unordered pair of slots and per axis telling whether the two
// intervals overlap there, and, for each object that collides actively
// (status 0x20), the overlap list of the objects that overlap it on all axes.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct OBJ_tdst_BV;
struct WOR_tdst_World;
struct TAB_tdst_Table;

constexpr u32 COL_C_BroadPhaseSlots = 1024;
constexpr u32 COL_C_BroadPhaseRoom = 2 * COL_C_BroadPhaseSlots;  // end points per axis array
constexpr u32 COL_C_BroadPhaseMaxEndPoints = 1024;               // insertion stops here: 512 objects
constexpr u32 COL_C_PairBitWords = COL_C_BroadPhaseSlots * (COL_C_BroadPhaseSlots - 1) / 2 / 32;
static_assert(COL_C_PairBitWords == 16368);
constexpr float COL_C_SortTolerance = 0.001f;

// Flags of an end point.
constexpr u8 COL_C_EndPointMin = 0x01;
constexpr u8 COL_C_EndPointMax = 0x02;
constexpr u8 COL_C_EndPointSphere = 0x08;
constexpr u8 COL_C_EndPointBox = 0x10;

// Status bits the broad phase reads.
constexpr u32 COL_C_StatusCollidesActively = 0x20;
constexpr u32 COL_C_StatusInBroadPhase = 0x80;

struct COL_tdst_EndPoint {
  OBJ_tdst_GameObject* pst_Object;
  i16 w_Slot;
  u8 uc_Flags;
  const void* p_Source;  // box: the volume's coordinate; sphere: the volume
  float f_Value;
};

struct COL_tdst_BroadPhaseAxis {
  COL_tdst_EndPoint* dst_EndPoints;  // room for COL_C_BroadPhaseRoom
  u32 aul_PairBits[COL_C_PairBitWords];
};

// Used only while objects are removed.
struct COL_tdst_BroadPhaseScratch {
  u16 uw_WritePos;
  u16 uw_NbObjects;
  OBJ_tdst_GameObject* apst_Objects[COL_C_BroadPhaseSlots];
  u16 uw_NbIndices;
  u16 auw_Indices[COL_C_BroadPhaseRoom];
};

struct COL_tdst_BroadPhase {
  u16 uw_NbEndPoints;  // in each axis list, two per object
  COL_tdst_BroadPhaseScratch* pst_Scratch;
  COL_tdst_BroadPhaseAxis* apst_Axis[3];
  OBJ_tdst_GameObject* apst_Slots[COL_C_BroadPhaseSlots];  // null = free
};

// Creation, reset and release with the world.
void COL_BroadPhaseCreate(WOR_tdst_World* world);
void COL_BroadPhaseReset(WOR_tdst_World* world);
void COL_BroadPhaseFree(WOR_tdst_World* world);

// Entering objects: nothing when the object already has a slot or the
// broad phase holds 1024 end points.
void COL_BroadPhaseAddObject(OBJ_tdst_GameObject* object, COL_tdst_BroadPhase* bp);
void COL_BroadPhaseAddObjectToWorld(OBJ_tdst_GameObject* object, WOR_tdst_World* world);
void COL_BroadPhaseAddFlaggedObjects(COL_tdst_BroadPhase* bp, TAB_tdst_Table* table);
void COL_BroadPhaseUpdate(COL_tdst_BroadPhase* bp, TAB_tdst_Table* table);
void COL_BroadPhaseInsertBox(COL_tdst_BroadPhase* bp, OBJ_tdst_GameObject* object, MATH_tdst_Vector* min,
                             MATH_tdst_Vector* max);
void COL_BroadPhaseInsertSphere(COL_tdst_BroadPhase* bp, OBJ_tdst_GameObject* object, OBJ_tdst_BV* bv);
void COL_BroadPhaseInsertEndPoint(COL_tdst_BroadPhase* bp, OBJ_tdst_GameObject* object, const void* source,
                                  u8 flags);
void COL_BroadPhaseClearSlotPairs(COL_tdst_BroadPhase* bp, u32 slot);

void COL_BroadPhaseRemoveObject(OBJ_tdst_GameObject* object, WOR_tdst_World* world);

// Mode 1: axes x and y; mode 2: axis z; any other: all three.
void COL_BroadPhaseSort(COL_tdst_BroadPhase* bp, i32 mode);
void COL_BroadPhaseRefreshEndPoint(COL_tdst_EndPoint* endPoint, u32 axis);
void COL_BroadPhaseOnSwap(COL_tdst_BroadPhase* bp, u32 axis, u32 slotP, u32 slotM, bool pIsMin, bool mIsMin);

// Overlap lists.
void COL_BroadPhaseAddPair(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b);
void COL_BroadPhaseRemovePair(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b);

// Pair bits: the bit number of slots a != b, and access by word and bit.
u32 COL_PairBitLookup(u32 a, u32 b);
u32 COL_PairBitTest(const u32* bits, u32 word, u32 bit);
void COL_PairBitWrite(u32* bits, u32 word, u32 bit, u32 value);
// Writes the value and returns the bit's previous value.
u32 COL_PairBitExchange(u32* bits, u32 word, u32 bit, u32 value);
