// The waypoint-network functions of scripts on networks built by hand.
#include <vector>

#include "ai/library/ai_way.h"
#include "ai_call_fixture.h"
#include "collision/dyn/dyn.h"
#include "engine/obj/gao_load.h"
#include "engine/world/world.h"
#include "platform/crt.h"

namespace ai_way_test {

namespace {

using namespace aitest;

constexpr u32 kGuard = 0xDEADBEEFu;

struct LinkSpec {
  OBJ_tdst_GameObject* target;
  float cost = 1.0f;
  u16 flags = 0;
  u8 user = 0;
};

class AiWay : public AiCall {
 protected:
  void TearDown() override {
    for (auto* o : objects_)
      if (o->pst_Behaviour) o->pst_Behaviour->pst_NetworkLinks = nullptr;
    LOA_SortedArray_Free(&OBJ_gst_NetworkVisited);
    plat::SRand(1);
    AiCall::TearDown();
  }
  WOR_tdst_Network* Network(OBJ_tdst_GameObject* root) {
    auto* n = Block<WOR_tdst_Network>();
    n->pst_Root = root;
    return n;
  }
  OBJ_tdst_GameObject* Waypoint(float x = 0, float y = 0, float z = 0) {
    OBJ_tdst_GameObject* o = Object();
    OBJ_EnsureBehaviourParts(o);
    OBJ_pst_GetAbsoluteMatrix(o)->T = {x, y, z};
    return o;
  }
  // Gives the waypoint a list of links for the network (appended to its
  // lists).
  OBJ_tdst_NetworkLink* Links(OBJ_tdst_GameObject* w, WOR_tdst_Network* n, const std::vector<LinkSpec>& links) {
    OBJ_tdst_BehaviourParts* b = OBJ_EnsureBehaviourParts(w);
    OBJ_tdst_NetworkLinks* parts = b->pst_NetworkLinks.get();
    if (!parts) {
      parts = Block<OBJ_tdst_NetworkLinks>();
      parts->p_Entries = Block<OBJ_tdst_NetworkLinkEntry>(4);
      b->pst_NetworkLinks = parts;
    }
    auto* entry = static_cast<OBJ_tdst_NetworkLinkEntry*>(parts->p_Entries.get()) + parts->ul_Count++;
    entry->pst_Network = n;
    entry->ul_NbLinks = static_cast<u32>(links.size());
    OBJ_tdst_NetworkLink* l = Block<OBJ_tdst_NetworkLink>(static_cast<u32>(links.size() + 1));
    for (size_t i = 0; i < links.size(); ++i) {
      l[i].pst_Target = links[i].target;
      l[i].f_Length = links[i].cost;
      l[i].uw_Value = l[i].uw_InitValue = links[i].flags;
      l[i].uc_Byte = l[i].uc_InitByte = links[i].user;
    }
    entry->dst_Links = l;
    return l;
  }
  static Val Net(WOR_tdst_Network* n) { return W(plat::PtrToWord(n)); }
  static std::vector<u32> Objects(i32 n) {
    std::vector<u32> v(static_cast<size_t>(n + 2), 0);
    v[0] = static_cast<u32>(n);
    v.back() = kGuard;
    return v;
  }
};

TEST_F(AiWay, ChoosingTheNextWaypoint) {
  OBJ_tdst_GameObject* a = Waypoint();
  OBJ_tdst_GameObject* b = Waypoint(10, 0, 0);
  OBJ_tdst_GameObject* c = Waypoint(0, -10, 0);
  OBJ_tdst_GameObject* d = Waypoint(-10, 0, 0);
  WOR_tdst_Network* n = Network(a);
  OBJ_tdst_GameObject* me = Waypoint();
  auto next = [&](OBJ_tdst_GameObject* w, i32 mode, i32 mask) {
    return Call(9500, me, {Net(n), O(w), I(mode), I(mask)}, Val::O).o;
  };
  EXPECT_EQ(next(nullptr, 0, 0), a);
  EXPECT_EQ(next(a, 0, 0), nullptr);  // no list for the network
  EXPECT_EQ(Call(9500, me, {W(0), O(a), I(0), I(0)}, Val::O).o, nullptr);
  Links(b, n, {{c}});
  for (int i = 0; i < 10; ++i) EXPECT_EQ(next(b, 1, 0), c);  // one link: always it
  Links(a, n, {{b, 2.0f, 0x1}, {c, 1.0f, 0x2}, {d, 1.0f, 0x4}});
  EXPECT_EQ(next(a, 0, 0), b);
  EXPECT_EQ(next(a, 2, 0), c);  // equal lowest costs: the first
  EXPECT_EQ(next(a, 6, 2), d);
  EXPECT_EQ(next(a, 6, 3), nullptr);
  EXPECT_EQ(next(a, 7, 0), nullptr);
  // Mode 3: along -Y of the applied object (its Y axis is +Y): c lies there.
  EXPECT_EQ(next(a, 3, 0), c);
  EXPECT_EQ(next(a, 3, 0x5), b);  // c's flags share no bit with the mask
  // Mode 4: along -Y of the first waypoint, turned to face -x... (-Y = +x).
  MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(a);
  m->J = {-1, 0, 0};
  EXPECT_EQ(next(a, 4, 0), b);
  // Mode 5: along the applied object's speed.
  OBJ_tdst_GameObject* mover = Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                      OBJ_C_IdentityFlag_Dyna);
  mover->pst_Body->pst_Dyna->st_Momentum = {0, -3, 0};
  EXPECT_EQ(Call(9500, mover, {Net(n), O(a), I(5), I(0)}, Val::O).o, c);
  mover->pst_Body->pst_Dyna->st_Momentum = {-3, 0, 0};
  EXPECT_EQ(Call(9500, mover, {Net(n), O(a), I(5), I(0)}, Val::O).o, d);
  // A null target ends the scan.
  OBJ_tdst_GameObject* e = Waypoint();
  WOR_tdst_Network* other = Network(e);
  Links(e, other, {{nullptr}, {b}});
  EXPECT_EQ(Call(9500, me, {Net(other), O(e), I(3), I(0)}, Val::O).o, nullptr);
}

TEST_F(AiWay, CollectingVisitsEachWaypointOnce) {
  OBJ_tdst_GameObject* a = Waypoint();
  OBJ_tdst_GameObject* b = Waypoint();
  OBJ_tdst_GameObject* c = Waypoint();
  WOR_tdst_Network* n = Network(a);
  WOR_tdst_Network* elsewhere = Network(c);
  Links(a, n, {{b}, {c}});
  Links(b, n, {{a}, {c}});
  Links(c, elsewhere, {{a}});
  Links(c, n, {{a}, {b}});
  std::vector<u32> all = Objects(5);
  EXPECT_EQ(Call(9501, nullptr, {Net(n), O(nullptr), R(all.data())}, Val::I).i, 3);
  EXPECT_EQ(all[1], plat::PtrToWord(a));
  EXPECT_EQ(all[2], plat::PtrToWord(b));
  EXPECT_EQ(all[3], plat::PtrToWord(c));
  EXPECT_EQ(all[4], 0u);
  EXPECT_EQ(OBJ_gst_NetworkVisited.i_Count, 0);
  // Never past the array.
  std::vector<u32> two = Objects(2);
  EXPECT_EQ(Call(9501, nullptr, {Net(n), O(c), R(two.data())}, Val::I).i, 2);
  EXPECT_EQ(two[1], plat::PtrToWord(c));
  EXPECT_EQ(two[2], plat::PtrToWord(a));
  EXPECT_EQ(two.back(), kGuard);
}

TEST_F(AiWay, NearestWaypoint) {
  OBJ_tdst_GameObject* a = Waypoint(10, 0, 0);
  OBJ_tdst_GameObject* b = Waypoint(3, 0, 0);
  OBJ_tdst_GameObject* c = Waypoint(-3, 0, 0);
  WOR_tdst_Network* n = Network(a);
  Links(a, n, {{b}, {c}});
  b->uc_UserFlags = 1;
  OBJ_tdst_GameObject* me = Waypoint();
  // Criterion 1 (user flags): only b passes include 1.
  EXPECT_EQ(Call(9502, me, {Net(n), I(1), I(0), I(1)}, Val::O).o, b);
  // Identity flags: all pass; equal distances keep the first found (b).
  EXPECT_EQ(Call(9502, me, {Net(n), I(OBJ_C_IdentityFlag_BaseObject), I(0), I(0)}, Val::O).o, b);
  EXPECT_EQ(Call(9506, me, {Net(n), I(OBJ_C_IdentityFlag_BaseObject), I(0), I(0), O(b), I(0)}, Val::O).o, b);
  EXPECT_EQ(Call(9506, me, {Net(n), I(OBJ_C_IdentityFlag_BaseObject), I(0), I(0), O(b), I(1)}, Val::O).o, c);
  EXPECT_EQ(Call(9502, me, {Net(n), I(0x80), I(0), I(1)}, Val::O).o, nullptr);
  EXPECT_EQ(AI_EvalFunc_TABNetworkFindNearest_C(me, n, 1, 0, 1), b);
}

TEST_F(AiWay, CheapestPath) {
  OBJ_tdst_GameObject* s = Waypoint();
  OBJ_tdst_GameObject* a = Waypoint();
  OBJ_tdst_GameObject* b = Waypoint();
  OBJ_tdst_GameObject* g = Waypoint();
  OBJ_tdst_GameObject* lone = Waypoint();
  WOR_tdst_Network* n = Network(s);
  // s -> a -> g costs 2; s -> b -> g costs 1.5 but b -> g needs flag 0x8.
  Links(s, n, {{a, 1.0f}, {b, 0.5f}});
  Links(a, n, {{g, 1.0f}});
  Links(b, n, {{g, 1.0f, 0x8}});
  OBJ_tdst_GameObject* me = Waypoint();
  me->pst_Behaviour->uw_BehaviourFlags = 0;
  std::vector<u32> path = Objects(4);
  EXPECT_EQ(Call(9503, me, {Net(n), R(path.data()), O(s), O(g)}, Val::I).i, 3);
  EXPECT_EQ(path[1], plat::PtrToWord(g));
  EXPECT_EQ(path[2], plat::PtrToWord(a));
  EXPECT_EQ(path[3], plat::PtrToWord(s));
  me->pst_Behaviour->uw_BehaviourFlags = 0x18;
  EXPECT_EQ(Call(9503, me, {Net(n), R(path.data()), O(s), O(g)}, Val::I).i, 3);
  EXPECT_EQ(path[2], plat::PtrToWord(b));
  // Start equal to goal: one waypoint.
  EXPECT_EQ(Call(9503, me, {Net(n), R(path.data()), O(a), O(a)}, Val::I).i, 1);
  EXPECT_EQ(path[1], plat::PtrToWord(a));
  // Unreachable: 0 and the array unchanged.
  const std::vector<u32> before = path;
  EXPECT_EQ(Call(9503, me, {Net(n), R(path.data()), O(s), O(lone)}, Val::I).i, 0);
  EXPECT_EQ(path, before);
  // A shorter array than the path is never written past.
  std::vector<u32> one = Objects(1);
  EXPECT_EQ(AI_EvalFunc_TABNetworkFindPath_C(me, n, reinterpret_cast<u8*>(one.data()), s, g), 1);
  EXPECT_EQ(one.back(), kGuard);
}

TEST_F(AiWay, ABigSearchStopsAtItsLists) {
  // A chain of 1,100 waypoints: the closed list would need more than 1,000.
  std::vector<OBJ_tdst_GameObject*> chain;
  for (int i = 0; i < 1100; ++i) chain.push_back(Waypoint());
  WOR_tdst_Network* n = Network(chain[0]);
  for (size_t i = 0; i + 1 < chain.size(); ++i) Links(chain[i], n, {{chain[i + 1]}});
  std::vector<u32> path = Objects(4);
  EXPECT_EQ(AI_EvalFunc_TABNetworkFindPath_C(nullptr, n, reinterpret_cast<u8*>(path.data()), chain[0], chain.back()),
            0);
  EXPECT_EQ(AI_EvalFunc_TABNetworkFindPath_C(nullptr, n, reinterpret_cast<u8*>(path.data()), chain[0], chain[900]),
            4);
}

TEST_F(AiWay, LinkFields) {
  OBJ_tdst_GameObject* a = Waypoint();
  OBJ_tdst_GameObject* b = Waypoint();
  OBJ_tdst_GameObject* c = Waypoint();
  WOR_tdst_Network* n = Network(a);
  OBJ_tdst_NetworkLink* ab = Links(a, n, {{b, 1.0f, 0x00F0, 0x80}, {a}, {c}});
  OBJ_tdst_NetworkLink* ca = Links(c, n, {{a, 4.0f}});
  Call(9504, nullptr, {Net(n), O(a), O(b), I(0x10001), I(0x30)});
  EXPECT_EQ(ab[0].uw_Value, 0x00C1);
  EXPECT_EQ(ab[0].uw_InitValue, 0x00F0);
  EXPECT_EQ(Call(9505, nullptr, {Net(n), O(a), O(b)}, Val::I).i, 0xC1);
  EXPECT_EQ(Call(9505, nullptr, {Net(n), O(b), O(a)}, Val::I).i, 0);
  EXPECT_EQ(Call(9509, nullptr, {Net(n), O(a), O(b)}, Val::I).i, -128);
  Call(9508, nullptr, {Net(n), O(a), O(b), I(0x3), I(0x80)});
  EXPECT_EQ(ab[0].uc_Byte, 0x3);
  // Costs: the reverse link when only it exists.
  Call(9512, nullptr, {Net(n), O(a), O(c), F(7)});
  EXPECT_EQ(ab[2].f_Length, 7.0f);
  Call(9512, nullptr, {Net(n), O(b), O(c), F(9)});  // neither direction: nothing
  EXPECT_EQ(Call(9513, nullptr, {Net(n), O(b), O(c)}, Val::F).f, 0.0f);
  Call(9512, nullptr, {Net(n), O(b), O(a), F(5)});
  EXPECT_EQ(ab[0].f_Length, 5.0f);
  EXPECT_EQ(Call(9513, nullptr, {Net(n), O(b), O(a)}, Val::F).f, 5.0f);
  EXPECT_EQ(ca[0].f_Length, 4.0f);
  EXPECT_EQ(Call(9511, nullptr, {Net(n), O(a)}, Val::I).i, 3);
  EXPECT_EQ(Call(9511, nullptr, {Net(n), O(b)}, Val::I).i, 0);
  EXPECT_EQ(Call(9515, nullptr, {Net(n), O(c), O(a)}, Val::I).i, 1);
  EXPECT_EQ(Call(9515, nullptr, {Net(n), O(a), O(a)}, Val::I).i, 1);
  EXPECT_EQ(Call(9515, nullptr, {Net(n), O(b), O(c)}, Val::I).i, 0);
  EXPECT_EQ(Call(9510, nullptr, {Net(n)}, Val::O).o, a);
  // The previous waypoint: the target before the link to itself.
  EXPECT_EQ(Call(9514, nullptr, {Net(n), O(a)}, Val::O).o, b);
  EXPECT_EQ(Call(9514, nullptr, {Net(n), O(c)}, Val::O).o, nullptr);
  EXPECT_EQ(Call(9514, nullptr, {Net(n), O(nullptr)}, Val::O).o, a);
  // The network of the object's first list.
  EXPECT_EQ(plat::PtrToWord(AI_EvalFunc_TABGetObjectNetwork_C(a)), plat::PtrToWord(n));
  EXPECT_EQ(static_cast<u32>(Call(9507, c, {}, Val::W).i), plat::PtrToWord(n));
  EXPECT_EQ(Call(9507, Object(), {}, Val::W).i, 0);
}

}  // namespace

}  // namespace ai_way_test

