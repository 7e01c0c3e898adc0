/*
 * Finds ways through networks of waypoints and edits the links between them. A waypoint is a game
 * object whose behaviour part holds link lists, each tagged with its network; a network itself
 * gives just a root to start from. Walk visits what can be reached and feeds the collecting and
 * nearest-waypoint calls, while the path search keeps its own open and closed lists. Walks share
 * one global visited set, which must be emptied before each and rules out starting a walk inside
 * another. The handlers at the end pass script values to these functions.
 */
#include "ai/library/ai_way.h"

#include <cstring>
#include <vector>

#include "ai/library/ai_frame.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "collision/dyn/dyn.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

using namespace ailib;

// Result of the last nearest-waypoint search, cleared at the start of the next one. The distance
// has a meaning only while the waypoint is not null.
OBJ_tdst_GameObject* AI_gpst_NearestWaypoint = nullptr;
float AI_gf_NearestWaypointDist = 0.0f;

namespace {

// Starting value for the searches for a lowest length or cost; a candidate has to lie below it to
// be taken.
constexpr float kFloatMax = 3.402822e38f;
constexpr i32 kVisitedCapacity = 1000;
constexpr i32 kSearchEntries = 1000;

// Empties the visited set (created on first use).
void ResetVisited() {
  if (!OBJ_gst_NetworkVisited.dst_Pairs) LOA_SortedArray_Init(&OBJ_gst_NetworkVisited, kVisitedCapacity);
  // Setting the count to 0 empties the set while its storage is kept for the next walk.
  OBJ_gst_NetworkVisited.i_Count = 0;
}

bool Visited(OBJ_tdst_GameObject* w) {
  return LOA_SortedArray_Search(plat::PtrToWord(w), &OBJ_gst_NetworkVisited) != LOA_kNotFound;
}

void MarkVisited(OBJ_tdst_GameObject* w) {
  // The pointer's word serves as both key and value, so the set can be searched by object.
  const u32 word = plat::PtrToWord(w);
  LOA_SortedArray_Insert(word, word, &OBJ_gst_NetworkVisited);
}

// Gives the link lists of a waypoint for all its networks, so the caller has to compare the
// network itself. The count is set to 0 before the tests, so it is valid even when null comes
// back.
OBJ_tdst_NetworkLinkEntry* EntriesOf(OBJ_tdst_GameObject* w, u32* count) {
  *count = 0;
  if (!w || !w->pst_Behaviour) return nullptr;
  OBJ_tdst_NetworkLinks* links = w->pst_Behaviour->pst_NetworkLinks.get();
  if (!links || !links->p_Entries) return nullptr;
  *count = links->ul_Count;
  return static_cast<OBJ_tdst_NetworkLinkEntry*>(links->p_Entries.get());
}

// The waypoint's list for the network (the first that matches).
OBJ_tdst_NetworkLinkEntry* ListOf(OBJ_tdst_GameObject* w, WOR_tdst_Network* network) {
  return network ? OBJ_FindNetworkLinks(w, network) : nullptr;
}

// The link from-to of the network, null when there is none.
OBJ_tdst_NetworkLink* LinkOf(WOR_tdst_Network* network, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to) {
  OBJ_tdst_NetworkLinkEntry* list = ListOf(from, network);
  return list ? OBJ_FindLinkToWaypoint(list, to) : nullptr;
}

// Depth-first walk from a waypoint, each waypoint once (the visited set):
// visit(W) runs f(W) and then walks the targets of the links of every list
// of W for the network, in order. f returns false to end the walk.
template <class F>
void Walk(WOR_tdst_Network* network, OBJ_tdst_GameObject* start, F f) {
  // One waypoint on the current branch, with the list and link to look at next. Keeping these in a
  // vector instead of recursing means a long chain of waypoints does not use up the call stack.
  struct Frame {
    OBJ_tdst_GameObject* w;
    u32 entry;
    u32 link;
  };
  std::vector<Frame> stack;
  auto enter = [&](OBJ_tdst_GameObject* w) {
    // A null or already visited waypoint is skipped and does not end the walk; only f can do that
    // by returning false.
    if (!w || Visited(w)) return true;
    // The mark is set before the links are followed, so a loop such as A to B to A stops at the
    // second A.
    MarkVisited(w);
    if (!f(w)) return false;
    stack.push_back({w, 0, 0});
    return true;
  };
  if (!enter(start)) return;
  while (!stack.empty()) {
    // This reference points into the vector and may dangle once enter pushes a frame, so it is
    // fetched anew in each round and not used after that call.
    Frame& top = stack.back();
    u32 count;
    OBJ_tdst_NetworkLinkEntry* entries = EntriesOf(top.w, &count);
    OBJ_tdst_GameObject* next = nullptr;
    bool found = false;
    while (entries && top.entry < count && !found) {
      OBJ_tdst_NetworkLinkEntry& e = entries[top.entry];
      if (e.pst_Network.get() == network && e.dst_Links && top.link < e.ul_NbLinks) {
        // The link position moves on before the walk goes down, so on the way back the frame
        // continues with the following link rather than the same one.
        next = e.dst_Links.get()[top.link++].pst_Target.get();
        found = true;
      } else {
        // The list belongs to another network or has no links left: go to the next list and start
        // at its first link.
        ++top.entry;
        top.link = 0;
      }
    }
    if (!found) {
      stack.pop_back();
      continue;
    }
    if (!enter(next)) return;
  }
}

// Script arrays start with a 4-byte element count, followed by the elements. A null array or a
// negative count is treated as having no room.
i32 Dim(const u8* array) {
  if (!array) return 0;
  i32 d;
  std::memcpy(&d, array, 4);
  return d > 0 ? d : 0;
}

// Elements follow the count, so element 2 starts at byte 12. The index is not checked here;
// callers keep it below Dim.
void SetWord(u8* array, i32 i, u32 w) { std::memcpy(array + 4 + 4 * i, &w, 4); }

// Walks the network from its root and keeps the closest waypoint that passes the criterion,
// leaving out except when it is given. Waypoints that cannot be reached from the root are not
// considered. The globals are cleared before the early return, so a failed search leaves no old
// result behind.
OBJ_tdst_GameObject* Nearest(OBJ_tdst_GameObject* object, WOR_tdst_Network* network, u32 include, u32 exclude,
                             i32 criterion, OBJ_tdst_GameObject* except) {
  ResetVisited();
  AI_gpst_NearestWaypoint = nullptr;
  AI_gf_NearestWaypointDist = 0.0f;
  if (!network || !object || !object->pst_Matrix) return nullptr;
  const MATH_tdst_Vector point = *OBJ_pst_GetPosition(object);
  Walk(network, network->pst_Root.get(), [&](OBJ_tdst_GameObject* w) {
    if (w != except && w->pst_Matrix && AI_ObjectCriterionTest(w, include, exclude, criterion)) {
      MATH_tdst_Vector v;
      MATH_SubVector(&v, OBJ_pst_GetPosition(w), &point);
      const float d = MATH_NormVector(&v);
      // The first match is taken whatever its distance. After that a waypoint must be strictly
      // closer, so of two equally near ones the first reached stays.
      if (!AI_gpst_NearestWaypoint || d < AI_gf_NearestWaypointDist) {
        AI_gpst_NearestWaypoint = w;
        AI_gf_NearestWaypointDist = d;
      }
    }
    return true;
  });
  return AI_gpst_NearestWaypoint;
}

WOR_tdst_Network* TakeNetwork() { return plat::WordToPtr<WOR_tdst_Network>(TakeWord()); }

void PushNetwork(WOR_tdst_Network* n) {
  const u32 w = plat::PtrToWord(n);
  AI_PushValue(&w, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_Network]));
}

}  // namespace

