// Running AI functions: the node interpreter, the evaluation stack, the
// instance run and the AI pass, reflexes and re-initialisation.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_handlers.h"
#include "ai/interp/ai_stack.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_mov.h"
#include "ai/library/ai_text.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai_call_fixture.h"
#include "ai_fixture.h"
#include "base/memory/allocator.h"
#include "support/damage.h"
#include "base/clock/engine_clock.h"
#include "engine/eng/eng.h"
#include "engine/eve/eve.h"
#include "engine/obj/obj.h"
#include "engine/text/text.h"
#include "engine/world/world.h"

namespace ai_run_test {

namespace {

using aitest::Bytes;
using aitool::Function;
using aitool::Var;
using aitool::Vars;

constexpr u32 kInstance = 0x6F000001u;  // + i: one instance file per instance
constexpr u32 kModel = 0x6F000010u;
constexpr u32 kVars = 0x6F000011u;
constexpr u32 kTrack = 0x6F000100u;   // + track
constexpr u32 kReflex = 0x6F000200u;  // + event
constexpr u32 kBank = 0x6F000300u;
constexpr u32 kTtt = 0x6F000400u;
constexpr u32 kBase = OBJ_C_IdentityFlag_BaseObject;
constexpr u32 kExt = kBase | OBJ_C_IdentityFlag_ExtendedObject;
constexpr u32 kActiveInWorld = 0x40000u;

// Handlers of a test function table: they note what ran.
std::vector<OBJ_tdst_GameObject*> g_ran;
std::vector<i32> g_values;
i32 g_count = 0;

AI_tdst_Node* Note(AI_tdst_Node* node) {
  g_ran.push_back(AI_gpst_CurrentGameObject);
  return node + 1;
}
AI_tdst_Node* NoteInt(AI_tdst_Node* node) {
  g_values.push_back(AI_TakeInt());
  return node + 1;
}
AI_tdst_Node* AgainOnce(AI_tdst_Node* node) {
  g_ran.push_back(AI_gpst_CurrentGameObject);
  return g_count++ == 0 ? AI_Control(AI_C_RunAgain) : node + 1;
}
AI_tdst_Node* ControlFromStack(AI_tdst_Node*) { return AI_Control(static_cast<u32>(AI_TakeInt())); }
OBJ_tdst_GameObject* g_other = nullptr;
AI_tdst_Node* NoteBase(AI_tdst_Node* node) {
  g_values.push_back(static_cast<i32>(AI_gul_SizeLocalStack));
  return node + 1;
}
AI_tdst_Node* PushOther(AI_tdst_Node* node) {
  const u32 w = plat::PtrToWord(g_other);
  AI_PushValue(&w, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_GameObject]));
  return node + 1;
}
// Runs the reflex of event 9 of the other object, as a library function
// that wakes an object does in the middle of the caller's code.
AI_tdst_Node* ReflexOfOther(AI_tdst_Node* node) {
  AI_RunReflex(g_other, 9);
  return node + 1;
}
// Notes how many objects the closing world still holds while the current
// object's reflex runs.
WOR_tdst_World* g_world = nullptr;
AI_tdst_Node* NoteWorldObjects(AI_tdst_Node* node) {
  g_ran.push_back(AI_gpst_CurrentGameObject);
  i32 live = 0;
  TAB_tdst_Table* all = &g_world->st_AllObjects;
  for (TAB_tdst_KeyElem* e = TAB_pst_KeyBase(all); e < TAB_pst_KeyNext(all); ++e)
    if (!TAB_IsEmptyEntry(e->ul_Key) && (e->ul_Key & 1) == 0) ++live;
  g_values.push_back(live);
  return node + 1;
}
AI_tdst_Node* NoteApplied(AI_tdst_Node* node) {
  g_ran.push_back(AI_gpst_ApplyGameObject);
  AI_ResetApplied();
  return node + 1;
}

const AI_tdst_TableRow kTestFunctions[] = {
    {4096, 0, Note, nullptr},          {4097, 0, NoteInt, nullptr},     {4098, 0, AgainOnce, nullptr},
    {4099, 0, ControlFromStack, nullptr}, {4100, 0, NoteApplied, nullptr},
    {4101, 0, NoteBase, nullptr},      {4102, 0, PushOther, nullptr},
    {4103, 0, ReflexOfOther, nullptr},
    {4104, 0, NoteWorldObjects, nullptr},
    {6020, 0, AI_EvalFunc_AIExecute, nullptr},
    {6021, 0, AI_EvalFunc_AITrackChange, nullptr},
    {6024, 0, AI_EvalFunc_AITrackCurEnd, nullptr},
    {6025, 0, AI_EvalFunc_AITrackCurChangeNow, nullptr},
    {7100, 0, AI_EvalFunc_TIMEWait, nullptr},
    {10501, 0, AI_EvalFunc_MOVArrayCopy, nullptr},
    {13601, 0, AI_EvalFunc_TEXTStringLength, nullptr},
};

class AiRun : public aitest::AiTest {
 protected:
  void SetUp() override {
    aitest::AiTest::SetUp();
    AI_SetTable(3, kTestFunctions, static_cast<i32>(std::size(kTestFunctions)));
    AI_BuildIdMaps();
    AI_ResetContext();
    g_ran.clear();
    g_values.clear();
    g_count = 0;
    ENG_gf_FrameTime = 0.02f;
  }
  void TearDown() override {
    for (auto* o : objects_) OBJ_GameObject_Remove(o, 0);
    objects_.clear();
    if (world_) {
      WOR_FreeWorld(world_);
      world_ = nullptr;
    }
    AI_gpst_UniverseInstance = nullptr;
    AI_SetTable(3, nullptr, 0);
    AI_BuildIdMaps();
    AI_ResetContext();
    OBJ_gpst_MainActor = nullptr;
    aitest::AiTest::TearDown();
  }

  // A model whose tracks run the given node texts ("" = no function), with
  // reflex functions by event, and n instances of it.
  std::vector<AI_tdst_Instance*> Script(const std::vector<std::string>& tracks, Vars vars = {},
                                        const std::vector<std::string>& reflexes = {}, int n = 1,
                                        const std::vector<aitool::DynFunction>& dynamic = {}) {
    bigtool::BigFileBuilder b;
    std::vector<aitool::ModelEntry> entries = {{kVars, ".ova"}};
    if (!dynamic.empty()) {
      b.AddFile(kTtt, aitest::Str(aitool::TranslationText(dynamic)));
      entries.push_back({kTtt, ".ttt"});
    }
    for (size_t t = 0; t < tracks.size(); ++t) {
      if (tracks[t].empty()) continue;
      Function f;
      std::string error;
      EXPECT_TRUE(aitool::Assemble(tracks[t], &f, &error)) << error;
      b.AddFile(kTrack + static_cast<u32>(t), aitool::FunctionFile(f));
      entries.push_back({kTrack + static_cast<u32>(t), ".ofc"});
      vars.tracks[t] = kTrack + static_cast<u32>(t);
    }
    for (size_t e = 0; e < reflexes.size(); ++e) {
      vars.reflexes.push_back(reflexes[e].empty() ? 0 : kReflex + static_cast<u32>(e));
      if (reflexes[e].empty()) continue;
      Function f;
      std::string error;
      EXPECT_TRUE(aitool::Assemble(reflexes[e], &f, &error)) << error;
      b.AddFile(kReflex + static_cast<u32>(e), aitool::FunctionFile(f));
      entries.push_back({kReflex + static_cast<u32>(e), ".ofc"});
    }
    b.AddFile(kVars, aitool::VarsFile(vars));
    b.AddFile(kModel, aitool::ModelFile(entries));
    for (int i = 0; i < n; ++i) b.AddFile(kInstance + static_cast<u32>(i), aitool::InstanceFile(kModel, 0));
    b.AddFile(kBank, aitest::Str("bank"));
    if (opened_) BIG_Close();
    LOA_InitTables();
    Open(b);
    std::vector<AI_tdst_Instance*> out;
    for (int i = 0; i < n; ++i) out.push_back(AI_LoadUniverseInstance(kInstance + static_cast<u32>(i)));
    return out;
  }

  OBJ_tdst_GameObject* Object(AI_tdst_Instance* instance, u32 identity = 0) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(kExt | OBJ_C_IdentityFlag_AI | identity);
    o->pst_Behaviour->pst_AIInstance = instance;
    o->ul_StatusFlags |= kActiveInWorld;
    objects_.push_back(o);
    return o;
  }

  // Runs the instance of an object as the AI pass would.
  static i32 Run(OBJ_tdst_GameObject* o) {
    AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = o;
    return AI_RunInstance(o->pst_Behaviour->pst_AIInstance.get());
  }

  // Adds an object to the test world, which frees it.
  void AddToWorld(OBJ_tdst_GameObject* o) {
    WOR_AddObject(World(), o, 0);
    o->ul_StatusFlags |= kActiveInWorld;
    objects_.erase(std::find(objects_.begin(), objects_.end(), o));
  }

  WOR_tdst_World* World() {
    if (!world_) {
      world_ = WOR_World_New();
      WOR_World_Init(world_, 8, true);
    }
    return world_;
  }

  std::vector<OBJ_tdst_GameObject*> objects_;
  WOR_tdst_World* world_ = nullptr;
};

// ---------------------------------------------------------------------------
// AI_ExecuteFunction

TEST_F(AiRun, ExecutionOfAFunction) {
  auto inst = Script({"end", "const int 7\nbody 3\nconst int 99\nfunc 4097\nbody-end\nfunc 4097\nend",
                      "const int 5\nfunc 4099\nconst int 1\nfunc 4097\nend"});
  ASSERT_NE(inst[0], nullptr);
  AI_tdst_Function* end = inst[0]->apst_Tracks[0].get();
  i32 slot = inst[0]->al_NodeSlots[0];
  // A first node of category 31 is returned as it is.
  EXPECT_EQ(AI_ExecuteFunction(end, &slot, 0, 0), plat::PtrToWord(end->pst_Nodes.get()));
  // A dynamic body in the middle is passed over.
  AI_tdst_Function* body = inst[0]->apst_Tracks[1].get();
  slot = inst[0]->al_NodeSlots[1];
  AI_ExecuteFunction(body, &slot, 0, 0);
  EXPECT_EQ(g_values, std::vector<i32>{7});
  // A handler's control value ends the function with it, the local base taken off again.
  AI_tdst_Function* five = inst[0]->apst_Tracks[2].get();
  slot = inst[0]->al_NodeSlots[2];
  EXPECT_EQ(AI_ExecuteFunction(five, &slot, 64, 0), 5u);
  EXPECT_EQ(AI_gul_SizeLocalStack, 0u);
  EXPECT_EQ(g_values.size(), 1u);
  // A slot holding a control value (0 to 6) runs nothing and gives it back.
  for (u32 control = 0; control < 7; ++control) {
    slot = static_cast<i32>(control);
    EXPECT_EQ(AI_ExecuteFunction(five, &slot, 0, 0), control);
    EXPECT_EQ(slot, static_cast<i32>(control));
  }
  EXPECT_EQ(g_values.size(), 1u);
}

