// The column node manager: the columns of an area with their bottom and top,
// the nodes kept beside the climbing hero, and the record of which lizard
// holds which node.
#include <algorithm>

#include "ai/interp/ai.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_way.h"
#include "models/enemies/sand_komodo/sand_komodo_internal.h"

namespace {

using K = MOD_VarKind;
using komodo::V;

// Each row must sit at the same byte offset as its field in ColumnNodeManager_tdst_Vars, so a
// field moved there has to move here too. The two-dimensional tables span 88 bytes for 20 words of
// elements, and the float arrays 44 bytes for 10 floats, so the next offset does not follow from
// the element count alone.
const MOD_tdst_VarLayout kLayout[] = {
    {0, K::Array2, K::Object, {2, 10}, "a_NodeActors"},
    {88, K::Int, K::Int, {}, "i_ColumnCount"},
    {92, K::Array2, K::Object, {2, 10}, "a_Nodes"},
    {180, K::Array1, K::Float, {10}, "a_ColumnBottom"},
    {228, K::Object, K::Object, {}, "a_Columns[0]"},
    {232, K::Object, K::Object, {}, "a_Columns[1]"},
    {236, K::Object, K::Object, {}, "a_Columns[2]"},
    {240, K::Object, K::Object, {}, "a_Columns[3]"},
    {244, K::Object, K::Object, {}, "a_Columns[4]"},
    {248, K::Object, K::Object, {}, "a_Columns[5]"},
    {252, K::Object, K::Object, {}, "a_Columns[6]"},
    {256, K::Object, K::Object, {}, "a_Columns[7]"},
    {260, K::Object, K::Object, {}, "a_Columns[8]"},
    {264, K::Object, K::Object, {}, "a_Columns[9]"},
    {272, K::Int, K::Int, {}, "a_NodeCount[0]"},
    {276, K::Int, K::Int, {}, "a_NodeCount[1]"},
    {280, K::Int, K::Int, {}, "a_NodeCount[2]"},
    {284, K::Int, K::Int, {}, "a_NodeCount[3]"},
    {288, K::Int, K::Int, {}, "a_NodeCount[4]"},
    {292, K::Int, K::Int, {}, "a_NodeCount[5]"},
    {296, K::Int, K::Int, {}, "a_NodeCount[6]"},
    {300, K::Int, K::Int, {}, "a_NodeCount[7]"},
    {304, K::Int, K::Int, {}, "a_NodeCount[8]"},
    {308, K::Int, K::Int, {}, "a_NodeCount[9]"},
    {312, K::Int, K::Int, {}, "p_Network"},
    {316, K::Array1, K::Float, {10}, "a_ColumnTop"},
};

constexpr i32 kColumns = COLUMNNODEMANAGER_C_Columns, kNodes = COLUMNNODEMANAGER_C_NodesPerColumn;
// The same bit is used in a node's type flags and in the flags of links.
constexpr u32 kOccupied = 0x1;
// Gap between the hero's point and a node placed above or below him.
constexpr float kNodeGap = 2.5f;

// Columns the manager may read: its count within its tables.
i32 Columns(const ColumnNodeManager_tdst_Vars* v) { return std::clamp(v->i_ColumnCount, 0, kColumns); }
// The stored count is clamped so that a bad value cannot index past a column's two node slots.
i32 NodesOf(ColumnNodeManager_tdst_Vars* v, i32 column) { return std::clamp(v->a_NodeCount[column], 0, kNodes); }

}  // namespace

const MOD_tdst_Model COLUMNNODEMANAGER_gst_Model = {"ColumnNodeManager", kLayout,
                                                    static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// Walks the column table up to its first empty slot, so a column placed after a gap is not seen.
// PlaceNodes depends on the counts, heights and network word stored here.
int ColumnNodeManager_Init() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  ColumnNodeManager_tdst_Vars* v = ColumnNodeManager_Vars(AI_gpst_CurrentInstance);
  if (!self || !v) return MOD_C_Done;
  AI_EvalFunc_AISetPriority_C(self, 100);
  i32 i = 0;
  for (; i < kColumns && v->a_Columns[i].ul_Word != 0; ++i) {
    // Nodes are counted up to the first empty slot as well: a column with only its second slot
    // filled gets 0.
    i32 nodes = 0;
    while (nodes < kNodes && v->a_Nodes(i, nodes).ul_Word != 0) ++nodes;
    v->a_NodeCount[i] = nodes;
    // The probe starts one unit above the column's own position and accepts only volumes carrying
    // flag 32, the column flag, so ladders are passed over.
    const V at = komodo::Add(komodo::Position(v->a_Columns[i].Get()), V{0.0f, 0.0f, 1.0f});
    AI_EvalFunc_COLDetectSphere_C(self, 0, &at, 0.3f);
    const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &at, 1, 32);
    // A column without a detected volume still counts towards i_ColumnCount; its bottom and top
    // keep the values they had.
    if (e < 0) continue;
    // Orienting the segment upward first is what makes end 0 the bottom and end 1 the top.
    const V up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_COLDetectOrientSegment_C(0, e, &up);
    V bottom{0.0f, 0.0f, 0.0f}, top{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 0, &bottom);
    AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 1, &top);
    v->a_ColumnBottom[i] = bottom.z;
    v->a_ColumnTop[i] = top.z;
  }
  // The loop index is now the number of columns walked, at most 10.
  v->i_ColumnCount = i;
  v->p_Network = plat::PtrToWord(AI_EvalFunc_TABGetObjectNetwork_C(self));
  return MOD_C_Done;
}