// Chooses where to go from a waypoint by looking at its links for the network; without a waypoint
// the root is the entry point. Mode 0 takes the first link, 1 a random one, 2 the shortest, 3 to 5
// the one that best fits a direction, and 6 the link with a given index. Other modes give null.
OBJ_tdst_GameObject* AI_EvalFunc_TABNetworkChooseNext_C(OBJ_tdst_GameObject* applied, WOR_tdst_Network* network,
                                                        OBJ_tdst_GameObject* waypoint, i32 mode, i32 mask) {
  if (!network) return nullptr;
  if (!waypoint) return network->pst_Root.get();
  OBJ_tdst_NetworkLinkEntry* list = ListOf(waypoint, network);
  if (!list || !list->dst_Links) return nullptr;
  OBJ_tdst_NetworkLink* links = list->dst_Links.get();
  const i32 count = static_cast<i32>(list->ul_NbLinks);
  switch (mode) {
    case 0: return count > 0 ? links[0].pst_Target.get() : nullptr;
    case 1: return count > 0 ? links[AI_EvalFunc_MATHRandInt_C(0, count)].pst_Target.get() : nullptr;
    case 2: {
      if (count <= 0) return nullptr;
      i32 best = 0;
      float lowest = kFloatMax;
      for (i32 i = 0; i < count; ++i)
        if (links[i].f_Length < lowest) {
          lowest = links[i].f_Length;
          best = i;
        }
      return links[best].pst_Target.get();
    }
    case 3:
    case 4:
    case 5: {
      if (!applied || !applied->pst_Matrix) return nullptr;
      // Mode 3 uses the applied object's negated J axis, mode 4 that of the root, and mode 5 the
      // direction of the object's speed. If the source is missing the direction stays zero, all
      // scores are 0 and the first usable target wins.
      MATH_tdst_Vector d{0, 0, 0};
      if (mode == 3) {
        MATH_NegVector(&d, &OBJ_pst_GetAbsoluteMatrix(applied)->J);
      } else if (mode == 4) {
        OBJ_tdst_GameObject* first = network->pst_Root.get();
        if (first && first->pst_Matrix) MATH_NegVector(&d, &OBJ_pst_GetAbsoluteMatrix(first)->J);
      } else if (applied->pst_Body && applied->pst_Body->pst_Dyna) {
        AI_GetDynSpeed(applied->pst_Body->pst_Dyna.get(), &d);
        MATH_NormalizeVector(&d, &d);
      }
      const MATH_tdst_Vector p = *OBJ_pst_GetPosition(applied);
      OBJ_tdst_GameObject* chosen = nullptr;
      // Dot products of unit vectors go from -1 to 1, so starting at -2 lets even a target in the
      // opposite direction be chosen.
      float best = -2.0f;
      for (i32 i = 0; i < count; ++i) {
        OBJ_tdst_GameObject* t = links[i].pst_Target.get();
        if (!t) break;
        // A mask of 0 lets all links pass. Otherwise one shared bit is enough: mask 6 accepts
        // flags 4 but not flags 1 or 0.
        if (mask != 0 && !(static_cast<u32>(mask) & links[i].uw_Value)) continue;
        if (!t->pst_Matrix) continue;
        MATH_tdst_Vector v;
        MATH_SubVector(&v, OBJ_pst_GetPosition(t), &p);
        MATH_NormalizeVector(&v, &v);
        const float score = MATH_DotProduct(&v, &d);
        if (score > best) {
          best = score;
          chosen = t;
        }
      }
      return chosen;
    }
    // In this mode the mask is not a set of bits but the index of the link.
    case 6: return (mask >= 0 && mask < count) ? links[mask].pst_Target.get() : nullptr;
    default: return nullptr;
  }
}