TEST_F(AiRun, CategoriesThatNeverRunStop) {
  auto inst = Script({"args-end\nend"});
  i32 slot = inst[0]->al_NodeSlots[0];
  EXPECT_EQ(test::RunCatchingStops([&] { AI_ExecuteFunction(inst[0]->apst_Tracks[0].get(), &slot, 0, 0); }),
            "DEBUG (Not suppose to be called)");
}

TEST_F(AiRun, BadNodesKeepTheirFunctionFromRunning) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"unknown category", "node 9 0 0\nfunc 4096\nend"},
      {"unknown function", "func 5000\nfunc 4096\nend"},
      {"unknown type", "const 36 1\nfunc 4096\nend"},
      {"string outside the strings", "node 1 38 40\nfunc 4096\nend"},
      {"variable outside the variables", "var int 8\nfunc 4096\nend"},
      {"local outside the local stack", "local int 40000\nfunc 4096\nend"},
      {"no end", "func 4096\nconst int 1"},
      {"body without end", "body 1\nfunc 4096\nend"},
      // The relocation mark belongs to the loader: a file's first node that
      // carries it is checked all the same.
      {"relocation mark in the file", "node 9 0 0 4\nfunc 4096\nend"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Vars v;
    v.vars.push_back(Var{"a", 33, 1, {}, {1}});
    auto inst = Script({c.text, "func 4096\nend"}, v);
    AI_tdst_Function* f = inst[0]->apst_Tracks[0].get();
    EXPECT_TRUE(f->uw_Flags & AI_C_FunctionFlag_Refused);
    g_ran.clear();
    OBJ_tdst_GameObject* o = Object(inst[0]);
    EXPECT_EQ(Run(o), 1);
    EXPECT_EQ(g_ran.size(), 1u);  // only the good track ran
    EXPECT_NE(Log().find("[Error] AI_RelocateNodes()"), std::string::npos);
  }
}

// Nodes right at the edges of their ranges are kept; one step past, refused.
TEST_F(AiRun, NodesAtTheEdgesOfTheirRangesAreKept) {
  const std::string top = std::to_string(AI_C_LocalStackSize);
  struct Case {
    std::string text;
    bool refused;
  } cases[] = {
      {"node 25 0 0\nfunc 4096\nend", false},
      {"node 25 0 " + top + "\nfunc 4096\nend", false},
      {"node 25 0 -1\nfunc 4096\nend", true},
      {"node 25 0 " + std::to_string(AI_C_LocalStackSize + 1) + "\nfunc 4096\nend", true},
      {"local int 0\nfunc 4096\nend", false},
      {"local int " + std::to_string(AI_C_LocalStackSize - 4) + "\nfunc 4096\nend", false},
      {"local int " + std::to_string(AI_C_LocalStackSize - 3) + "\nfunc 4096\nend", true},
      // An array's dimension words and first element lie inside the stack.
      {"array1 int " + std::to_string(AI_C_LocalStackSize - 8) + "\nfunc 4096\nend", false},
      {"array1 int " + std::to_string(AI_C_LocalStackSize - 7) + "\nfunc 4096\nend", true},
      {"array2 int " + std::to_string(AI_C_LocalStackSize - 12) + "\nfunc 4096\nend", false},
      {"array2 int " + std::to_string(AI_C_LocalStackSize - 11) + "\nfunc 4096\nend", true},
      {"array3 int " + std::to_string(AI_C_LocalStackSize - 16) + "\nfunc 4096\nend", false},
      {"array3 int " + std::to_string(AI_C_LocalStackSize - 15) + "\nfunc 4096\nend", true},
      {"array3 int -1\nfunc 4096\nend", true},
      // The same for the model's variables (64 bytes of them).
      {"var int 60\nfunc 4096\nend", false},
      {"var int 61\nfunc 4096\nend", true},
      {"ivar1 int 56\nfunc 4096\nend", false},
      {"ivar1 int 57\nfunc 4096\nend", true},
      {"ivar2 int 52\nfunc 4096\nend", false},
      {"ivar2 int 53\nfunc 4096\nend", true},
      {"ivar3 int 48\nfunc 4096\nend", false},
      {"ivar3 int 49\nfunc 4096\nend", true},
      {"ivar1 int -1\nfunc 4096\nend", true},
      // The value of a field or function node names no place: any is kept.
      {"node 4 512 -1\nfunc 4096\nend", false},
      {"node 3 4096 -1\nfunc 4096\nend", false},
  };
  Vars v;
  v.vars.push_back(Var{"words", 33, 16});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto inst = Script({c.text, "func 4096\nend"}, v);
    AI_tdst_Function* f = inst[0]->apst_Tracks[0].get();
    EXPECT_EQ((f->uw_Flags & AI_C_FunctionFlag_Refused) != 0, c.refused);
  }
}

// ---------------------------------------------------------------------------
// The stack and the frame

TEST_F(AiRun, IntegersAndFloatsAsArguments) {
  struct Case {
    float in;
    i32 out;
  } cases[] = {{2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2}, {1.49f, 1}};
  for (const auto& c : cases) {
    AI_PushFloat(c.in);
    EXPECT_EQ(AI_TakeInt(), c.out) << c.in;
  }
  AI_PushInt(3);
  EXPECT_EQ(AI_TakeFloat(), 3.0f);
  EXPECT_EQ(AI_gi_StackLevel, 0);
  EXPECT_EQ(AI_gi_StackOffset, 0);
}

TEST_F(AiRun, GameObjectCodesCopyAsTheActorsOfTheMoment) {
  OBJ_tdst_GameObject* a = OBJ_GameObject_Create(kBase);
  OBJ_tdst_GameObject* b = OBJ_GameObject_Create(kBase);
  objects_.push_back(a);
  objects_.push_back(b);
  const u32 code = 1;
  u32 out = 0;
  OBJ_gpst_MainActor = a;
  AI_CopyGameObject(&code, &out);
  EXPECT_EQ(out, plat::PtrToWord(a));
  OBJ_gpst_MainActor = b;
  AI_CopyGameObject(&code, &out);
  EXPECT_EQ(out, plat::PtrToWord(b));
}

TEST_F(AiRun, TextReferencesOfALoadedBank) {
  Script({"end"});
  auto* bank = static_cast<TEXT_tdst_Bank*>(MEM_AllocZeroed(sizeof(TEXT_tdst_Bank)));
  auto* offsets = static_cast<u32*>(MEM_AllocZeroed(8));
  char* strings = static_cast<char*>(MEM_AllocZeroed(8));
  std::memcpy(strings, "ab\0cd\0", 6);
  offsets[1] = 3;
  bank->ul_NbEntries = 2;
  bank->pul_Offsets = offsets;
  bank->pc_Strings = strings;
  LOA_AddAddress(BIG_KeyToPos(kBank), bank);
  struct Case {
    u32 key;
    i32 index;
    const char* text;
    i32 count;
  } cases[] = {{kBank, 1, "cd", 1}, {kBank, 0, "ab", 2}, {kBank, 2, nullptr, 0}, {0xFFFFFFFFu, 0, "", 0},
               {kModel + 0x1000, 0, nullptr, 0}};
  for (const auto& c : cases) {
    AI_tdst_TextRef ref{c.key, c.index};
    const char* s = AI_TextRefGetString(&ref);
    if (c.text) {
      ASSERT_NE(s, nullptr);
      EXPECT_STREQ(s, c.text);
    } else {
      EXPECT_EQ(s, nullptr);
    }
    EXPECT_EQ(AI_TextRefCount(&ref), c.count);
  }
  AI_tdst_TextRef made;
  AI_TextRefMake(kBank, 1, &made);
  EXPECT_EQ(made.ul_Key, kBank);
  AI_TextRefMake(kModel + 0x1000, 1, &made);
  EXPECT_EQ(made.ul_Key, 0xFFFFFFFFu);
  // A text's string handed out as a string value reads while its text is
  // loaded, and no longer once it is gone.
  const AI_tdst_TextRef second{kBank, 1};
  const u32 word = AI_TextStringWord(&second);
  EXPECT_EQ(word, plat::PtrToWord(strings + 3));
  EXPECT_TRUE(AI_IsStringWord(word));
  LOA_DeleteAddress(bank);
  EXPECT_FALSE(AI_IsStringWord(word));
  MEM_Free(offsets);
  MEM_Free(strings);
  MEM_Free(bank);
}

TEST_F(AiRun, ArrayIndicesOutsideTheArrayReadZero) {
  Vars v;
  v.vars.push_back(Var{"arr", 33, (1u << 30) | 3, {3}, {10, 20, 30}});
  v.vars.push_back(Var{"grid", 33, (2u << 30) | 6, {2, 3}, {1, 2, 3, 4, 5, 6}});
  auto inst = Script({"const int 2\nivar1 int 0\nfunc 4097\n"
                      "const int 3\nivar1 int 0\nfunc 4097\n"
                      "const int -1\nivar1 int 0\nfunc 4097\n"
                      "const int 1\nconst int 2\nivar2 int 16\nfunc 4097\n"  // j = 1, i = 2: 1 + 2 + 1 x 3
                      "const int 2\nconst int 0\nivar2 int 16\nfunc 4097\nend"},
                     v);
  Run(Object(inst[0]));
  EXPECT_EQ(g_values, (std::vector<i32>{30, 0, 0, 6, 0}));
  EXPECT_NE(Log().find("outside the array"), std::string::npos);
}

