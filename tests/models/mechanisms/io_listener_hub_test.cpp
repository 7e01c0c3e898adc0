// The interactive-object hub: its registry, key table, listener slots and
// relay, the nearest-object search, breaking along a segment and the front
// contact the hero asks for.
#include <cmath>

#include "models/mechanisms/io_world.h"
#include "models/level/dialogue_sequencer_21/dialogue_sequencer_21.h"
#include "models/level/dialogue_sequencer_35/dialogue_sequencer_35.h"
#include "models/level/dialogue_sequencer_61/dialogue_sequencer_61.h"
#include "models/level/dialogue_sequencer_51/dialogue_sequencer_51.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/mechanisms/io_rotating_lever/io_rotating_lever.h"
#include "models/hero/segment_object.h"

namespace io_listener_hub_test {

namespace {

using iotest::Strings;
using iotest::U;
using iotest::W;

constexpr u32 kRelay = 0xB6002476u, kOnRemove = 0x32002F9Au, kInit = 0x330009E5u;

class ListenerHub : public iotest::IoWorld {
 protected:
  void LoadHub(const u32 (&tracks)[5] = {0, 0, 0, 0, 0}) {
    LoadIo(IOHUB_gst_Model, {},
           {{kRelay, MOD_Native<IO_ListenerHub_fn_Relay>},
            {kOnRemove, MOD_Native<IO_ListenerHub_fn_OnRemove>},
            {kInit, MOD_Native<IO_ListenerHub_fn_Init>}},
           tracks, 0, true);
  }
  std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const std::string& c : calls_.Named("AIC_ReportError")) out.push_back(c);
    calls_.Clear();
    return out;
  }
  std::string Error(const std::string& text) { return "AIC_ReportError " + text + " " + W(hub_); }
  // Things registered under the types, in order.
  std::vector<OBJ_tdst_GameObject*> Register(const std::vector<i32>& types) {
    std::vector<OBJ_tdst_GameObject*> out;
    for (i32 t : types) {
      out.push_back(Thing());
      IO_ListenerHub_RegisterObject(hub_, t, out.back());
    }
    return out;
  }
  u32 Slot(i32 i) { return MOD_GetObjectWord(HubVars(), At(IOHUB_C_Listeners, i)); }
};

// ---------------------------------------------------------------------------
// Registry