// Writes the waypoints into the array in the order the walk reaches them and returns how many were
// written. A null waypoint means starting at the root.
i32 AI_TABNetworkCollect(WOR_tdst_Network* network, OBJ_tdst_GameObject* waypoint, u8* array) {
  ResetVisited();
  if (!network) return 0;
  const i32 room = Dim(array);
  i32 n = 0;
  if (room > 0) {
    Walk(network, waypoint ? waypoint : network->pst_Root.get(), [&](OBJ_tdst_GameObject* w) {
      SetWord(array, n++, plat::PtrToWord(w));
      // Ends the walk as soon as the array is full: with room for 3, the third write makes n 3 and
      // the test fails before a fourth.
      return n < room;
    });
  }
  OBJ_gst_NetworkVisited.i_Count = 0;
  return n;
}

OBJ_tdst_GameObject* AI_EvalFunc_TABNetworkFindNearest_C(OBJ_tdst_GameObject* object, WOR_tdst_Network* network,
                                                         u32 include, u32 exclude, i32 criterion) {
  return Nearest(object, network, include, exclude, criterion, nullptr);
}

// A uniform-cost search over links the object may use (flags 0 or sharing a
// bit with its capability word). The open and closed lists hold 1,000
// entries each: a search that needs more gives 0.
i32 AI_EvalFunc_TABNetworkFindPath_C(OBJ_tdst_GameObject* applied, WOR_tdst_Network* network, u8* array,
                                     OBJ_tdst_GameObject* start, OBJ_tdst_GameObject* goal) {
  if (!network || !start || !goal) return 0;
  // An object without a behaviour part has no capability bits and can use only links whose flags
  // are 0.
  const u16 capability =
      (applied && applied->pst_Behaviour) ? applied->pst_Behaviour->uw_BehaviourFlags : static_cast<u16>(0);
  // A waypoint with its cost from the start and the index in closed of the waypoint it was reached
  // from, -1 for the start. Entries of closed are not moved or removed, so these indexes stay
  // valid.
  struct Entry {
    OBJ_tdst_GameObject* node;
    float cost;
    i32 parent;
  };
  std::vector<Entry> open, closed;
  open.reserve(kSearchEntries);
  closed.reserve(kSearchEntries);
  open.push_back({start, 0.0f, -1});
  i32 goalAt = -1;
  while (!open.empty()) {
    size_t best = 0;
    float lowest = kFloatMax;
    for (size_t i = 0; i < open.size(); ++i)
      if (open[i].cost < lowest) {
        lowest = open[i].cost;
        best = i;
      }
    if (closed.size() >= static_cast<size_t>(kSearchEntries)) return 0;
    // Copied because its slot in open is overwritten two steps later. The last entry fills the
    // gap, which changes the order of open but does no harm, as each round scans the whole list
    // for the lowest cost.
    const Entry current = open[best];
    closed.push_back(current);
    const i32 closedAt = static_cast<i32>(closed.size()) - 1;
    open[best] = open.back();
    open.pop_back();
    OBJ_tdst_NetworkLinkEntry* list = ListOf(current.node, network);
    for (u32 k = 0; list && list->dst_Links && k < list->ul_NbLinks; ++k) {
      const OBJ_tdst_NetworkLink& link = list->dst_Links.get()[k];
      OBJ_tdst_GameObject* target = link.pst_Target.get();
      if (!target) continue;
      // Flags 6 with capability 2 share a bit and pass; with capability 1 the link is skipped.
      if (link.uw_Value && !(link.uw_Value & capability)) continue;
      bool isClosed = false;
      for (const Entry& c : closed)
        if (c.node == target) isClosed = true;
      // A closed waypoint is final and not looked at again. This holds as long as lengths are not
      // negative, since the cheapest entry is closed first.
      if (isClosed) continue;
      const float cost = current.cost + link.f_Length;
      bool isOpen = false;
      for (Entry& o : open)
        if (o.node == target) {
          isOpen = true;
          // A cheaper way replaces both cost and parent. If the target was open at 9 and now costs
          // 4 + 3 = 7, it is reached through the current waypoint from here on.
          if (cost < o.cost) {
            o.cost = cost;
            o.parent = closedAt;
          }
        }
      if (isOpen) continue;
      if (open.size() >= static_cast<size_t>(kSearchEntries)) return 0;
      open.push_back({target, cost, closedAt});
    }
    // The goal is tested when it is closed, not when it first appears in open, because a cheaper
    // way to it could still turn up before that. If start and goal are the same, the path has one
    // entry.
    if (current.node == goal) {
      goalAt = closedAt;
      break;
    }
  }
  if (goalAt < 0) return 0;
  // Goal first, start last; at most the array's own entries.
  const i32 room = Dim(array);
  i32 n = 0;
  // Follows the parents back from the goal. If the array is too short, the start's end of the path
  // is cut: S, A, G with room for 2 gives G, A and returns 2.
  for (i32 at = goalAt; at >= 0 && n < room; at = closed[static_cast<size_t>(at)].parent)
    SetWord(array, n++, plat::PtrToWord(closed[static_cast<size_t>(at)].node));
  return n;
}