// A local list takes a count, then that many values into the locals from
// its offset on, the top value first; a count past the stack takes what
// there is, with an error line.
TEST_F(AiRun, ALocalListFillsTheLocalsFromTheTop) {
  struct Case {
    const char* what;
    std::string pushes;
    std::vector<i32> values;
    bool line;
    u32 at = 8;  // the list's offset
  } cases[] = {
      {"three values", "const int 30\nconst int 20\nconst int 10\nconst int 3\n", {10, 20, 30}, false},
      {"two asked of three", "const int 30\nconst int 20\nconst int 10\nconst int 2\n", {10, 20, 0}, false},
      {"five asked of two", "const int 20\nconst int 10\nconst int 5\n", {10, 20, 0}, true},
      {"three values up to the end of the locals", "const int 30\nconst int 20\nconst int 10\nconst int 3\n",
       {10, 20, 30}, false, AI_C_LocalStackSize - 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string read;
    for (u32 i = 0; i < 3; ++i) read += "local int " + std::to_string(c.at + 4 * i) + "\nfunc 4097\n";
    auto inst = Script({c.pushes + "node 25 0 " + std::to_string(c.at) + "\n" + read + "end"});
    std::memset(AI_gac_LocalStack, 0, 32);
    std::memset(AI_gac_LocalStack + AI_C_LocalStackSize - 12, 0, 12);
    g_values.clear();
    const size_t before = Log().size();
    Run(Object(inst[0]));
    EXPECT_EQ(g_values, c.values);
    EXPECT_EQ(Log().find("AI_EvalCat_LocalList()", before) != std::string::npos, c.line) << Log().substr(before);
  }
}

TEST_F(AiRun, StackFaultsEndTheRunOnlyAndNameTheFunctionAndNode) {
  struct Case {
    const char* what;
    std::string text;
    const char* line;
    i32 ran = -1;  // notes a frame takes (both tracks), when the case says
  } cases[] = {
      {"underflow", "func 4097\nfunc 4096\nend", "evaluation stack empty in function 6f000100 at node 0"},
      {"overflow", "func 4096\nconst int 1\nnode 2 2300 -1\nend",
       "evaluation stack full in function 6f000100 at node 1"},
      // Keywords the run loop runs itself: the run stops at the node that
      // found the stack empty, so the note after it never runs.
      {"underflow of an assignment", "func 4096\nkw 2201\nfunc 4096\nend",
       "evaluation stack empty in function 6f000100 at node 1", 2},
      {"underflow of a comparison", "func 4096\nconst int 1\nkw 2212\nfunc 4096\nend",
       "evaluation stack empty in function 6f000100 at node 2", 2},
      {"underflow of a jump", "func 4096\nkw 2305 1\nfunc 4096\nend",
       "evaluation stack empty in function 6f000100 at node 1", 2},
      {"overflow of a variable", "func 4096\nvar int 0\nnode 2 2300 -1\nend",
       "evaluation stack full in function 6f000100 at node 1", 2},
      // Handlers after other nodes: the line names the handler's node.
      {"underflow of a keyword handler", "func 4096\nkw 2207\nfunc 4096\nend",
       "evaluation stack empty in function 6f000100 at node 1", 2},
      {"underflow of a library function", "func 4096\nfunc 4097\nfunc 4096\nend",
       "evaluation stack empty in function 6f000100 at node 1", 2},
  };
  Vars vars;
  vars.vars.push_back(Var{"a", AI_C_Type_Int, 1, {}, {0}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto inst = Script({c.text, "func 4096\nend"}, vars);
    OBJ_tdst_GameObject* o = Object(inst[0]);
    g_ran.clear();
    const size_t before = Log().size();
    Run(o);
    EXPECT_NE(Log().find(c.line, before), std::string::npos) << Log().substr(before);
    if (c.ran >= 0) {
      EXPECT_EQ(g_ran.size(), static_cast<size_t>(c.ran));
    }
    // The track keeps its function and starts it again next frame.
    EXPECT_NE(inst[0]->apst_Tracks[0].get(), nullptr);
    EXPECT_EQ(static_cast<u32>(inst[0]->al_NodeSlots[0]), plat::PtrToWord(inst[0]->apst_Tracks[0]->pst_Nodes.get()));
    const size_t first = g_ran.size();
    Run(o);
    EXPECT_EQ(g_ran.size(), 2 * first);
  }
}

// A fault inside a function run by AIExecute is reported once, by the run it
// happened in (naming that function and node); the track around it ends too.
TEST_F(AiRun, AFaultInsideAnExecutedFunctionWritesOneLine) {
  const std::string inner = std::to_string(kReflex);
  struct Case {
    const char* what;
    const char* text;
    const char* line;
  } cases[] = {
      {"underflow", "func 4097\nend", "evaluation stack empty in function 6f000200 at node 0"},
      {"overflow", "const int 1\nnode 2 2300 -1\nend", "evaluation stack full in function 6f000200 at node 0"},
      {"budget", "kw 2048\nnode 2 2300 -1\nend", "node budget spent in function 6f000200 at node"},
  };
  AI_gi_NodeBudget = 5000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto inst = Script({"func 4096\nconst 39 " + inner + "\nfunc 6020\nfunc 4096\nend"}, {}, {c.text});
    OBJ_tdst_GameObject* o = Object(inst[0]);
    g_ran.clear();
    const size_t before = Log().size();
    Run(o);
    const std::string log = Log().substr(before);
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    size_t lines = 0;
    for (size_t at = log.find("AI_ExecuteFunction()"); at != std::string::npos;
         at = log.find("AI_ExecuteFunction()", at + 1))
      ++lines;
    EXPECT_EQ(lines, 1u) << log;
    EXPECT_EQ(g_ran.size(), 1u);  // the note after AIExecute never ran
    EXPECT_EQ(AI_gi_ExecuteNesting, 0);
  }
  AI_gi_NodeBudget = AI_C_NodeBudget;
}

// A string value is read only where it names a string the engine handed out,
// whatever arithmetic or store made it: other words read as null.
TEST_F(AiRun, StringValuesMadeAtRunTimeAreCheckedBeforeUse) {
  struct Case {
    const char* what;
    const char* text;
    i32 length;
    bool refused;
  } cases[] = {
      {"a string constant", "const string \"abc\"\nfunc 13601\nfunc 4097\nend", 3, false},
      {"an int stored in a string variable",
       "var string 0\nconst int 4096\nkw 2200\nvar string 0\nfunc 13601\nfunc 4097\nend", 0, true},
      {"a negated string constant", "const string \"abc\"\nkw 2208\nfunc 13601\nfunc 4097\nend", 0, true},
      {"a constant moved past its strings",
       "var string 0\nconst string \"abc\"\nconst int 100000\nkw 2216\nkw 2200\nvar string 0\nfunc 13601\n"
       "func 4097\nend",
       0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Vars v;
    v.vars.push_back(Var{"s", 38});
    auto inst = Script({c.text}, v);
    g_values.clear();
    const size_t before = Log().size();
    Run(Object(inst[0]));
    EXPECT_EQ(g_values, (std::vector<i32>{c.length}));
    EXPECT_EQ(Log().find("names no string", before) != std::string::npos, c.refused) << Log().substr(before);
  }
}

// A library function writing an array through a reference it is handed
// writes only when the storage behind the reference holds the elements the
// array's dimension word claims.
TEST_F(AiRun, ArraysWrittenThroughReferencesStayInTheirStorage) {
  struct Case {
    const char* what;
    std::vector<Var> destination;  // after the source array at 0 (16 bytes)
    const char* push;              // pushes the destination
    bool refused;
    u32 at;        // a word of the variables to check afterwards
    u32 expected;
  } cases[] = {
      {"an array", {Var{"dst", 33, (1u << 30) | 3, {3}, {0, 0, 0}}}, "var int 16", false, 28, 9},
      {"an int at the end of the variables claiming 3 elements", {Var{"n", 33, 1, {}, {3}}}, "var int 16", true, 16,
       3},
      {"a local int claiming 1000 elements", {}, "local int 10016\nconst int 1000\nkw 2200\nlocal int 10016", true,
       0, 3},
      {"a constant", {}, "const int 5", true, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Vars v;
    v.vars.push_back(Var{"src", 33, (1u << 30) | 3, {3}, {7, 8, 9}});
    for (const Var& d : c.destination) v.vars.push_back(d);
    auto inst = Script({std::string(c.push) + "\nvar int 0\nconst int 3\nfunc 10501\nfunc 4096\nend"}, v);
    g_ran.clear();
    const size_t before = Log().size();
    Run(Object(inst[0]));
    EXPECT_EQ(g_ran.size(), 1u);  // the function went on
    EXPECT_EQ(Log().find("AI_TakeArrayRef()", before) != std::string::npos, c.refused) << Log().substr(before);
    EXPECT_EQ(Word(inst[0]->pc_VarsBuffer.get(), c.at), c.expected);
  }
}

// Every value copy moves its type's size and no byte more: a value at the
// very end of its storage (a 4-byte type-132 value among them) is read and
// stored within it.
TEST(AiValueCopies, EveryTypeCopiesItsSizeOnly) {
  for (i32 row = 0; row < AI_C_NbTypes; ++row) {
    SCOPED_TRACE(AI_TypeRowId(row));
    u8 from[64], to[64];
    std::memset(from, 0x5A, sizeof from);
    std::memset(to, 0, sizeof to);
    AI_CopyRowValue(row, from, to);
    u32 written = 0;
    for (u32 i = 0; i < sizeof to; ++i)
      if (to[i]) written = i + 1;
    // An object word of 0x5A5A5A5A is no actor code: it is copied as it is.
    EXPECT_EQ(written, AI_TypeRowSize(row));
  }
}

// Runs that would never end on their data end with an error line.
TEST_F(AiRun, RunsThatWouldNeverEndAreBounded) {
  const std::string t0 = std::to_string(kTrack), t1 = std::to_string(kTrack + 1);
  struct Case {
    const char* what;
    std::vector<std::string> tracks;
    const char* line;
  } cases[] = {
      {"jump to itself", {"node 2 2300 0\nend"}, "jump to itself"},
      {"keep-jump to itself", {"const int 0\nnode 2 2301 0\nend"}, "jump to itself"},
      {"keep-jump if non-zero to itself", {"const int 1\nnode 2 2302 0\nend"}, "jump to itself"},
      {"two functions changing to each other now",
       {"func 4096\nconst 39 " + t1 + "\nfunc 6025\nend", "func 4096\nconst 39 " + t0 + "\nfunc 6025\nend"},
       "ran again 64 times this frame"},
      {"AIExecute of the running function", {"func 4096\nconst 39 " + t0 + "\nfunc 6020\nend"}, "33 calls nested"},
      {"a loop that takes no stack", {"kw 2048\nnode 2 2300 -1\nend"}, "node budget spent in function 6f000100 at node"},
  };
  AI_gi_NodeBudget = 5000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto inst = Script(c.tracks);
    OBJ_tdst_GameObject* o = Object(inst[0]);
    Run(o);
    Run(o);
    EXPECT_NE(Log().find(c.line), std::string::npos) << Log();
    EXPECT_EQ(AI_gi_ExecuteNesting, 0);
  }
  AI_gi_NodeBudget = AI_C_NodeBudget;
}

// Function, model and object values that name no record of their kind are
// null (with an error line), whether they came from a file key or from
// arithmetic; the function goes on.
TEST_F(AiRun, ValuesThatNameNoRecordOfTheirKindAreNull) {
  const std::string model = std::to_string(kModel);
  struct Case {
    const char* what;
    std::string text;
    const char* line;
  } cases[] = {
      {"function key not in the bigfile", "const int 1\nconst 39 0xFFFFFFF0\nfunc 6021\nfunc 4096\nend",
       "key fffffff0 of type 39 is not in the bigfile"},
      {"function key naming a model", "const int 1\nconst 39 " + model + "\nfunc 6021\nfunc 4096\nend",
       "names nothing of that type"},
      {"function made from an int", "const int 1\nconst int 4096\nfunc 6021\nfunc 4096\nend",
       "00001000 is no function"},
      {"AIExecute of an int", "const int 4096\nfunc 6020\nfunc 4096\nend", "00001000 is no function"},
      {"current track changed to an int", "func 4096\nconst int 4096\nfunc 6025\nend", "00001000 is no function"},
      {"object key not in the bigfile", "const 40 0xFFFFFFF0\nkw 2054\nfunc 4100\nfunc 4096\nend",
       "key fffffff0 of type 40 is not in the bigfile"},
      {"object made from an int", "const int 4096\nkw 2054\nfunc 4100\nfunc 4096\nend",
       "00001000 is no game object"},
      {"extra part of an int", "const int 4096\nfield 550\nfunc 4097\nfunc 4096\nend", "00001000 is no game object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto inst = Script({c.text});
    OBJ_tdst_GameObject* o = Object(inst[0]);
    g_ran.clear();
    g_values.clear();
    Run(o);
    EXPECT_NE(Log().find(c.line), std::string::npos) << Log();
    ASSERT_FALSE(g_ran.empty());
    EXPECT_NE(g_ran.back(), nullptr);  // the last note ran on the object itself
    for (OBJ_tdst_GameObject* applied : g_ran)
      if (applied != o) {
        EXPECT_EQ(applied, nullptr);
      }
    for (i32 v : g_values) EXPECT_EQ(v, 0);
  }
  // A string variable's file word is no address: it starts null (a null
  // word without an error line).
  Vars v;
  v.vars.push_back(Var{"s", 38, 1, {}, {0x12345678u}});
  v.vars.push_back(Var{"list", 38, (1u << 30) | 2, {2}, {1, 0}});
  auto inst = Script({"end"}, v);
  for (u32 at : {0u, 8u, 12u}) EXPECT_EQ(Word(inst[0]->pc_VarsBuffer.get(), at), 0u) << at;
  EXPECT_NE(Log().find("string variable holds 12345678"), std::string::npos);
  EXPECT_NE(Log().find("string variable holds 00000001"), std::string::npos);
  EXPECT_EQ(Log().find("string variable holds 00000000"), std::string::npos);
}

// A field or a store that would leave the value its reference holds is
// refused: the neighbouring variable keeps its value.
TEST_F(AiRun, FieldsAndStoresStayInsideTheirValue) {
  const u32 one = aitool::FloatWord(1.0f), two = aitool::FloatWord(2.0f), three = aitool::FloatWord(3.0f);
  struct Case {
    const char* what;
    std::string text;
    const char* line;
  } cases[] = {
      {"vector field of an int", "var int 0\nfield 513\nconst float 9\nkw 2200\nvar int 4\nfunc 4097\nend",
       "field at 4 of a 4-byte value"},
      {"message field of an int", "var int 0\nfield 516\nconst int 9\nkw 2200\nvar int 4\nfunc 4097\nend",
       "field at 48 of a 4-byte value"},
      {"vector stored into an int", "var int 0\nvar vector 8\nkw 2400\nvar int 4\nfunc 4097\nend",
       "a vector stored into a 4-byte value"},
      {"vector added into an int", "var int 0\nvar vector 8\nkw 2401\nvar int 4\nfunc 4097\nend",
       "a vector stored into a 4-byte value"},
      {"vector scaled in an int", "var int 0\nconst float 2\nkw 2403\nvar int 4\nfunc 4097\nend",
       "a vector stored into a 4-byte value"},
      {"local int at the end of the locals", "local int 10020\nfield 516\nconst int 9\nkw 2200\nconst int 55\nfunc 4097\nend",
       "field at 48 of a 4-byte value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Vars v;
    v.vars.push_back(Var{"a", 33, 1, {}, {0}});
    v.vars.push_back(Var{"b", 33, 1, {}, {55}});
    v.vars.push_back(Var{"v", 37, 1, {}, {one, two, three}});
    auto inst = Script({c.text}, v);
    g_values.clear();
    Run(Object(inst[0]));
    EXPECT_EQ(g_values, std::vector<i32>{55});
    EXPECT_NE(Log().find(c.line), std::string::npos) << Log();
  }
  // Inside its value a field still reads and writes in place.
  Vars v;
  v.vars.push_back(Var{"v", 37, 1, {}, {one, two, three}});
  auto inst = Script({"var vector 0\nfield 513\nconst float 7\nkw 2200\nvar vector 0\nfield 513\nfunc 4097\nend"}, v);
  g_values.clear();
  Run(Object(inst[0]));
  EXPECT_EQ(g_values, std::vector<i32>{7});
}

// AI code of event tracks runs on a slot of its own and on no track: what
// it does to its resume point or its timer reaches no track.
TEST_F(AiRun, EventCodeTouchesNoTracksResumePoint) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"Yield", "node 2 2053 1\nend"},
      {"Return", "kw 2100\nend"},
      {"StopInstance", "kw 2106\nend"},
      {"ReturnTrack", "kw 2107\nend"},
      {"TIMEWait", "const float 3\nfunc 7100\nend"},
      {"the end node alone", "end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto inst = Script({c.text});
    i32 trackSlot = 12345;
    AI_gpi_CurrentNodeSlot = &trackSlot;
    AI_gi_CurrentTrack = 2;
    AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = inst[0];
    AI_InterpretNodes(inst[0]->apst_Tracks[0]->pst_Nodes.get());
    EXPECT_EQ(trackSlot, 12345);
    EXPECT_EQ(AI_gpi_CurrentNodeSlot, &trackSlot);
    EXPECT_EQ(AI_gi_CurrentTrack, 2);
    EXPECT_EQ(inst[0]->af_Timers[2], 0.0f);
  }
  // A function that is only its end node, at the very end of its block.
  auto* end = static_cast<AI_tdst_Node*>(MEM_AllocZeroed(sizeof(AI_tdst_Node)));
  *end = {0, 0, 0, AI_C_Category_End};
  AI_InterpretNodes(end);
  MEM_Free(end);
}

// An event value node pushes the AI result word of the event track's state
// (its two halves), 0 outside an event.
TEST_F(AiRun, AnEventValueNodePushesTheTracksResultWord) {
  auto inst = Script({"event int\nfunc 4097\nend"});
  EVE_tdst_TrackState state{};
  state.uw_RingSize = 0x5678;
  state.uw_RingStart = 0x1234;
  for (EVE_tdst_TrackState* current : {&state, static_cast<EVE_tdst_TrackState*>(nullptr)}) {
    EVE_gpst_CurrentState = current;
    g_values.clear();
    AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = inst[0];
    AI_InterpretNodes(inst[0]->apst_Tracks[0]->pst_Nodes.get());
    EXPECT_EQ(g_values, std::vector<i32>{current ? 0x12345678 : 0});
  }
}

// A three-dimensional array of the instance: the index pushed last runs
// fastest; each index is checked against its own dimension.
TEST_F(AiRun, ThreeDimensionalInstanceArrays) {
  Vars v;
  v.vars.push_back(Var{"arr", 33, (1u << 30) | 3, {3}, {10, 20, 30}});
  v.vars.push_back(Var{"grid", 33, (2u << 30) | 6, {2, 3}, {1, 2, 3, 4, 5, 6}});
  std::vector<u32> words(24);
  for (u32 i = 0; i < 24; ++i) words[i] = 100 + i;
  v.vars.push_back(Var{"cube", 33, (3u << 30) | 24, {2, 3, 4}, words});  // at 48, after grid
  auto inst = Script({"const int 1\nconst int 2\nconst int 3\nivar3 int 48\nfunc 4097\n"  // 3 + (2 + 1 x 3) x 4
                      "const int 0\nconst int 0\nconst int 1\nivar3 int 48\nfunc 4097\n"
                      "const int 0\nconst int 1\nconst int 0\nivar3 int 48\nfunc 4097\n"
                      "const int 0\nconst int 0\nconst int 4\nivar3 int 48\nfunc 4097\n"  // past the last dimension
                      "const int 2\nconst int 0\nconst int 0\nivar3 int 48\nfunc 4097\nend"},
                     v);
  Run(Object(inst[0]));
  EXPECT_EQ(g_values, (std::vector<i32>{123, 101, 104, 0, 0}));
  // The compiled models' element helpers reach the elements the array nodes
  // reach, given the same dimension words (the first index fastest).
  u8* vars = inst[0]->pc_VarsBuffer.get();
  ASSERT_NE(vars, nullptr);
  const i32 row = AI_gaw_IdToRow[AI_C_Type_Int];
  const struct {
    const char* what;
    u8* element;
    u32 value;
  } cases[] = {
      {"1D, i 2", AI_ArrayElement1D(row, vars + 0, 2), 30},
      {"2D, i 2 j 1", AI_ArrayElement2D(row, vars + 16, 2, 1), 6},
      {"2D, i 1 j 0", AI_ArrayElement2D(row, vars + 16, 1, 0), 2},
      {"3D, i 3 j 2 k 1", AI_ArrayElement3D(row, vars + 48, 3, 2, 1), 123},
      {"3D, i 0 j 1 k 0", AI_ArrayElement3D(row, vars + 48, 0, 1, 0), 104},
      {"3D, i 1 j 0 k 1", AI_ArrayElement3D(row, vars + 48, 1, 0, 1), 113},
  };
  for (const auto& c : cases) EXPECT_EQ(Word(c.element, 0), c.value) << c.what;
}

// Every slot of the evaluation stack takes a value, the last one too; the
// push after it is a fault that pushes nothing.
TEST_F(AiRun, TheStackHoldsExactlyItsSlots) {
  AI_gi_StackLevel = 0;
  AI_gi_StackOffset = 0;
  AI_gb_StackFault = 0;
  for (i32 i = 0; i < AI_C_StackSlots; ++i) AI_PushInt(i);
  EXPECT_EQ(AI_gb_StackFault, 0);
  EXPECT_EQ(AI_gi_StackLevel, AI_C_StackSlots);
  AI_PushInt(-1);
  EXPECT_EQ(AI_gb_StackFault, 1);
  EXPECT_EQ(AI_gi_StackLevel, AI_C_StackSlots);
  EXPECT_STREQ(AI_gpc_RunFault, "evaluation stack full");
  EXPECT_EQ(AI_TakeInt(), AI_C_StackSlots - 1);
  AI_gi_StackLevel = 0;
  AI_gi_StackOffset = 0;
  AI_gb_StackFault = 0;
}

// A pushed value takes what its row's copy takes; a row of no known type
// (from a damaged node) takes one word.
TEST_F(AiRun, PushedValuesTakeWhatTheirRowCopies) {
  u8 value[AI_C_SlotSize];
  for (u32 i = 0; i < sizeof(value); ++i) value[i] = static_cast<u8>(i + 1);
  const struct {
    i32 row;
    u32 bytes;
  } cases[] = {
      {-1, 4},
      {AI_C_NbTypes, 4},
      {AI_gaw_IdToRow[AI_C_Type_Int], 4},
      {AI_gaw_IdToRow[AI_C_Type_Vector], 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    AI_gi_StackLevel = 0;
    AI_gi_StackOffset = 0;
    std::memset(AI_gac_StackValues, 0, AI_C_SlotSize);
    AI_PushValue(value, static_cast<i16>(c.row));
    ASSERT_EQ(AI_gi_StackLevel, 1);
    for (u32 i = 0; i < AI_C_SlotSize; ++i) EXPECT_EQ(AI_gac_StackValues[i], i < c.bytes ? value[i] : 0) << i;
  }
  AI_gi_StackLevel = 0;
  AI_gi_StackOffset = 0;
}

// ---------------------------------------------------------------------------
// The instance run

TEST_F(AiRun, TrackTimerWaitsItsTime) {
  auto inst = Script({"func 4096\nend"});
  OBJ_tdst_GameObject* o = Object(inst[0]);
  inst[0]->af_Timers[0] = 0.5f;
  ENG_gf_FrameTime = 0.2f;
  Run(o);
  EXPECT_FLOAT_EQ(inst[0]->af_Timers[0], 0.3f);
  Run(o);
  EXPECT_NEAR(inst[0]->af_Timers[0], 0.1f, 1e-6);
  EXPECT_TRUE(g_ran.empty());
  Run(o);
  EXPECT_EQ(inst[0]->af_Timers[0], 0.0f);
  EXPECT_EQ(g_ran.size(), 1u);
}

TEST_F(AiRun, WaitSuspendsAndResumesAfterIt) {
  auto inst = Script({"const float 0.5\nfunc 7100\nfunc 4096\nend"});
  OBJ_tdst_GameObject* o = Object(inst[0]);
  ENG_gf_FrameTime = 0.25f;
  Run(o);
  EXPECT_EQ(inst[0]->af_Timers[0], 0.5f);
  const i32 resume = inst[0]->al_NodeSlots[0];
  EXPECT_EQ(resume, static_cast<i32>(plat::PtrToWord(inst[0]->apst_Tracks[0]->pst_Nodes.get() + 2)));
  Run(o);
  EXPECT_TRUE(g_ran.empty());
  Run(o);
  EXPECT_EQ(g_ran.size(), 1u);
  EXPECT_EQ(inst[0]->al_NodeSlots[0], static_cast<i32>(plat::PtrToWord(inst[0]->apst_Tracks[0]->pst_Nodes.get())));
}

TEST_F(AiRun, ControlValuesOfATrack) {
  // 5 runs the same track again at once; 1 ends the instance's frame; 3
  // stops the pass.
  auto inst = Script({"func 4098\nend", "const int 1\nfunc 4099\nend", "func 4096\nend"});
  OBJ_tdst_GameObject* o = Object(inst[0]);
  EXPECT_EQ(Run(o), 1);
  EXPECT_EQ(g_ran.size(), 2u);  // track 0 twice, track 2 never
  auto pass = Script({"const int 3\nfunc 4099\nend"});
  EXPECT_EQ(Run(Object(pass[0])), 0);
}

TEST_F(AiRun, NativeFunctionsResumeAtTheirLabel) {
  static std::vector<i32> entered;
  entered.clear();
  static const AI_tdst_CompiledLink links[] = {
      {kTrack, [](AI_tdst_Function*, i32* slot, u32, i32) -> u32 {
         entered.push_back(*slot);
         if (*slot == -1) {
           *slot = 4;
           return 0;
         }
         return 1000;
       }},
      {0x1234u, nullptr},
      {0xFFFFFFFFu, nullptr},
  };
  AI_SetCompiledLinks(links, 3);
  auto inst = Script({"end"});
  OBJ_tdst_GameObject* o = Object(inst[0]);
  EXPECT_EQ(inst[0]->al_NodeSlots[0], -1);
  Run(o);
  EXPECT_EQ(inst[0]->al_NodeSlots[0], 4);
  Run(o);
  EXPECT_EQ(inst[0]->al_NodeSlots[0], -1);
  EXPECT_EQ(entered, (std::vector<i32>{-1, 4}));
}

TEST_F(AiRun, AfterAnObjectFunctionTheAppliedPairIsTheCurrentOne) {
  auto inst = Script({"func 4100\nfunc 4100\nend"});
  OBJ_tdst_GameObject* o = Object(inst[0]);
  OBJ_tdst_GameObject* other = OBJ_GameObject_Create(kBase);
  objects_.push_back(other);
  AI_gpst_CurrentGameObject = o;
  AI_gpst_CurrentInstance = inst[0];
  AI_gpst_ApplyGameObject = other;
  i32 slot = inst[0]->al_NodeSlots[0];
  AI_ExecuteFunction(inst[0]->apst_Tracks[0].get(), &slot, 0, 0);
  EXPECT_EQ(g_ran, (std::vector<OBJ_tdst_GameObject*>{other, o}));
  EXPECT_EQ(AI_gpst_ApplyGameObject, AI_gpst_CurrentGameObject);
}

// ---------------------------------------------------------------------------
// The AI pass

TEST_F(AiRun, FathersRunFirstAndEveryObjectOnce) {
  auto inst = Script({"func 4096\nend"}, {}, {}, 3);
  OBJ_tdst_GameObject* child = Object(inst[0], OBJ_C_IdentityFlag_Hierarchy);
  OBJ_tdst_GameObject* father = Object(inst[1]);
  OBJ_tdst_GameObject* other = Object(inst[2]);
  child->pst_Body->pst_Hierarchy->pst_Father = father;
  WOR_tdst_World* w = World();
  for (auto* o : {child, father, other}) AddToWorld(o);
  const u32 before = w->ul_AIPassCounter;
  EXPECT_EQ(AI_RunWorldObjects(w), before + 1);
  EXPECT_EQ(g_ran, (std::vector<OBJ_tdst_GameObject*>{father, child, other}));
  g_ran.clear();
  AI_RunWorldObjects(w);
  EXPECT_EQ(g_ran.size(), 3u);
}

// A copy made between two passes runs in the next one, after an odd
// number of passes as after an even one: the copy's reset gives it the mark
// of an object not yet run in the pass to come.
TEST_F(AiRun, ACopyMadeBetweenPassesRunsInTheNextPass) {
  auto inst = Script({"func 4096\nend"});
  WOR_tdst_World* w = World();
  // The source never runs, so its own mark tells nothing of the passes.
  OBJ_tdst_GameObject* source = Object(inst[0]);
  WOR_tdst_World* saved = WOR_gpst_CurrentWorld;
  WOR_gpst_CurrentWorld = w;
  for (int passesBefore : {1, 2, 3}) {
    for (int i = 0; i < passesBefore; ++i) AI_RunWorldObjects(w);
    SCOPED_TRACE(w->ul_AIPassCounter);
    const MATH_tdst_Vector at{1, 2, 3};
    OBJ_tdst_GameObject* copy = AI_EvalFunc_OBJDuplicate_C(source, &at, source);
    ASSERT_NE(copy, nullptr);
    g_ran.clear();
    AI_RunWorldObjects(w);
    EXPECT_EQ(std::count(g_ran.begin(), g_ran.end(), copy), 1);
  }
  WOR_gpst_CurrentWorld = saved;
}

TEST_F(AiRun, AStopOfThePassLeavesTheRestAndCountsThePass) {
  auto stop = Script({"const int 3\nfunc 4099\nend"});
  auto inst = Script({"func 4096\nend"});
  WOR_tdst_World* w = World();
  OBJ_tdst_GameObject* a = Object(stop[0]);
  OBJ_tdst_GameObject* b = Object(inst[0]);
  AddToWorld(a);
  AddToWorld(b);
  const u32 before = w->ul_AIPassCounter;
  EXPECT_EQ(AI_RunWorldObjects(w), before + 1);
  EXPECT_TRUE(g_ran.empty());
}

// Closing a world runs every object's removal reflex once, while all the
// world's objects still live (a reflex asks its neighbours), and only then
// frees them; bones have no reflex.
TEST_F(AiRun, ClosingAWorldRunsEveryRemovalReflexOnceBeforeFreeingAny) {
  auto inst = Script({"end"}, {}, {"", "", "", "", "", "", "func 4104\nend"}, 4);
  WOR_tdst_World* w = World();
  std::vector<OBJ_tdst_GameObject*> objects;
  for (int i = 0; i < 3; ++i) objects.push_back(Object(inst[i]));
  objects.push_back(Object(inst[3], OBJ_C_IdentityFlag_Bone));
  for (auto* o : objects) AddToWorld(o);
  g_world = w;
  const u8 dynamic = LOA_gb_DynamicLoading;
  LOA_gb_DynamicLoading = 1;
  EXPECT_EQ(WOR_FreeWorld(w), 0);
  LOA_gb_DynamicLoading = dynamic;
  world_ = nullptr;
  g_world = nullptr;
  EXPECT_EQ(g_ran, (std::vector<OBJ_tdst_GameObject*>{objects[0], objects[1], objects[2]}));
  EXPECT_EQ(g_values, (std::vector<i32>{4, 4, 4}));
}

TEST_F(AiRun, InitialisationReflexesRunOnce) {
  Vars v;
  v.vars.push_back(Var{"a", 33, 1, {}, {42}});
  auto inst = Script({"end"}, v, {"", "", "", "", "var int 0\nfunc 4097\nfunc 4096\nend"});
  OBJ_tdst_GameObject* o = Object(inst[0]);
  // The reflex runs as its object, on its instance's variables, and gives
  // the caller's context back.
  AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = nullptr;
  AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = nullptr;
  EXPECT_EQ(AI_RunReflex(o, 4), 1);
  EXPECT_EQ(AI_gpst_CurrentGameObject, nullptr);
  EXPECT_EQ(AI_gpst_ApplyGameObject, nullptr);
  EXPECT_EQ(AI_gpst_CurrentInstance, nullptr);
  EXPECT_EQ(AI_gpst_ApplyInstance, nullptr);
  EXPECT_EQ(AI_RunReflex(o, 4), 0);
  EXPECT_EQ(g_ran, std::vector<OBJ_tdst_GameObject*>{o});
  EXPECT_EQ(g_values, std::vector<i32>{42});
  EXPECT_TRUE(o->uc_Kind & 1);
  EXPECT_EQ(AI_RunReflex(o, 9), 1);  // no reflex for it: considered, nothing runs
  EXPECT_EQ(g_ran.size(), 1u);
}

// An object whose AI is switched off (status 0x400000) runs only the reflex
// of event 8, and that of event 6 once its initialisation reflex ran; any
// other event runs nothing there. An object without a runnable instance
// runs none.
TEST_F(AiRun, ASwitchedOffObjectRunsOnlyItsWakingReflexes) {
  const std::vector<std::string> reflexes(9, "func 4096\nend");
  struct Case {
    bool off;
    bool initialised;  // the initialisation reflex ran (kind bit 1)
    i32 event;
    bool runs;
  } cases[] = {
      {true, false, 8, true},  {true, true, 8, true},  {true, true, 6, true},   {true, false, 6, false},
      {true, true, 7, false},  {true, false, 0, false}, {false, false, 7, true}, {false, false, 6, true},
      {false, false, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.off << " " << c.initialised << " " << c.event);
    auto inst = Script({"end"}, {}, reflexes);
    OBJ_tdst_GameObject* o = Object(inst[0]);
    if (c.off) o->ul_StatusFlags |= 0x400000u;
    if (c.initialised) o->uc_Kind |= 1;
    g_ran.clear();
    EXPECT_EQ(AI_RunReflex(o, c.event), c.runs ? 1 : 0);
    EXPECT_EQ(g_ran.size(), c.runs ? 1u : 0u);
  }
  // No instance, or one that never got its model.
  auto inst = Script({"end"}, {}, reflexes);
  OBJ_tdst_GameObject* o = Object(inst[0]);
  g_ran.clear();
  o->pst_Behaviour->pst_AIInstance = nullptr;
  EXPECT_EQ(AI_RunReflex(o, 7), 0);
  o->pst_Behaviour->pst_AIInstance = inst[0];
  AI_tdst_Model* model = inst[0]->pst_Model.get();
  inst[0]->pst_Model = nullptr;
  EXPECT_EQ(AI_RunReflex(o, 7), 0);
  inst[0]->pst_Model = model;
  EXPECT_TRUE(g_ran.empty());
}

// Whatever an earlier run left on the temp stack, a track or a reflex starts
// with it empty: a second take of the one value pushed faults and ends it.
TEST_F(AiRun, EveryRunStartsWithAnEmptyTempStack) {
  const std::string text = "const int 5\nkw 2102\nkw 2103\nfunc 4097\nkw 2103\nfunc 4096\nend";
  for (bool reflex : {false, true}) {
    SCOPED_TRACE(reflex);
    auto inst = reflex ? Script({"end"}, {}, {"", "", "", "", "", "", "", text}) : Script({text});
    OBJ_tdst_GameObject* o = Object(inst[0]);
    const i32 left = 5;
    AI_PushTemp(&left, AI_C_TypeRow_Int);
    g_ran.clear();
    g_values.clear();
    if (reflex) AI_RunReflex(o, 7);
    else Run(o);
    EXPECT_EQ(g_values, std::vector<i32>{5});
    EXPECT_TRUE(g_ran.empty());
    AI_ResetContext();
  }
}

// A run starts every track on the locals' base: left by a run in which no
// track ran, a reflex after it finds the base at 0, whatever an earlier
// stopped run left there.
TEST_F(AiRun, ARunInWhichNoTrackRunsLeavesTheLocalsBaseAtZero) {
  const std::vector<std::string> reflexes = {"", "", "", "", "", "", "", "func 4101\nend"};
  struct Case {
    const char* what;
    std::string track;
    float timer;
  } cases[] = {
      {"a waiting track", "func 4096\nend", 5.0f},
      {"no track function", "", 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto inst = Script({c.track}, {}, reflexes);
    OBJ_tdst_GameObject* o = Object(inst[0]);
    inst[0]->af_Timers[0] = c.timer;
    g_ran.clear();
    g_values.clear();
    AI_gul_SizeLocalStack = 7168;  // as a stop inside a nested call leaves it
    Run(o);
    EXPECT_TRUE(g_ran.empty());
    AI_RunReflex(o, 7);
    EXPECT_EQ(g_values, std::vector<i32>{0});
    AI_ResetContext();
  }
}

TEST_F(AiRun, ReinitialisingTheUniverseKeepsItsTracks) {
  Vars v;
  v.vars.push_back(Var{"kept", 33, 1, {}, {1}});
  v.vars.push_back(Var{"reset", 33, 1, {}, {2}, AI_C_VarFlag_ResetWithUniverse});
  auto inst = Script({"func 4096\nend", "end"}, v);
  AI_tdst_Instance* u = inst[0];
  AI_ReinitInstance(u, 1);
  u8* values = u->pc_VarsBuffer.get();
  i32 words[2] = {7, 8};
  std::memcpy(values, words, 8);
  AI_gpst_UniverseInstance = u;
  AI_tdst_Function* other = u->apst_Tracks[1].get();
  u->apst_Tracks[0] = other;
  AI_ReinitInstance(u, 0);
  EXPECT_EQ(u->apst_Tracks[0].get(), other);
  std::memcpy(words, values, 8);
  EXPECT_EQ(words[0], 7);
  EXPECT_EQ(words[1], 2);
  AI_ReinitInstance(u, 1);
  std::memcpy(words, values, 8);
  EXPECT_EQ(words[0], 1);
  AI_gpst_UniverseInstance = nullptr;
  AI_ReinitInstance(u, 0);
  EXPECT_NE(u->apst_Tracks[0].get(), other);
}

TEST_F(AiRun, ACopiedInstanceStartsFromTheInitialValues) {
  Vars v;
  v.vars.push_back(Var{"a", 33, 1, {}, {5}});
  auto inst = Script({"func 4096\nend"}, v);
  OBJ_tdst_GameObject* src = Object(inst[0]);
  AI_ReinitInstance(inst[0], 1);
  const i32 changed = 9;
  std::memcpy(inst[0]->pc_VarsBuffer.get(), &changed, 4);
  OBJ_tdst_GameObject* dst = OBJ_GameObject_Create(kExt);
  objects_.push_back(dst);
  AI_CopyInstance(src, dst);
  AI_tdst_Instance* copy = dst->pst_Behaviour->pst_AIInstance.get();
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, inst[0]);
  i32 value;
  std::memcpy(&value, copy->pc_VarsBuffer.get(), 4);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(copy->apst_Tracks[0].get(), inst[0]->apst_Tracks[0].get());
}

TEST_F(AiRun, EndingTheCurrentTrackLetsTheFunctionRunToItsEnd) {
  auto inst = Script({"func 6024\nfunc 4096\nend", "func 4096\nend"});
  OBJ_tdst_GameObject* o = Object(inst[0]);
  Run(o);
  EXPECT_EQ(g_ran.size(), 2u);
  EXPECT_EQ(inst[0]->apst_Tracks[0].get(), nullptr);
  EXPECT_EQ(inst[0]->al_NodeSlots[0], 0);
  Run(o);
  EXPECT_EQ(g_ran.size(), 3u);  // track 1 only
}

TEST_F(AiRun, ChangingTheRunningTrackNow) {
  // Another function: it runs at once, in the same frame.
  auto inst = Script({"const 39 " + std::to_string(kTrack + 1) + "\nfunc 6025\nfunc 4096\nend",
                      "const int 9\nfunc 4097\nend"});
  OBJ_tdst_GameObject* o = Object(inst[0]);
  Run(o);
  EXPECT_EQ(g_values, (std::vector<i32>{9, 9}));  // track 0 now runs it, then track 1
  EXPECT_TRUE(g_ran.empty());
  EXPECT_EQ(inst[0]->apst_Tracks[0].get(), inst[0]->apst_Tracks[1].get());
  // The running function itself: nothing changes, the function goes on.
  auto same = Script({"const 39 " + std::to_string(kTrack) + "\nfunc 6025\nfunc 4096\nend"});
  Run(Object(same[0]));
  EXPECT_EQ(g_ran.size(), 1u);
}

TEST_F(AiRun, ChangingATrackToItsOwnFunctionKeepsItsPlace) {
  auto inst = Script({"const float 1.0\nfunc 7100\nconst int 0\nconst 39 " + std::to_string(kTrack) +
                      "\nfunc 6021\nfunc 4096\nend"});
  OBJ_tdst_GameObject* o = Object(inst[0]);
  ENG_gf_FrameTime = 1.0f;
  Run(o);
  const i32 resume = inst[0]->al_NodeSlots[0];
  Run(o);  // the change to its own function keeps the slot, and the track ends
  EXPECT_EQ(g_ran.size(), 1u);
  EXPECT_NE(resume, 0);
  AI_gpst_ApplyInstance = inst[0];
  AI_EvalFunc_AITrackChange_C(0, inst[0]->apst_Tracks[0].get());
  inst[0]->al_NodeSlots[0] = resume;
  AI_gpst_ApplyInstance = inst[0];
  AI_EvalFunc_AITrackChange_C(0, inst[0]->apst_Tracks[0].get());
  EXPECT_EQ(inst[0]->al_NodeSlots[0], resume);
}

// Event 5 marks the object initialised (kind bit 1) only when its model has
// no reflex 4 and its registrations say so: the first live one for event 5,
// or none for event 4 or 5 at all; one for event 4 first leaves it unmarked,
// and so does having no registration.
TEST_F(AiRun, EventFiveMarksTheObjectInitialisedByItsRegistrations) {
  struct Case {
    const char* what;
    bool modelHas4;
    std::vector<i32> events;  // registrations in order (-1: one for event 4, cleared after)
    bool marked;
  } cases[] = {
      {"model has reflex 4", true, {5}, false},
      {"no registration", false, {}, false},
      {"one for event 5", false, {5}, true},
      {"one for event 4 first", false, {4, 5}, false},
      {"one for event 5 first", false, {5, 4}, true},
      {"only other events", false, {7}, true},
      {"a cleared one for event 4", false, {-1, 5}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> reflexes(6, "");
    reflexes[5] = "func 4096\nend";
    if (c.modelHas4) reflexes[4] = "func 4096\nend";
    auto inst = Script({"end"}, {}, reflexes, 2);
    OBJ_tdst_GameObject* o = Object(inst[0]);
    OBJ_tdst_GameObject* watcher = Object(inst[1]);
    AI_tdst_Function* f = inst[0]->apst_Tracks[0].get();
    for (i32 e : c.events) AI_EvalFunc_AIReflexAdd_C(watcher, o, e < 0 ? 4 : e, f);
    for (i32 e : c.events)
      if (e < 0) AI_EvalFunc_AIReflexRemove_C(watcher, o, 4, f);
    EXPECT_EQ(AI_RunReflex(o, 5), 1);
    EXPECT_EQ((o->uc_Kind & 1) != 0, c.marked);
  }
}

TEST_F(AiRun, ReflexRegistrationsReuseClearedEntries) {
  auto inst = Script({"end"}, {}, {}, 2);
  OBJ_tdst_GameObject* target = Object(inst[0]);
  OBJ_tdst_GameObject* watcher = Object(inst[1]);
  AI_tdst_Function* f = inst[0]->apst_Tracks[0].get();
  AI_EvalFunc_AIReflexAdd_C(watcher, target, 6, f);
  AI_EvalFunc_AIReflexAdd_C(watcher, target, 7, f);
  EXPECT_EQ(inst[0]->l_NbReflexEntries, 2);
  AI_EvalFunc_AIReflexRemove_C(watcher, target, 6, f);
  EXPECT_EQ(inst[0]->pst_ReflexEntries[0].pst_Function.get(), nullptr);
  AI_EvalFunc_AIReflexAdd_C(watcher, target, 8, f);
  EXPECT_EQ(inst[0]->l_NbReflexEntries, 2);
  EXPECT_EQ(inst[0]->pst_ReflexEntries[0].l_Event, 8);
  EXPECT_EQ(inst[0]->pst_ReflexEntries[0].pst_Object.get(), watcher);
}

// A removed object's reflex registrations go with it: none runs later with
// the freed object as its current object; the others still run.
TEST_F(AiRun, ARemovedObjectsReflexesGoWithIt) {
  struct Case {
    const char* what;
    bool removeWatcher, removeKeeper;
  } cases[] = {
      {"the watcher removed", true, false},
      {"the keeper removed", false, true},
      {"both removed", true, true},
      {"none removed", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto inst = Script({"func 4096\nend"}, {}, {}, 3);
    OBJ_tdst_GameObject* target = Object(inst[0]);
    OBJ_tdst_GameObject* watcher = Object(inst[1]);
    OBJ_tdst_GameObject* keeper = Object(inst[2]);
    AI_tdst_Function* f = inst[0]->apst_Tracks[0].get();
    AI_EvalFunc_AIReflexAdd_C(watcher, target, 7, f);
    AI_EvalFunc_AIReflexAdd_C(keeper, target, 7, f);
    std::vector<OBJ_tdst_GameObject*> want;
    for (auto [o, remove] : {std::pair{watcher, c.removeWatcher}, std::pair{keeper, c.removeKeeper}}) {
      if (!remove) {
        want.push_back(o);
        continue;
      }
      o->pst_Behaviour->pst_AIInstance = nullptr;  // the instance stays with the test's loads
      objects_.erase(std::find(objects_.begin(), objects_.end(), o));
      OBJ_GameObject_Remove(o, 0);
    }
    g_ran.clear();
    AI_RunReflex(target, 7);
    EXPECT_EQ(g_ran, want);
  }
}

TEST_F(AiRun, ActorSlotsAndFrameDividers) {
  OBJ_tdst_GameObject* hero = OBJ_GameObject_Create(kBase);
  objects_.push_back(hero);
  AI_EvalFunc_AISetActorSlot_C(hero, 0);
  EXPECT_EQ(AI_EvalFunc_AIGetActorSlot_C(0), hero);
  EXPECT_EQ(AI_EvalFunc_AIGetActorSlot_C(1), nullptr);
  AI_EvalFunc_AISetActorSlot_C(hero, 5);  // no such slot: nothing kept
  EXPECT_EQ(AI_EvalFunc_AIGetActorSlot_C(5), nullptr);
  EXPECT_EQ(AI_EvalFunc_AIClearActorSlot_C(0), 0);
  EXPECT_EQ(OBJ_gpst_MainActor, nullptr);
  auto* a = plat::WordToPtr<OBJ_tdst_GameObject>(0x10000);
  auto* b = plat::WordToPtr<OBJ_tdst_GameObject>(0x10004);
  for (int frame = 0; frame < 4; ++frame) {
    AI_guc_FrameCounter = static_cast<u8>(frame);
    EXPECT_EQ(AI_EvalFunc_AIEvery2Frames_C(a) + AI_EvalFunc_AIEvery2Frames_C(b), 1) << frame;
  }
}

// The AI-control and debug handlers through the program's own function
// table, with their arguments pushed as a script pushes them.
class AiControlCall : public AiRun {
 protected:
  // Loads three instances of a model with three track functions, then puts
  // the program's table back in place of the test's.
  void SetUp() override {
    AiRun::SetUp();
    aitool::Vars v;
    v.vars.push_back(Var{"a", 33, 1, {}, {41}});
    inst_ = Script({"func 4096\nend", "end", "const int 5\nend"}, v, {}, 3);
    for (int t = 0; t < 3; ++t) f_[t] = inst_[0]->apst_Tracks[t].get();
    AI_SetTable(3, nullptr, 0);
    AI_BuildIdMaps();
    AI_ResetContext();
  }
  void TearDown() override {
    OBJ_gpst_SpecialActor = nullptr;
    AI_gi_CurrentTrack = 0;
    AiRun::TearDown();
  }
  // Evaluates library function id with the applied pair and the arguments;
  // the value it leaves on the stack.
  aitest::Val Eval(u16 id, OBJ_tdst_GameObject* applied, AI_tdst_Instance* appliedInstance,
                   const std::vector<aitest::Val>& args, aitest::Val::Kind result = aitest::Val::None) {
    EXPECT_NE(AI_gaw_IdToRow[id], 0) << id;
    AI_gpst_ApplyInstance = appliedInstance;
    EXPECT_EQ(aitest::EvalFunction(node_, id, applied, args), &node_[1]) << id;
    aitest::Val r = aitest::PopResult(result);
    EXPECT_EQ(AI_gi_StackLevel, 0) << id;
    return r;
  }
  static aitest::Val Fn(AI_tdst_Function* f) { return aitest::W(plat::PtrToWord(f)); }

  std::vector<AI_tdst_Instance*> inst_;
  AI_tdst_Function* f_[3] = {};
  AI_tdst_Node node_[2];
};

TEST_F(AiControlCall, ControlHandlersActOnTheirArguments) {
  using aitest::F;
  using aitest::I;
  using aitest::O;
  using aitest::Val;
  OBJ_tdst_GameObject* current = Object(inst_[2]);
  OBJ_tdst_GameObject* o = Object(inst_[0]);
  OBJ_tdst_GameObject* watcher = Object(inst_[1]);
  AI_gpst_CurrentGameObject = current;
  AI_gpst_CurrentInstance = inst_[2];
  // The applied pair goes back to the current one after the functions that
  // take it.
  auto expectReset = [&] {
    EXPECT_EQ(AI_gpst_ApplyGameObject, current);
    EXPECT_EQ(AI_gpst_ApplyInstance, inst_[2]);
  };

  // AIMakeVector: x, y, z in order, an int converted.
  Val v = Eval(6000, o, inst_[0], {F(1.5f), I(-2), F(3.25f)}, Val::V);
  aitest::ExpectVec(v.v, 1.5f, -2.0f, 3.25f, 0.0f);

  // AIEvery2/5/11Frames: 1 exactly on the frames where counter + address / 4
  // is a multiple.
  for (auto [id, k] : {std::pair<u16, u32>{6016, 2}, {6017, 5}, {6018, 11}}) {
    const u32 q = plat::PtrToWord(o) / 4;
    for (u32 shift = 0; shift < k; ++shift) {
      AI_guc_FrameCounter = static_cast<u8>((k - q % k + shift) % k);
      EXPECT_EQ(Eval(id, o, inst_[0], {}, Val::I).i, shift == 0 ? 1 : 0) << id << " " << shift;
      expectReset();
    }
  }
  AI_guc_FrameCounter = 0;

  // AITrackIs: track then function.
  EXPECT_EQ(Eval(6019, o, inst_[0], {I(2), Fn(f_[2])}, Val::I).i, 1);
  expectReset();
  EXPECT_EQ(Eval(6019, o, inst_[0], {I(1), Fn(f_[2])}, Val::I).i, 0);
  EXPECT_EQ(Eval(6019, o, inst_[0], {F(1.6f), Fn(f_[2])}, Val::I).i, 1);  // a float rounded to 2

  // AITrackStop: only that track of the applied instance.
  Eval(6022, o, inst_[0], {F(0.6f)});
  EXPECT_EQ(inst_[0]->apst_Tracks[1].get(), nullptr);
  EXPECT_EQ(inst_[0]->al_NodeSlots[1], 0);
  EXPECT_EQ(inst_[0]->apst_Tracks[0].get(), f_[0]);
  EXPECT_EQ(inst_[0]->apst_Tracks[2].get(), f_[2]);
  expectReset();

  // AITrackCurChange: the current instance's current track.
  AI_gi_CurrentTrack = 1;
  Eval(6023, o, inst_[0], {Fn(f_[0])});
  EXPECT_EQ(inst_[2]->apst_Tracks[1].get(), f_[0]);
  EXPECT_EQ(inst_[2]->al_NodeSlots[1], static_cast<i32>(plat::PtrToWord(f_[0]->pst_Nodes.get())));
  EXPECT_EQ(inst_[0]->apst_Tracks[1].get(), nullptr);

  // AITrackGet and AITrackCurGet read the current instance.
  EXPECT_EQ(static_cast<u32>(Eval(6026, o, inst_[0], {I(2)}, Val::W).i), plat::PtrToWord(inst_[2]->apst_Tracks[2].get()));
  EXPECT_EQ(static_cast<u32>(Eval(6027, o, inst_[0], {}, Val::W).i), plat::PtrToWord(f_[0]));
  EXPECT_EQ(Eval(6035, o, inst_[0], {}, Val::I).i, 1);  // AIGetCurrentTrack

  // AIHasModel: the applied object's model.
  const Val model = aitest::W(plat::PtrToWord(inst_[0]->pst_Model.get()));
  EXPECT_EQ(Eval(6028, o, inst_[0], {model}, Val::I).i, 1);
  expectReset();
  OBJ_tdst_GameObject* bare = Object(nullptr);
  EXPECT_EQ(Eval(6028, bare, nullptr, {model}, Val::I).i, 0);

  // AISetPriority keeps the low 8 bits; AIGetPriority reads them.
  Eval(6030, o, inst_[0], {I(300)});
  expectReset();
  EXPECT_EQ(o->pst_Behaviour->uc_AIPriority, 44);
  EXPECT_EQ(watcher->pst_Behaviour->uc_AIPriority, 127);
  o->pst_Behaviour->uc_AIPriority = 77;
  EXPECT_EQ(Eval(6029, o, inst_[0], {}, Val::I).i, 77);
  expectReset();

  // Actor slots: set, get and clear slot 1 leave slot 0 alone.
  OBJ_gpst_MainActor = current;
  Eval(6031, watcher, inst_[1], {I(1)});
  expectReset();
  EXPECT_EQ(OBJ_gpst_SpecialActor, watcher);
  EXPECT_EQ(OBJ_gpst_MainActor, current);
  EXPECT_EQ(Eval(6032, o, inst_[0], {I(1)}, Val::O).o, watcher);
  EXPECT_EQ(Eval(6032, o, inst_[0], {I(0)}, Val::O).o, current);
  Eval(6036, o, inst_[0], {I(1)});
  EXPECT_EQ(OBJ_gpst_SpecialActor, nullptr);
  EXPECT_EQ(OBJ_gpst_MainActor, current);

  // AIReflexAdd / AIReflexRemove: target, event, function; the applied
  // object registers.
  Eval(6033, watcher, inst_[1], {O(o), I(7), Fn(f_[2])});
  expectReset();
  ASSERT_EQ(inst_[0]->l_NbReflexEntries, 1);
  EXPECT_EQ(inst_[0]->pst_ReflexEntries[0].pst_Function.get(), f_[2]);
  EXPECT_EQ(inst_[0]->pst_ReflexEntries[0].l_Event, 7);
  EXPECT_EQ(inst_[0]->pst_ReflexEntries[0].pst_Object.get(), watcher);
  EXPECT_EQ(inst_[1]->l_NbReflexEntries, 0);
  Eval(6034, watcher, inst_[1], {O(o), I(6), Fn(f_[2])});  // another event: kept
  EXPECT_EQ(inst_[0]->pst_ReflexEntries[0].pst_Function.get(), f_[2]);
  Eval(6034, watcher, inst_[1], {O(o), I(7), Fn(f_[2])});
  expectReset();
  EXPECT_EQ(inst_[0]->pst_ReflexEntries[0].pst_Function.get(), nullptr);

  // AIReinit: the applied instance's tracks go back to the model's.
  inst_[1]->apst_Tracks[0] = f_[2];
  Eval(6038, watcher, inst_[1], {});
  expectReset();
  EXPECT_EQ(inst_[1]->apst_Tracks[0].get(), f_[0]);

  // AIReinitGlobal: the universe's variables go back to their initial values.
  AI_gpst_UniverseInstance = inst_[1];
  AI_ReinitInstance(inst_[1], 1);
  const i32 changed = 9;
  std::memcpy(inst_[1]->pc_VarsBuffer.get(), &changed, 4);
  Eval(6037, o, inst_[0], {});
  i32 value = 0;
  std::memcpy(&value, inst_[1]->pc_VarsBuffer.get(), 4);
  EXPECT_EQ(value, 41);
}

// The debug handlers only take their arguments; some reset the applied pair.
TEST_F(AiControlCall, DebugHandlersTakeTheirArguments) {
  using aitest::F;
  using aitest::I;
  using aitest::S;
  using aitest::Val;
  OBJ_tdst_GameObject* current = Object(inst_[2]);
  OBJ_tdst_GameObject* o = Object(inst_[0]);
  struct Case {
    u16 id;
    std::vector<Val> args;  // all of them taken
    bool resets;
    bool zeroVector;
  } cases[] = {
      {4104, {I(1), F(2.5f), I(3)}, true, false},
      {4105, {}, true, false},
      {4106, {}, true, true},
      {4108, {I(4), S("note")}, false, false},
      {4114, {I(4), S("note")}, false, false},
      {4116, {I(4), S("note")}, false, false},
      {4117, {I(4), S("note")}, false, false},
      {4110, {I(1), I(2), F(3.5f), I(4)}, true, false},
      {4115, {F(6.5f)}, false, false},
      {4118, {I(1), F(2.5f), S("note")}, false, false},
      {4122, {I(1), I(2), F(3.5f), I(4)}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    AI_gpst_CurrentGameObject = current;
    AI_gpst_CurrentInstance = inst_[2];
    AI_PushInt(99);  // below the arguments: left in place
    AI_gpst_ApplyInstance = inst_[0];
    EXPECT_EQ(aitest::EvalFunction(node_, c.id, o, c.args), &node_[1]);
    EXPECT_EQ(AI_gi_StackLevel, c.zeroVector ? 2 : 1);
    if (c.zeroVector) {
      Val v = aitest::PopResult(Val::V);
      aitest::ExpectVec(v.v, 0, 0, 0, 0);
    }
    EXPECT_EQ(AI_TakeInt(), 99);
    EXPECT_EQ(AI_gpst_ApplyGameObject, c.resets ? current : o);
    AI_ResetContext();
  }
  // DBGMarkNext flags the next node.
  Eval(4100, o, inst_[0], {});
  EXPECT_EQ(node_[1].uc_Flags & AI_C_NodeFlag_Debug, AI_C_NodeFlag_Debug);
}

// Dynamic calls: functions 1001-1006 declared in track 0's file (ids above
// the table's level, which would read as indices).
class AiDynamic : public AiRun {
 protected:
  std::vector<aitool::DynFunction> Declared() {
    std::vector<aitool::DynFunction> d;
    for (i32 id = 1001; id <= 1006; ++id) d.push_back({0, id, kModel, kTrack, 0, {}});
    return d;
  }
  AI_tdst_Instance* Load(const std::string& track0) {
    AI_FreeDynAIFunctionTT();
    auto inst = Script({track0}, {}, {}, 1, Declared());
    AI_LinkDynAIFunctions();
    return inst[0];
  }
};

TEST_F(AiDynamic, LocalsOfNestedCallsAndTheStackAfterThem) {
  AI_tdst_Instance* inst = Load(
      "body 1001\nfunc 4101\nlocal int 20\nfunc 4097\ncall 1002\nargs-end\nbody-end\n"
      "body 1002\nfunc 4101\nconst int 77\nconst int 78\nbody-end\n"
      "const int 1\ncall 1001\nconst int 5\nargs-end\nfunc 4097\nend");
  Run(Object(inst));
  // Base of the first call, the local it read, base of the nested call, then
  // the caller's own value: the body's pushes and the argument are gone.
  EXPECT_EQ(g_values, (std::vector<i32>{7168, 0, 7168 + 24 + 128, 1}));
  EXPECT_EQ(AI_gi_FunctionStackLevel, 0);
  EXPECT_EQ(AI_gi_FrameStackLevel, 0);
}

// A reflex run in the middle of AI code keeps its locals above the locals
// that code has used: a track function, and a dynamic function's body, read
// back what they wrote. Outside any run a reflex's locals start at the
// bottom of the local stack.
TEST_F(AiDynamic, AReflexRunInsideAFunctionLeavesItsLocalsAlone) {
  std::vector<std::string> reflexes(10, "");
  reflexes[9] = "local int 0\nconst int 222\nkw 2200\nlocal int 4\nconst int 333\nkw 2200\nfunc 4101\nend";
  g_other = Object(Script({"end"}, {}, reflexes)[0]);
  const std::string writeThenWake =
      "local int 0\nconst int 111\nkw 2200\nlocal int 4\nconst int 112\nkw 2200\nfunc 4103\n"
      "local int 0\nfunc 4097\nlocal int 4\nfunc 4097\n";
  struct Case {
    const char* what;
    std::string track;
    i32 lowestBase;  // the reflex's locals start at or above it
  } cases[] = {
      {"track function", writeThenWake + "end", 8},
      {"dynamic function body", "body 1001\n" + writeThenWake + "body-end\ncall 1001\nargs-end\nend", 7168 + 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AI_tdst_Instance* inst = Load(c.track);
    g_values.clear();
    Run(Object(inst));
    ASSERT_EQ(g_values.size(), 3u) << Log();
    EXPECT_GE(g_values[0], c.lowestBase);
    EXPECT_EQ(g_values[1], 111);
    EXPECT_EQ(g_values[2], 112);
  }
  g_values.clear();
  EXPECT_EQ(AI_RunReflex(g_other, 9), 1);
  EXPECT_EQ(g_values, std::vector<i32>{0});
}

TEST_F(AiDynamic, ACallAfterApplyObjectRunsOnThatObject) {
  AI_tdst_Instance* inst = Load("body 1003\nfunc 4096\nbody-end\nfunc 4102\nkw 2054\ncall 1003\nargs-end\nfunc 4100\nend");
  OBJ_tdst_GameObject* me = Object(inst);
  g_other = OBJ_GameObject_Create(kBase);
  objects_.push_back(g_other);
  Run(me);
  EXPECT_EQ(g_ran, (std::vector<OBJ_tdst_GameObject*>{g_other, me}));
  EXPECT_EQ(AI_gpst_CurrentGameObject, me);
}

TEST_F(AiDynamic, CallsThatCannotBeMade) {
  // An id no table declares: an error line, the caller goes on.
  AI_tdst_Instance* inst = Load("call 99\nconst int 3\nargs-end\nfunc 4096\nend");
  Run(Object(inst));
  EXPECT_EQ(g_ran.size(), 1u);
  EXPECT_NE(Log().find("[Error] AI_EvalCat_DynCall() - no function 99 to call"), std::string::npos);
  // A body that waits: reported, the call ends.
  inst = Load("body 1004\nconst float 1.0\nfunc 7100\nbody-end\ncall 1004\nargs-end\nfunc 4096\nend");
  Run(Object(inst));
  EXPECT_EQ(g_ran.size(), 2u);
  EXPECT_NE(Log().find("stopped its track inside its body"), std::string::npos);
}

// A call whose arguments hold a call: the error path passes over the inner
// call's argument end too, and the caller goes on.
TEST_F(AiDynamic, ArgumentListsHoldingCallsAreSkippedWhole) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"unknown function, a call among its arguments", "call 99\ncall 1001\nargs-end\nargs-end\nfunc 4096\nend"},
      {"an argument that yields, after a call",
       "body 1001\nbody-end\ncall 1001\ncall 1002\nargs-end\nnode 2 2053 1\nargs-end\nfunc 4096\nend"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_ran.clear();
    AI_tdst_Instance* inst = Load(c.text);
    OBJ_tdst_GameObject* o = Object(inst);
    EXPECT_EQ(test::RunCatchingStops([&] { Run(o); }), "");
    EXPECT_EQ(g_ran.size(), 1u);
  }
}

// An element of a local array counts in the locals a nested call leaves
// alone.
TEST_F(AiDynamic, NestedCallsKeepOffTheCallersArrays) {
  // Each array's element lands where, counting only its dimension words,
  // the nested call's first local would begin (7168 + words + 128).
  struct Case {
    const char* what;
    const char* dims;     // sets the dimension words
    const char* element;  // indices, then the array node
  } cases[] = {
      {"one dimension", "local int 0\nconst int 64\nkw 2200\n", "const int 32\narray1 int 0\n"},
      {"two dimensions", "local int 0\nconst int 8\nkw 2200\nlocal int 4\nconst int 8\nkw 2200\n",
       "const int 4\nconst int 0\narray2 int 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_values.clear();
    const std::string at = c.element;
    AI_tdst_Instance* inst = Load(
        "body 1001\n" + std::string(c.dims) + at + "const int 111\nkw 2200\n"
        "call 1002\nargs-end\n" + at + "func 4097\nbody-end\n"
        "body 1002\nlocal int 0\nconst int 222\nkw 2200\nbody-end\n"
        "call 1001\nargs-end\nend");
    Run(Object(inst));
    EXPECT_EQ(g_values, std::vector<i32>{111});
  }
}

// A loop that never ends runs until the node that spends the budget and no
// further, in event code, in a call's arguments and in a call's body alike:
// with a budget of 9 the tenth node is the last, the fifth note the last one.
TEST_F(AiDynamic, LoopsEndOnTheNodeThatSpendsTheBudget) {
  struct Case {
    const char* what;
    const char* text;
    bool event;  // run as event code rather than as the track
    const char* line;
  } cases[] = {
      {"event code", "func 4096\nnode 2 2300 -1\nend", true, "node budget spent at event node 1"},
      {"a call's arguments", "body 1001\nbody-end\ncall 1001\nfunc 4096\nnode 2 2300 -1\nargs-end\nend", false,
       "node budget spent in function"},
      {"a call's body", "body 1001\nfunc 4096\nnode 2 2300 -1\nbody-end\ncall 1001\nargs-end\nend", false,
       "node budget spent in function"},
  };
  AI_gi_NodeBudget = 9;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_ran.clear();
    AI_tdst_Instance* inst = Load(c.text);
    OBJ_tdst_GameObject* o = Object(inst);
    const size_t before = Log().size();
    if (c.event) {
      AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = o;
      AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = inst;
      AI_InterpretNodes(inst->apst_Tracks[0]->pst_Nodes.get());
    } else {
      Run(o);
    }
    EXPECT_EQ(g_ran.size(), 5u);
    EXPECT_NE(Log().find(c.line, before), std::string::npos) << Log().substr(before);
    AI_ResetContext();
  }
  AI_gi_NodeBudget = AI_C_NodeBudget;
}

// Calls among a call's arguments nest without a body running: 2,048 of them
// fit the frames, the next is refused with an error line and passed over,
// and the caller goes on.
TEST_F(AiDynamic, CallsNestedInArgumentsStopAtTheFramesEnd) {
  for (int depth : {2048, 2049}) {
    SCOPED_TRACE(depth);
    std::string text = "body 1001\nbody-end\n";
    for (int i = 0; i < depth; ++i) text += "call 1001\n";
    for (int i = 0; i < depth; ++i) text += "args-end\n";
    g_ran.clear();
    AI_tdst_Instance* inst = Load(text + "func 4096\nend");
    const size_t before = Log().size();
    Run(Object(inst));
    EXPECT_EQ(g_ran.size(), 1u);
    EXPECT_EQ(Log().find("too many nested calls, function 1001 not called", before) != std::string::npos,
              depth > 2048);
    EXPECT_EQ(AI_gi_FrameStackLevel, 0);
    EXPECT_EQ(AI_gi_FunctionStackLevel, 0);
  }
}

TEST_F(AiDynamic, StopsInsideBodies) {
  AI_tdst_Instance* inst = Load("body 1005\ncall 1005\nargs-end\nbody-end\ncall 1005\nargs-end\nend");
  OBJ_tdst_GameObject* o = Object(inst);
  EXPECT_EQ(test::RunCatchingStops([&] { Run(o); }), "AI Engine Error: DynAIFunction:Local Dynamic stack is full");
  AI_ResetContext();
  inst = Load("body 1006\nkw 2107\nbody-end\ncall 1006\nargs-end\nend");
  OBJ_tdst_GameObject* p = Object(inst);
  EXPECT_EQ(test::RunCatchingStops([&] { Run(p); }), "The function [ReturnTrack] cannot be use inside a function")
      << Log();
  AI_ResetContext();
}

}  // namespace

}  // namespace ai_run_test