TEST_F(ListenerHub, RegistryKeepsOneEntryPerObjectAndStaysPacked) {
  LoadHub();
  using Reg = std::vector<std::pair<u32, i32>>;
  const std::vector<OBJ_tdst_GameObject*> o = Register({2, 9, 10, 1});
  auto w = [&](i32 i) { return plat::PtrToWord(o[i]); };
  EXPECT_EQ(Registry(), (Reg{{w(0), 2}, {w(1), 9}, {w(2), 10}, {w(3), 1}}));
  // Again, under another type: the first type stays.
  IO_ListenerHub_RegisterObject(hub_, 12, o[1]);
  EXPECT_EQ(Registry().size(), 4u);
  i32 type = -1;
  IO_ListenerHub_GetObjectType(hub_, &type, o[1]);
  EXPECT_EQ(type, 9);
  struct Case {
    i32 removed;  // index into o
    Reg after;
  } cases[] = {
      // The last entry: cleared, nothing moves.
      {3, {{w(0), 2}, {w(1), 9}, {w(2), 10}}},
      // An earlier one: the last entry takes its place.
      {0, {{w(2), 10}, {w(1), 9}}},
      {1, {{w(2), 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    IO_ListenerHub_UnregisterObject(hub_, 0, o[c.removed]);
    EXPECT_EQ(Registry(), c.after);
    const i32 n = static_cast<i32>(c.after.size());
    EXPECT_EQ(MOD_GetObjectWord(HubVars(), At(IOHUB_C_Objects, n)), 0u);
    EXPECT_EQ(MOD_GetInt(HubVars(), At(IOHUB_C_ObjectTypes, n)), 0);
    IO_ListenerHub_GetObjectType(hub_, &type, o[c.removed]);
    EXPECT_EQ(type, 0);
  }
  calls_.Clear();
  // Unknown: reported, nothing changes.
  IO_ListenerHub_UnregisterObject(hub_, 10, o[0]);
  EXPECT_EQ(Registry(), (Reg{{w(2), 10}}));
  EXPECT_EQ(Errors(), Strings{Error("AI Error: Object not found")});
}

TEST_F(ListenerHub, TheHundredAndFirstObjectIsRefused) {
  LoadHub();
  const std::vector<i32> types(IOHUB_C_NbObjects, 1);
  Register(types);
  EXPECT_EQ(Errors(), Strings{});
  OBJ_tdst_GameObject* late = Thing();
  IO_ListenerHub_RegisterObject(hub_, 1, late);
  EXPECT_EQ(Errors(), Strings{Error("AI Error: IO Object Type Out of Bound")});
  EXPECT_EQ(MOD_GetInt(HubVars(), IOHUB_C_ObjectCount), IOHUB_C_NbObjects);
  i32 type = -1;
  IO_ListenerHub_GetObjectType(hub_, &type, late);
  EXPECT_EQ(type, 0);
}

// A count from the data outside 0-100 is kept inside the registry.
TEST_F(ListenerHub, CountsOutsideTheRegistryAreClamped) {
  LoadHub();
  struct Case {
    i32 count;
    bool refused;
    size_t after;
  } cases[] = {{500, true, 100}, {101, true, 100}, {-7, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    MOD_SetInt(HubVars(), IOHUB_C_ObjectCount, c.count);
    calls_.Clear();
    IO_ListenerHub_RegisterObject(hub_, 3, Thing());
    EXPECT_EQ(Errors().size(), c.refused ? 1u : 0u);
    EXPECT_EQ(Registry().size(), c.after);
    OBJ_tdst_GameObject* found = hub_;
    IO_ListenerHub_FindNearestObject(hub_, &found, 0, 3, &MATH_gst_ZeroVector, &MATH_gst_ZeroVector, 0, 0, 0, 0);
  }
}

// ---------------------------------------------------------------------------
// Keys and listeners

TEST_F(ListenerHub, KeyTableStoresLooksUpAndRemoves) {
  LoadHub();
  OBJ_tdst_GameObject* a = Thing();
  OBJ_tdst_GameObject* b = Thing();
  IO_ListenerHub_SetKey(hub_, a, -1);
  OBJ_tdst_GameObject* out = hub_;
  IO_ListenerHub_LookupKey(hub_, &out, -1);
  EXPECT_EQ(out, nullptr);
  IO_ListenerHub_SetKey(hub_, a, 7);
  IO_ListenerHub_SetKey(hub_, a, 8);  // already in the table: keeps 7
  IO_ListenerHub_SetKey(hub_, b, 7);
  struct Case {
    i32 key;
    OBJ_tdst_GameObject* found;
  } cases[] = {{7, a}, {8, nullptr}, {0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    IO_ListenerHub_LookupKey(hub_, &out, c.key);
    EXPECT_EQ(out, c.found);
  }
  // An entry whose object is 0 is passed over even when its key matches.
  IO_ListenerHub_RemoveKey(hub_, a);
  EXPECT_EQ(MOD_GetObjectWord(HubVars(), At(IOHUB_C_KeyObjects, 0)), 0u);
  EXPECT_EQ(MOD_GetInt(HubVars(), At(IOHUB_C_Keys, 0)), 0);
  MOD_SetInt(HubVars(), At(IOHUB_C_Keys, 0), 7);
  IO_ListenerHub_LookupKey(hub_, &out, 7);
  EXPECT_EQ(out, b);
  // The freed entry is taken again first.
  OBJ_tdst_GameObject* c = Thing();
  IO_ListenerHub_SetKey(hub_, c, 9);
  EXPECT_EQ(MOD_GetObjectWord(HubVars(), At(IOHUB_C_KeyObjects, 0)), plat::PtrToWord(c));
  EXPECT_EQ(MOD_GetInt(HubVars(), At(IOHUB_C_Keys, 0)), 9);
  // A full table takes nothing more.
  for (i32 i = 2; i < IOHUB_C_NbKeys; ++i) IO_ListenerHub_SetKey(hub_, Thing(), 100 + i);
  OBJ_tdst_GameObject* late = Thing();
  IO_ListenerHub_SetKey(hub_, late, 555);
  IO_ListenerHub_LookupKey(hub_, &out, 555);
  EXPECT_EQ(out, nullptr);
}

TEST_F(ListenerHub, ListenerSlotsFillTheFirstFreeSlotOnce) {
  LoadHub();
  OBJ_tdst_GameObject* a = Thing();
  OBJ_tdst_GameObject* b = Thing();
  OBJ_tdst_GameObject* c = Thing();
  // Slot 0 holds the main actor's code while there is no main actor: free.
  OBJ_gpst_MainActor = nullptr;
  MOD_SetObjectWord(HubVars(), At(IOHUB_C_Listeners, 0), 1);
  IO_ListenerHub_AddListener(hub_, a);
  IO_ListenerHub_AddListener(hub_, a);
  IO_ListenerHub_AddListener(hub_, b);
  IO_ListenerHub_AddListener(hub_, c);
  IO_ListenerHub_AddListener(hub_, Thing());  // no room
  EXPECT_EQ((std::vector<u32>{Slot(0), Slot(1), Slot(2)}),
            (std::vector<u32>{plat::PtrToWord(a), plat::PtrToWord(b), plat::PtrToWord(c)}));
  IO_ListenerHub_RemoveListener(hub_, b);
  EXPECT_EQ(Slot(1), 0u);
  IO_ListenerHub_AddListener(hub_, b);
  EXPECT_EQ(Slot(1), plat::PtrToWord(b));
  // Codes stay codes: the hero as a listener is stored as 1.
  OBJ_gpst_MainActor = Thing();
  IO_ListenerHub_RemoveListener(hub_, c);
  IO_ListenerHub_AddListener(hub_, plat::WordToPtr<OBJ_tdst_GameObject>(1));
  EXPECT_EQ(Slot(2), 1u);
  IO_ListenerHub_RemoveListener(hub_, OBJ_gpst_MainActor);
  EXPECT_EQ(Slot(2), 0u);
}

// The relay track passes every message of type 352 in the hub's box to each
// listener slot that is set, and no other message.
TEST_F(ListenerHub, TheRelayCopiesType352MessagesToEverySetSlot) {
  LoadHub({kRelay, 0, 0, 0, 0});
  OBJ_tdst_GameObject* a = Thing();
  OBJ_tdst_GameObject* c = Thing();
  IO_ListenerHub_AddListener(hub_, a);
  IO_ListenerHub_AddListener(hub_, Thing());
  IO_ListenerHub_AddListener(hub_, c);
  MOD_SetObjectWord(HubVars(), At(IOHUB_C_Listeners, 1), 0);
  OBJ_tdst_GameObject* sender = Thing();
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 2;
  m.i_Type = 352;
  m.i_Value = 4242;
  m.pst_Sender = sender;
  AI_EvalFunc_MSGSend_C(hub_, &m);
  Send(hub_, 2, 206, 1);
  calls_.Clear();
  Step();
  EXPECT_EQ(calls_.Named("IO_ListenerHub_SendToListeners"),
            Strings{"IO_ListenerHub_SendToListeners " + W(hub_) + " 2 352 4242"});
  for (OBJ_tdst_GameObject* l : {a, c}) {
    const std::vector<AI_tdst_Message> got = Box(l);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].i_Id, 2);
    EXPECT_EQ(got[0].i_Type, 352);
    EXPECT_EQ(got[0].i_Value, 4242);
    EXPECT_EQ(got[0].pst_Sender.get(), sender);
  }
  EXPECT_TRUE(Box(hub_).empty());
  EXPECT_TRUE(AI_EvalFunc_OBJTestTypeFlags_C(hub_, 0x4000));
}

// The copies go out slot by slot, 0, 1, 2. With every listener's box full
// each copy waits in the delayed list, which keeps the order of sending;
// the free slot is passed over.
TEST_F(ListenerHub, TheListenersAreToldInSlotOrder) {
  LoadHub();
  OBJ_tdst_GameObject* l[3] = {Thing(), Thing(), Thing()};
  // Filled in the order 2, 0, 1 so that adding order is not slot order.
  MOD_SetObjectWord(HubVars(), At(IOHUB_C_Listeners, 2), plat::PtrToWord(l[2]));
  MOD_SetObjectWord(HubVars(), At(IOHUB_C_Listeners, 0), plat::PtrToWord(l[0]));
  MOD_SetObjectWord(HubVars(), At(IOHUB_C_Listeners, 1), plat::PtrToWord(l[1]));
  for (OBJ_tdst_GameObject* o : l)
    for (i32 k = 0; k < 5; ++k) Send(o, 99, 0, k);
  Delayed();
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 2;
  m.i_Type = 352;
  m.i_Value = 77;
  IO_ListenerHub_SendToListeners(hub_, &m);
  EXPECT_EQ(Delayed(), (Strings{W(l[0]) + " 2 352 77 0 0", W(l[1]) + " 2 352 77 0 0", W(l[2]) + " 2 352 77 0 0"}));
  MOD_SetObjectWord(HubVars(), At(IOHUB_C_Listeners, 1), 0);
  IO_ListenerHub_SendToListeners(hub_, &m);
  EXPECT_EQ(Delayed(), (Strings{W(l[0]) + " 2 352 77 0 0", W(l[2]) + " 2 352 77 0 0"}));
}

// The hub's start clears the registry, switches the hub on and the relay
// in; its removal switches the hub off.
TEST_F(ListenerHub, InitSwitchesTheHubOnAndRemovalOff) {
  LoadHub({kInit, 0, 0, 0, 0});
  Register({1, 2});
  MOD_SetInt(StateVars(), IOHUB_C_GsHubEnabled, 0);
  Step();
  EXPECT_EQ(MOD_GetInt(StateVars(), IOHUB_C_GsHubEnabled), 1);
  EXPECT_TRUE(Registry().empty());
  EXPECT_EQ(MOD_GetObjectWord(HubVars(), At(IOHUB_C_Objects, 0)), 0u);
  EXPECT_EQ(Instance()->apst_Tracks[0].get(), Function(kRelay));
  EXPECT_TRUE(Errors().empty());  // the hub is the level's hub object
  Instance()->apst_Tracks[0] = Function(kOnRemove);
  Step();
  EXPECT_EQ(MOD_GetInt(StateVars(), IOHUB_C_GsHubEnabled), 0);
}

// Listeners of a known model answer with their own ready bits (sequencer
// 22's bit 27 of its word at 36, sequencer 24's bit 22 of its word at 24);
// one of them ready makes the answer 1, a listener of no known model is
// passed over.
TEST_F(ListenerHub, ListenersReadyAsksKnownModels) {
  LoadHub();
  OBJ_tdst_GameObject* one = ListenerOf(iotest::kListener1Instance);
  OBJ_tdst_GameObject* two = ListenerOf(iotest::kListener2Instance);
  IO_ListenerHub_AddListener(hub_, Thing());  // no known model
  IO_ListenerHub_AddListener(hub_, two);
  IO_ListenerHub_AddListener(hub_, one);
  struct Case {
    u32 said22, said24;
    i32 ready;
  } cases[] = {
      {0, 0, 0},
      {1u << 27, 0, 1},
      {0, 1u << 22, 1},
      {~(1u << 27), ~(1u << 22), 0},  // every other bit set
      {1u << 27, 1u << 22, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.said22 << " " << c.said24);
    MOD_SetInt(VarsOf(one), DLGSEQ22_C_Said, static_cast<i32>(c.said22));
    MOD_SetInt(VarsOf(two), DLGSEQ24_C_Said, static_cast<i32>(c.said24));
    calls_.Clear();
    i32 ready = -1;
    IO_ListenerHub_ListenersReady(hub_, &ready);
    EXPECT_EQ(ready, c.ready);
    for (const std::string& call : calls_.calls) EXPECT_EQ(call.rfind("Listener", 0), std::string::npos) << call;
  }
}

// The two dialogue sequencers among the listener models answer through
// their own ready bits (bit 21 of sequencer 21's word at 48, bit 2 of
// sequencer 35's word at 16), in slot order, with no pending query asked.
class ListenerHubSequencers : public ListenerHub {
 protected:
  static constexpr u32 kVars21 = 0x6E000720u, kInstance21 = 0x6E000721u;
  static constexpr u32 kVars35 = 0x6E000722u, kInstance35 = 0x6E000723u;
  static constexpr u32 kVars61 = 0x6E000724u, kInstance61 = 0x6E000725u;
  static constexpr u32 kVars51 = 0x6E000726u, kInstance51 = 0x6E000727u;
  void SetUp() override {
    ListenerHub::SetUp();
    auto base = extraWriter_;
    extraWriter_ = [base](bigtool::BigFileBuilder& b) {
      base(b);
      std::string error;
      auto add = [&](const MOD_tdst_Model& layout, u32 vars, u32 model, u32 instance) {
        aitool::Vars v;
        EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(layout), &v, &error)) << error;
        b.AddFile(vars, aitool::VarsFile(v));
        b.AddFile(model, aitool::ModelFile({{vars, ".ova"}}));
        b.AddFile(instance, aitool::InstanceFile(model, 0));
      };
      add(DLGSEQ21_gst_Model, kVars21, DLGSEQ21_C_ModelKey, kInstance21);
      add(DLGSEQ35_gst_Model, kVars35, DLGSEQ35_C_ModelKey, kInstance35);
      add(DLGSEQ61_gst_Model, kVars61, DLGSEQ61_C_ModelKey, kInstance61);
      add(DLGSEQ51_gst_Model, kVars51, DLGSEQ51_C_ModelKey, kInstance51);
    };
  }
};

TEST_F(ListenerHubSequencers, TheDialogueSequencersAnswerWithTheirReadyBits) {
  LoadHub();
  OBJ_tdst_GameObject* s21 = ListenerOf(kInstance21);
  OBJ_tdst_GameObject* s35 = ListenerOf(kInstance35);
  IO_ListenerHub_AddListener(hub_, s35);
  IO_ListenerHub_AddListener(hub_, s21);
  struct Case {
    u32 said21, said35;
    i32 ready;
  } cases[] = {
      {0, 0, 0},
      {1u << 21, 0, 1},
      {0, 1u << 2, 1},
      {~(1u << 21), ~(1u << 2), 0},  // every other bit set
      {1u << 21, 1u << 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said21);
    MOD_SetInt(VarsOf(s21), DLGSEQ21_C_Said, static_cast<i32>(c.said21));
    MOD_SetInt(VarsOf(s35), DLGSEQ35_C_Said, static_cast<i32>(c.said35));
    calls_.Clear();
    i32 ready = -1;
    IO_ListenerHub_ListenersReady(hub_, &ready);
    EXPECT_EQ(ready, c.ready);
    for (const std::string& call : calls_.calls) EXPECT_EQ(call.rfind("Listener", 0), std::string::npos) << call;
  }
}

// Sequencer 61 answers by bit 1 of its word at 24.
TEST_F(ListenerHubSequencers, SequencerSixtyOneAnswersWithItsReadyBit) {
  LoadHub();
  OBJ_tdst_GameObject* s61 = ListenerOf(kInstance61);
  IO_ListenerHub_AddListener(hub_, s61);
  for (u32 said : {0u, 1u << 1, ~(1u << 1)}) {
    SCOPED_TRACE(said);
    MOD_SetInt(VarsOf(s61), DLGSEQ61_C_Said, static_cast<i32>(said));
    calls_.Clear();
    i32 ready = -1;
    IO_ListenerHub_ListenersReady(hub_, &ready);
    EXPECT_EQ(ready, said == (1u << 1) ? 1 : 0);
    for (const std::string& call : calls_.calls) EXPECT_EQ(call.rfind("Listener", 0), std::string::npos) << call;
  }
}

// Sequencer 51 answers by bit 12 or 13 of its word at 20, behind a listener
// of another model that is not ready.
TEST_F(ListenerHubSequencers, SequencerFiftyOneAnswersWithItsResumeBits) {
  LoadHub();
  OBJ_tdst_GameObject* s61 = ListenerOf(kInstance61);
  OBJ_tdst_GameObject* s51 = ListenerOf(kInstance51);
  IO_ListenerHub_AddListener(hub_, s61);
  IO_ListenerHub_AddListener(hub_, s51);
  struct Case {
    u32 said;
    i32 ready;
  } cases[] = {{0, 0}, {1u << 12, 1}, {1u << 13, 1}, {(1u << 12) | (1u << 13), 1}, {~0x3000u, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    MOD_SetInt(VarsOf(s51), DLGSEQ51_C_Said, static_cast<i32>(c.said));
    calls_.Clear();
    i32 ready = -1;
    IO_ListenerHub_ListenersReady(hub_, &ready);
    EXPECT_EQ(ready, c.ready);
    for (const std::string& call : calls_.calls) EXPECT_EQ(call.rfind("Listener", 0), std::string::npos) << call;
  }
}

// ---------------------------------------------------------------------------
// Searches

TEST_F(ListenerHub, NearestObjectConsidersOnlyTheFirstThirtyCandidates) {
  LoadHub();
  std::vector<OBJ_tdst_GameObject*> o;
  // 35 matching objects, each nearer than the one before; one of another
  // type nearest of all.
  for (i32 i = 0; i < 35; ++i) {
    o.push_back(Thing({40.0f - static_cast<float>(i), 0.0f, 0.0f}));
    IO_ListenerHub_RegisterObject(hub_, 12, o.back());
  }
  OBJ_tdst_GameObject* other = Thing({0.5f, 0.0f, 0.0f});
  IO_ListenerHub_RegisterObject(hub_, 10, other);
  OBJ_tdst_GameObject* out = nullptr;
  IO_ListenerHub_FindNearestObject(hub_, &out, 0x40, 12, &MATH_gst_ZeroVector, &MATH_gst_ZeroVector, 0, 0, 0, 0);
  EXPECT_EQ(out, o[29]);
  IO_ListenerHub_FindNearestObject(hub_, &out, 0, 11, &MATH_gst_ZeroVector, &MATH_gst_ZeroVector, 0, 0, 0, 0);
  EXPECT_EQ(out, nullptr);
}

TEST_F(ListenerHub, NearestObjectFiltersByHeightDistanceAndCone) {
  LoadHub();
  // Reference at (0, 0, 1) looking along +x.
  const MATH_tdst_Vector from{0.0f, 0.0f, 1.0f}, along{1.0f, 0.0f, 0.0f};
  struct Case {
    const char* what;
    MATH_tdst_Vector at;
    i32 filter;
    bool kept;
  } cases[] = {
      {"height: below the band", {1, 0, 0.49f}, 2, false},
      {"height: on the low edge", {1, 0, 0.5f}, 2, true},
      {"height: on the high edge", {1, 0, 2.0f}, 2, true},
      {"height: above the band", {1, 0, 2.01f}, 2, false},
      {"distance: inside", {2.9f, 0, 1}, 4, true},
      {"distance: beyond", {3.1f, 0, 1}, 4, false},
      {"cone: ahead", {2, 1, 1}, 8, true},
      {"cone: too wide", {1, 2, 1}, 8, false},
      {"cone: behind", {-2, 0, 1}, 8, false},
      {"no filter keeps it", {-50, 0, 90}, 0, true},
      {"all three", {2, 0.5f, 1.2f}, 0x2E, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MOD_SetInt(HubVars(), IOHUB_C_ObjectCount, 0);
    OBJ_tdst_GameObject* o = Thing(c.at);
    IO_ListenerHub_RegisterObject(hub_, 12, o);
    OBJ_tdst_GameObject* out = hub_;
    // min cosine 0.8: about 37 degrees either side.
    IO_ListenerHub_FindNearestObject(hub_, &out, c.filter, 12, &from, &along, 3.0f, 0.8f, 0.5f, 2.0f);
    EXPECT_EQ(out, c.kept ? o : nullptr);
  }
  // Bad settings are reported and the tests still run: an object at the
  // (null) reference position passes them all.
  MOD_SetInt(HubVars(), IOHUB_C_ObjectCount, 0);
  OBJ_tdst_GameObject* here = Thing();
  IO_ListenerHub_RegisterObject(hub_, 12, here);
  calls_.Clear();
  OBJ_tdst_GameObject* out = nullptr;
  IO_ListenerHub_FindNearestObject(hub_, &out, 0x0E, 12, &MATH_gst_ZeroVector, &MATH_gst_ZeroVector, 0.0f, -2.0f,
                                   0.0f, 0.0f);
  EXPECT_EQ(out, here);
  EXPECT_EQ(Errors(), (Strings{Error("Invalid Z Axis Min / Max. The Min is smaller than the Max"),
                               Error("No Max Length to use"), Error("Invalid Sight"), Error("Invalid Position")}));
}

// Breakables (type 10) near the segment break when R x R x 1.2 exceeds the
// squared distance; a broken object that unregisters itself moves the last
// entry into its index, which is looked at again.
TEST_F(ListenerHub, BreakingAlongASegment) {
  LoadHub();
  const MATH_tdst_Vector start{0, 0, 0}, end{0, 2, 0};
  // Unit bounding boxes: radius 0.5, so R x R x 1.2 = 0.3.
  auto breakable = [&](float x, i32 type) {
    OBJ_tdst_GameObject* o = Thing({x, 1.0f, 0.0f});
    o->pst_BV->st_Min = MATH_tdst_Vector{-0.5f, -0.5f, -0.5f};
    o->pst_BV->st_Max = MATH_tdst_Vector{0.5f, 0.5f, 0.5f};
    IO_ListenerHub_RegisterObject(hub_, type, o);
    return o;
  };
  OBJ_tdst_GameObject* near1 = breakable(0.5f, 10);   // d2 0.25
  OBJ_tdst_GameObject* edge = breakable(0.548f, 10);  // d2 0.3003
  OBJ_tdst_GameObject* box = breakable(0.1f, 1);      // not breakable
  OBJ_tdst_GameObject* near2 = breakable(-0.2f, 10);  // d2 0.04, last: moves into near1's index
  calls_.onCall = [&](const std::string& call) {
    if (call.rfind("IO_Breakable_fn_Break ", 0) != 0) return;
    OBJ_tdst_GameObject* broken = plat::WordToPtr<OBJ_tdst_GameObject>(
        static_cast<u32>(std::stoul(call.substr(sizeof("IO_Breakable_fn_Break ") - 1))));
    IO_ListenerHub_UnregisterObject(hub_, 10, broken);
  };
  calls_.Clear();
  IO_ListenerHub_BreakObjectsNearSegment(hub_, &start, &end);
  calls_.onCall = nullptr;
  EXPECT_EQ(calls_.Named("IO_Breakable_fn_Break"),
            (Strings{"IO_Breakable_fn_Break " + W(near1), "IO_Breakable_fn_Break " + W(near2)}));
  EXPECT_EQ(Registry(), (std::vector<std::pair<u32, i32>>{{plat::PtrToWord(box), 1}, {plat::PtrToWord(edge), 10}}));
}

// A break that takes an earlier object out of the registry leaves the broken
// object where it was: it is not broken twice.
TEST_F(ListenerHub, ABreakThatUnregistersAnEarlierObjectMovesOn) {
  LoadHub();
  const MATH_tdst_Vector start{0, 0, 0}, end{0, 2, 0};
  OBJ_tdst_GameObject* piece = Thing({5.0f, 1.0f, 0.0f});
  IO_ListenerHub_RegisterObject(hub_, 1, piece);
  OBJ_tdst_GameObject* wall = Thing({0.0f, 1.0f, 0.0f});
  wall->pst_BV->st_Min = MATH_tdst_Vector{-0.5f, -0.5f, -0.5f};
  wall->pst_BV->st_Max = MATH_tdst_Vector{0.5f, 0.5f, 0.5f};
  IO_ListenerHub_RegisterObject(hub_, 10, wall);
  IO_ListenerHub_RegisterObject(hub_, 1, Thing());
  calls_.onCall = [&](const std::string& call) {
    if (call.rfind("IO_Breakable_fn_Break ", 0) == 0) IO_ListenerHub_UnregisterObject(hub_, 1, piece);
  };
  calls_.Clear();
  IO_ListenerHub_BreakObjectsNearSegment(hub_, &start, &end);
  calls_.onCall = nullptr;
  EXPECT_EQ(calls_.Named("IO_Breakable_fn_Break"), Strings{"IO_Breakable_fn_Break " + W(wall)});
}

// ---------------------------------------------------------------------------
// Front contact

class Contact : public ListenerHub {
 protected:
  void SetUp() override {
    ListenerHub::SetUp();
    LoadHub();
    // The actor at the origin, its sight along -y: the box reaches to y = -1.
    actor_ = Thing();
    actor_->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
  }
  MATH_tdst_Vector Point() {
    MATH_tdst_Vector v;
    IO_ListenerHub_GetContactPoint(hub_, &v);
    return v;
  }
  MATH_tdst_Vector Normal() {
    MATH_tdst_Vector v;
    IO_ListenerHub_GetContactNormal(hub_, &v);
    return v;
  }
  float Length() {
    float f = -1.0f;
    IO_ListenerHub_GetContactLength(hub_, &f);
    return f;
  }
  OBJ_tdst_GameObject* Detect(float offset) {
    OBJ_tdst_GameObject* out = hub_;
    IO_ListenerHub_DetectContact(hub_, &out, actor_, offset);
    return out;
  }
  void ExpectNear(const MATH_tdst_Vector& got, const MATH_tdst_Vector& want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
  }
  OBJ_tdst_GameObject* actor_ = nullptr;
};

TEST_F(Contact, AnEdgeGivesItsMidpointOffsetItsLengthAndTheReversedDirection) {
  // A sloping edge 0.5 ahead, facing the actor (direction +y, out of the
  // wall), a little tilted up so that the offset moves z too.
  const MATH_tdst_Vector n{0.0f, 0.8f, 0.6f};
  OBJ_tdst_GameObject* wall = modtest::SegmentObject(World(), {{{-0.2f, -0.5f, 1.0f}, {0.2f, -0.5f, 1.1f}, n, 0x100}});
  EXPECT_EQ(Detect(0.25f), wall);
  EXPECT_NEAR(Length(), std::sqrt(0.16f + 0.01f), 1e-5f);
  // M = (0, -0.5, 1.05); z from the actor (0) plus offset x N.z.
  ExpectNear(Point(), {0.0f, -0.5f + 0.25f * 0.8f, 0.25f * 0.6f});
  ExpectNear(Normal(), {0.0f, -0.8f, -0.6f});
}

TEST_F(Contact, EdgesThatAreNotInFrontGiveNoContact) {
  struct Case {
    const char* what;
    MATH_tdst_Vector direction;
    u32 flags;
  } cases[] = {
      {"facing away", {0, -1, 0}, 0x100},
      {"sideways", {1, 0, 0}, 0x100},
      {"no contact flag", {0, 1, 0}, 0x200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OBJ_tdst_GameObject* o =
        modtest::SegmentObject(World(), {{{-0.2f, -0.5f, 1.0f}, {0.2f, -0.5f, 1.0f}, c.direction, c.flags}});
    MOD_SetFloat(HubVars(), IOHUB_C_ContactLength, 3.0f);
    EXPECT_EQ(Detect(0.25f), nullptr);
    EXPECT_EQ(Length(), 0.0f);
    ExpectNear(Point(), {0, 0, 0});
    ExpectNear(Normal(), {0, 0, 0});
    TAB_KeyTable_Remove(&World()->st_CobObjects, plat::PtrToWord(o));
  }
}

// Two edges whose nearest points lie within 0.1 of the same distance: the
// one whose midpoint is nearer wins, even after a slightly nearer one.
TEST_F(Contact, TiedEdgesAreDecidedByTheirMidpoints) {
  const MATH_tdst_Vector n{0.0f, 1.0f, 0.0f};
  // First: nearest point 0.5 ahead, midpoint off to the side.
  OBJ_tdst_GameObject* first = modtest::SegmentObject(World(), {{{-0.1f, -0.5f, 1.0f}, {0.9f, -0.5f, 1.0f}, n, 0x100}});
  // Second: nearest point 0.55 ahead (a tie), midpoint straight ahead.
  OBJ_tdst_GameObject* second =
      modtest::SegmentObject(World(), {{{-0.2f, -0.55f, 1.0f}, {0.2f, -0.55f, 1.0f}, n, 0x100}});
  EXPECT_EQ(Detect(0.0f), second);
  EXPECT_NEAR(Length(), 0.4f, 1e-5f);
  (void)first;
}

// A lever segment (flag 0x80): the hold point 1.2 along it from its first
// end, the normal turned towards the actor, the length kept.
TEST_F(Contact, ALeverGivesItsHoldPointAndKeepsTheLength) {
  OBJ_tdst_GameObject* lever = modtest::SegmentObject(
      World(), {{{-0.5f, -0.6f, 1.0f}, {1.5f, -0.6f, 1.0f}, {0.0f, -1.0f, 0.0f}, 0x80}});
  lever->pst_Behaviour->pst_AIInstance = OwnInstance(iotest::kLeverInstance);
  MOD_SetFloat(HubVars(), IOHUB_C_ContactLength, 2.5f);
  calls_.Clear();
  EXPECT_EQ(Detect(0.3f), lever);
  ExpectNear(Point(), {0.7f, -0.6f, 1.0f});
  ExpectNear(Normal(), {0.0f, 1.0f, 0.0f});
  EXPECT_EQ(Length(), 2.5f);
  EXPECT_EQ(Errors(), Strings{});
  // An object that runs no lever model is held at 1.0, with a report.
  lever->pst_Behaviour->pst_AIInstance = nullptr;
  EXPECT_EQ(Detect(0.3f), lever);
  ExpectNear(Point(), {0.5f, -0.6f, 1.0f});
  EXPECT_EQ(Errors(), Strings{"AIC_ReportError Invalid lever type " + W(lever)});
}

TEST_F(Contact, ALeverWhoseHoldPointIsAboveTheActorGivesNoContact) {
  // A lever reaching from behind the actor: its hold point, 1.2 along it,
  // is straight above the actor.
  OBJ_tdst_GameObject* lever =
      modtest::SegmentObject(World(), {{{0.0f, 1.2f, 1.0f}, {0.0f, -0.8f, 1.0f}, {1.0f, 0.0f, 0.0f}, 0x80}});
  lever->pst_Behaviour->pst_AIInstance = OwnInstance(iotest::kLeverInstance);
  MOD_SetFloat(HubVars(), IOHUB_C_ContactLength, 2.5f);
  EXPECT_EQ(Detect(0.3f), nullptr);
  EXPECT_EQ(Length(), 0.0f);
}

TEST_F(Contact, NoActorIsReportedAndGivesNoContact) {
  modtest::SegmentObject(World(), {{{-0.2f, -0.5f, 1.0f}, {0.2f, -0.5f, 1.0f}, {0, 1, 0}, 0x100}});
  calls_.Clear();
  OBJ_tdst_GameObject* out = hub_;
  IO_ListenerHub_DetectContact(hub_, &out, nullptr, 0.3f);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(Errors(), Strings{Error("AI Error: Invalid Actor")});
}

}  // namespace

}  // namespace io_listener_hub_test