void AI_EvalFunc_TABSetLinkFlags_C(WOR_tdst_Network* network, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to,
                                   i32 bits, i32 mask) {
  // Clears the mask bits and then sets bits, which are not limited to the mask: 0x0F with mask
  // 0x03 and bits 0x10 becomes 0x1C. Only the link in the direction from-to is changed.
  if (OBJ_tdst_NetworkLink* l = LinkOf(network, from, to))
    l->uw_Value = static_cast<u16>((l->uw_Value & ~static_cast<u32>(mask)) | static_cast<u32>(bits));
}

i32 AI_EvalFunc_TABGetLinkFlags_C(WOR_tdst_Network* network, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to) {
  OBJ_tdst_NetworkLink* l = LinkOf(network, from, to);
  return l ? l->uw_Value : 0;
}

WOR_tdst_Network* AI_EvalFunc_TABGetObjectNetwork_C(OBJ_tdst_GameObject* object) {
  u32 count;
  OBJ_tdst_NetworkLinkEntry* entries = EntriesOf(object, &count);
  // An object that belongs to several networks answers with that of its first list.
  return (entries && count) ? entries[0].pst_Network.get() : nullptr;
}

OBJ_tdst_GameObject* AI_EvalFunc_TABNetworkGetFirst_C(WOR_tdst_Network* network) {
  return network ? network->pst_Root.get() : nullptr;
}