// Spreads the free nodes of a column near the hero above and below him. With bottom 0, top 20 and
// the hero at height 4, z is 5: the first node goes up to 7.5, where there is more room, and the
// second down to 2.5.
int ColumnNodeManager_PlaceNodes() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  ColumnNodeManager_tdst_Vars* v = ColumnNodeManager_Vars(AI_gpst_CurrentInstance);
  if (!self || !v) return MOD_C_Done;
  komodo::References();
  OBJ_tdst_GameObject* hero = komodo::Hero();
  if (!hero) return MOD_C_Done;
  WOR_tdst_Network* network = plat::WordToPtr<WOR_tdst_Network>(v->p_Network);
  const V h = komodo::Position(hero);
  for (i32 i = 0; i < Columns(v); ++i) {
    if (!(komodo::FlatDistance2(komodo::Position(v->a_Columns[i].Get()), h) < 1.5f)) continue;
    const float z = h.z + 1.0f, top = v->a_ColumnTop[i], bottom = v->a_ColumnBottom[i];
    i32 used = 0;
    for (i32 j = 0; j < NodesOf(v, i); ++j) {
      // End 1 is above the hero and 2 below; a tie goes above. As the values are also bits, used
      // remembers the ends taken, and 3 - end gives the opposite one.
      i32 end = top - z < z - bottom ? 2 : 1;
      if (used & end) end = 3 - end;
      OBJ_tdst_GameObject* node = v->a_Nodes(i, j).Get();
      // A node recorded for a lizard stays where it is, so the lizard's node is not pulled away
      // from it.
      if (v->a_NodeActors(i, j).ul_Word == 0 && node) {
        const bool room = end == 1 ? top - z > kNodeGap : z - bottom > kNodeGap;
        // A flagged node with no lizard in the table is one that was blocked for lack of room; it
        // is released once room returns.
        const bool held = AI_EvalFunc_OBJTestTypeFlags_C(node, kOccupied) != 0;
        if (room) {
          if (held) ColumnNodeManager_SetNodeOccupant(self, network, node, 0, nullptr);
          const V at{h.x, h.y, end == 1 ? z + kNodeGap : z - kNodeGap};
          AI_EvalFunc_OBJSetPosition_C(node, &at);
        } else if (!held) {
          // Too close to the column's end, the node is closed without a lizard. Its table entry
          // stays 0, which lets a later call reach it again, and the held test avoids rewriting
          // the links on each call.
          ColumnNodeManager_SetNodeOccupant(self, network, node, 1, nullptr);
        }
      }
      // The end counts as used even when the node was skipped or blocked, so the second node takes
      // the other side.
      used |= end;
    }
  }
  return MOD_C_Done;
}

void ColumnNodeManager_SetNodeOccupant(OBJ_tdst_GameObject* manager, WOR_tdst_Network* network,
                                       OBJ_tdst_GameObject* node, i32 occupied, OBJ_tdst_GameObject* lizard) {
  MOD_ProcFrame frame(manager);
  if (node) {
    // The second argument holds the bits to set and the third those to clear.
    AI_EvalFunc_OBJSetTypeFlags_C(node, occupied ? kOccupied : 0, occupied ? 0 : kOccupied);
    const i32 links = AI_EvalFunc_TABGetLinkCount_C(network, node);
    for (i32 k = 0; k < links; ++k) {
      // Each neighbour's link towards this node is changed; the links leading out of the node are
      // left alone, so whoever stands on it can still leave.
      OBJ_tdst_GameObject* neighbour = AI_EvalFunc_TABNetworkChooseNext_C(manager, network, node, 6, k);
      if (neighbour)
        AI_EvalFunc_TABSetLinkFlags_C(network, neighbour, node, occupied ? static_cast<i32>(kOccupied) : 0,
                                      static_cast<i32>(kOccupied));
    }
  }
  // The table only of a manager laid out as one.
  ColumnNodeManager_tdst_Vars* v = manager ? ColumnNodeManager_Vars(frame.Instance()) : nullptr;
  // By this point the flags and links are already updated; only the record of the holder is
  // skipped.
  if (!v) return;
  const u32 word = plat::PtrToWord(node);
  for (i32 i = 0; i < Columns(v); ++i)
    for (i32 j = 0; j < kNodes; ++j)
      if (v->a_Nodes(i, j).ul_Word == word) {
        // Occupied with a null lizard also writes 0, so a blocked node and a free one look alike
        // in this table and differ only by their flag.
        v->a_NodeActors(i, j).ul_Word = occupied ? plat::PtrToWord(lizard) : 0;
        return;
      }
}