namespace ai_way_test {

namespace {

using namespace aitest;

// The visited set the engine makes at module start (1000 entries) is the
// one the walks use: they neither make another nor free it.
TEST_F(AiWay, TheWalksUseTheVisitedSetTheEngineMakes) {
  OBJ_InitCollectionKeys();
  const auto* pairs = OBJ_gst_NetworkVisited.dst_Pairs;
  ASSERT_NE(pairs, nullptr);
  EXPECT_EQ(OBJ_gst_NetworkVisited.i_Capacity, 1000);
  EXPECT_EQ(OBJ_gst_NetworkVisited.i_Count, 0);
  OBJ_tdst_GameObject* a = Waypoint(0, 0, 0);
  OBJ_tdst_GameObject* b = Waypoint(1, 0, 0);
  WOR_tdst_Network* n = Network(a);
  Links(a, n, {{b}});
  Links(b, n, {{a}});
  std::vector<u32> all = Objects(4);
  EXPECT_EQ(Call(9501, nullptr, {Net(n), O(nullptr), R(all.data())}, Val::I).i, 2);
  EXPECT_EQ(OBJ_gst_NetworkVisited.dst_Pairs, pairs);
  // Made again, the set starts empty; freed at close.
  OBJ_gst_NetworkVisited.i_Count = 3;
  OBJ_InitCollectionKeys();
  EXPECT_EQ(OBJ_gst_NetworkVisited.i_Count, 0);
  EXPECT_EQ(OBJ_gst_NetworkVisited.i_Capacity, 1000);
  OBJ_FreeCollectionKeys();
  EXPECT_EQ(OBJ_gst_NetworkVisited.dst_Pairs, nullptr);
}

}  // namespace

}  // namespace ai_way_test