i32 AI_EvalFunc_TABGetLinkCount_C(WOR_tdst_Network* network, OBJ_tdst_GameObject* waypoint) {
  OBJ_tdst_NetworkLinkEntry* list = ListOf(waypoint, network);
  return list ? static_cast<i32>(list->ul_NbLinks) : 0;
}

void AI_TABSetLinkCost(WOR_tdst_Network* network, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to, float cost) {
  OBJ_tdst_NetworkLink* l = LinkOf(network, from, to);
  // If there is no link in the given direction, the opposite one is used. When both exist only
  // from-to gets the cost; AI_TABGetLinkCost looks in the same order and so reads back what was
  // set here.
  if (!l) l = LinkOf(network, to, from);
  if (l) l->f_Length = cost;
}

float AI_TABGetLinkCost(WOR_tdst_Network* network, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to) {
  OBJ_tdst_NetworkLink* l = LinkOf(network, from, to);
  if (!l) l = LinkOf(network, to, from);
  return l ? l->f_Length : 0.0f;
}

OBJ_tdst_GameObject* AI_EvalFunc_TABGetPrevious_C(OBJ_tdst_GameObject*, WOR_tdst_Network* network,
                                                  OBJ_tdst_GameObject* waypoint) {
  if (!waypoint) return network ? network->pst_Root.get() : nullptr;
  OBJ_tdst_NetworkLinkEntry* list = ListOf(waypoint, network);
  if (!list || !list->dst_Links) return nullptr;
  for (u32 k = 0; k < list->ul_NbLinks; ++k)
    if (list->dst_Links.get()[k].pst_Target.get() == waypoint)
      return k ? list->dst_Links.get()[k - 1].pst_Target.get() : nullptr;
  return nullptr;
}

i32 AI_EvalFunc_TABHasLink_C(WOR_tdst_Network* network, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to) {
  return LinkOf(network, from, to) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Handlers. 9501, 9504, 9505, 9508-9513 and 9515 leave the applied pair.

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(TABNetworkChooseNext) {
  // Arguments come off in reverse script order, and the applied object is taken after them.
  const i32 mask = AI_TakeInt();
  const i32 mode = AI_TakeInt();
  OBJ_tdst_GameObject* waypoint = TakeObject();
  WOR_tdst_Network* network = TakeNetwork();
  PushObject(AI_EvalFunc_TABNetworkChooseNext_C(TakeApplied(), network, waypoint, mode, mask));
  return Next(node);
}
H(TABNetworkCollect) {
  u8* array = TakeRef();
  OBJ_tdst_GameObject* waypoint = TakeObject();
  WOR_tdst_Network* network = TakeNetwork();
  AI_PushInt(AI_TABNetworkCollect(network, waypoint, array));
  return Next(node);
}
H(TABNetworkFindNearest) {
  const i32 criterion = AI_TakeInt();
  const u32 exclude = static_cast<u32>(AI_TakeInt());
  const u32 include = static_cast<u32>(AI_TakeInt());
  WOR_tdst_Network* network = TakeNetwork();
  PushObject(AI_EvalFunc_TABNetworkFindNearest_C(TakeApplied(), network, include, exclude, criterion));
  return Next(node);
}
H(TABNetworkFindNearestExcept) {
  // When this is 0 the waypoint to leave out is ignored. It is still taken off the stack, so that
  // the arguments below it are read correctly.
  const i32 count = AI_TakeInt();
  OBJ_tdst_GameObject* except = TakeObject();
  const i32 criterion = AI_TakeInt();
  const u32 exclude = static_cast<u32>(AI_TakeInt());
  const u32 include = static_cast<u32>(AI_TakeInt());
  WOR_tdst_Network* network = TakeNetwork();
  PushObject(Nearest(TakeApplied(), network, include, exclude, criterion, count ? except : nullptr));
  return Next(node);
}
H(TABNetworkFindPath) {
  OBJ_tdst_GameObject* goal = TakeObject();
  OBJ_tdst_GameObject* start = TakeObject();
  // The array lies between the network and the start on the stack, which differs from the
  // parameter order of the _C function only in where the applied object comes in.
  u8* array = TakeRef();
  WOR_tdst_Network* network = TakeNetwork();
  AI_PushInt(AI_EvalFunc_TABNetworkFindPath_C(TakeApplied(), network, array, start, goal));
  return Next(node);
}
H(TABSetLinkFlags) {
  const i32 mask = AI_TakeInt();
  const i32 bits = AI_TakeInt();
  OBJ_tdst_GameObject* to = TakeObject();
  OBJ_tdst_GameObject* from = TakeObject();
  AI_EvalFunc_TABSetLinkFlags_C(TakeNetwork(), from, to, bits, mask);
  return Next(node);
}
H(TABGetLinkFlags) {
  OBJ_tdst_GameObject* to = TakeObject();
  OBJ_tdst_GameObject* from = TakeObject();
  AI_PushInt(AI_EvalFunc_TABGetLinkFlags_C(TakeNetwork(), from, to));
  return Next(node);
}
H(TABGetObjectNetwork) {
  PushNetwork(AI_EvalFunc_TABGetObjectNetwork_C(TakeApplied()));
  return Next(node);
}
H(TABSetLinkUserBits) {
  const i32 mask = AI_TakeInt();
  const i32 bits = AI_TakeInt();
  OBJ_tdst_GameObject* to = TakeObject();
  OBJ_tdst_GameObject* from = TakeObject();
  if (OBJ_tdst_NetworkLink* l = LinkOf(TakeNetwork(), from, to))
    l->uc_Byte = static_cast<u8>((l->uc_Byte & ~static_cast<u32>(mask)) | static_cast<u32>(bits));
  return Next(node);
}
H(TABGetLinkUserBits) {
  OBJ_tdst_GameObject* to = TakeObject();
  OBJ_tdst_GameObject* from = TakeObject();
  OBJ_tdst_NetworkLink* l = LinkOf(TakeNetwork(), from, to);
  // The byte is read as signed, so 0xFF comes back as -1 and 0x80 as -128. A script comparing with
  // 255 would not match.
  AI_PushInt(l ? static_cast<i32>(static_cast<i8>(l->uc_Byte)) : 0);
  return Next(node);
}
H(TABNetworkGetFirst) {
  PushObject(AI_EvalFunc_TABNetworkGetFirst_C(TakeNetwork()));
  return Next(node);
}
H(TABGetLinkCount) {
  OBJ_tdst_GameObject* waypoint = TakeObject();
  AI_PushInt(AI_EvalFunc_TABGetLinkCount_C(TakeNetwork(), waypoint));
  return Next(node);
}
H(TABSetLinkCost) {
  const float cost = AI_TakeFloat();
  OBJ_tdst_GameObject* to = TakeObject();
  OBJ_tdst_GameObject* from = TakeObject();
  AI_TABSetLinkCost(TakeNetwork(), from, to, cost);
  return Next(node);
}
H(TABGetLinkCost) {
  OBJ_tdst_GameObject* to = TakeObject();
  OBJ_tdst_GameObject* from = TakeObject();
  AI_PushFloat(AI_TABGetLinkCost(TakeNetwork(), from, to));
  return Next(node);
}
H(TABGetPrevious) {
  OBJ_tdst_GameObject* waypoint = TakeObject();
  WOR_tdst_Network* network = TakeNetwork();
  PushObject(AI_EvalFunc_TABGetPrevious_C(TakeApplied(), network, waypoint));
  return Next(node);
}
H(TABHasLink) {
  OBJ_tdst_GameObject* to = TakeObject();
  OBJ_tdst_GameObject* from = TakeObject();
  AI_PushInt(AI_EvalFunc_TABHasLink_C(TakeNetwork(), from, to));
  return Next(node);
}
