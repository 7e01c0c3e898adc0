// What every compiled model shares: the result contract of table routines,
// the link-table adapter, the reference cache stamped with the world-load
// counter, the procedure frame around the four AI context globals, typed
// access to variables by byte position, the message and track-switch idioms,
// the empty report routine and the float-to-int rules.
//
// A table routine is the native form of one script function: `int Name()`,
// acting on AI_gpst_CurrentGameObject and AI_gpst_CurrentInstance as the AI
// pass set them, returning MOD_C_Done or a result to pass on. A procedure is
// a script sub-routine only compiled code calls: `void Name(object, params...,
// out-params...)`, opening a MOD_ProcFrame first.
#pragma once
#include <cstddef>
#include <cstring>

#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_records.h"
#include "ai/library/ai_msg.h"
#include "base/math/math.h"
#include "platform/p32.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
extern AI_tdst_Instance* AI_gpst_UniverseInstance;
extern i32 WOR_gi_LoadCounter;

// ---------------------------------------------------------------------------
// Results of a table routine (AI_RunInstance reads them).

constexpr int MOD_C_Done = 1000;  // the frame's run ends normally
constexpr int MOD_C_Keep = 0;     // the node slot stays as it is

// A result of a nested call (AI_EvalFunc_AIExecute_C,
// AI_EvalFunc_AITrackCurChangeNow_C) that the caller returns at once.
inline bool MOD_PassOn(u32 result) { return result != static_cast<u32>(MOD_C_Done); }

// ---------------------------------------------------------------------------
// The link table.

using MOD_tdpfnRoutine = int (*)();

// The row routine of a table routine: the AI pass calls it with the
// interpreter's arguments, which compiled code does not use.
template <MOD_tdpfnRoutine F>
u32 MOD_Native(AI_tdst_Function*, i32*, u32, i32) {
  return static_cast<u32>(F());
}

struct MOD_tdst_LinkRow {
  i32 i_Row;           // row number in the table of every model
  u32 ul_Key;          // key of the function's ".ofc" file
  bool b_Provisional;  // no description gives this row's key: ours until one does
  AI_tdpfnNative pfn_Native;
  const char* sz_Name;
};

// The key of a row that no description gives a key: ours, in a range no
// data key uses, until one does.
constexpr u32 MOD_ProvisionalKey(i32 row) { return 0xFE000000u + static_cast<u32>(row); }

// The rows of one model folder. Each folder declares its rows in its own
// links file (`<model>_links.cpp`) and defines its table there with
// MOD_LINK_TABLE(<Model>, rows); the list in links.cpp names every table by
// the same <Model>, in the order of their rows.
struct MOD_tdst_LinkTable {
  const char* sz_Model;
  const MOD_tdst_LinkRow* pst_Rows;
  i32 i_NbRows;
};
#define MOD_LINK_TABLE(Model, rows)                              \
  extern const MOD_tdst_LinkTable MOD_gst_##Model##LinkTable; \
  const MOD_tdst_LinkTable MOD_gst_##Model##LinkTable = {#Model, rows, static_cast<i32>(sizeof(rows) / sizeof((rows)[0]))}

// Every folder's table, in the order of their rows.
extern const MOD_tdst_LinkTable* const MOD_gapst_LinkTables[];
extern const i32 MOD_gi_NbLinkTables;

// Rows 359-416: the hero model.
extern const MOD_tdst_LinkRow MOD_gast_HeroLinks[];
extern const i32 MOD_gi_NbHeroLinks;
constexpr i32 MOD_C_FirstHeroRow = 359;
constexpr i32 MOD_C_LastHeroRow = 416;
// The small models compiled after the hero end at row 428.
constexpr i32 MOD_C_LastRowAfterHero = 428;

// The Global model's rows: their keys are known, their row numbers are not
// (i_Row -1).
extern const MOD_tdst_LinkRow MOD_gast_GlobalLinks[];
extern const i32 MOD_gi_NbGlobalLinks;

// Rows 310-317: the sector zone.
extern const MOD_tdst_LinkRow MOD_gast_SectorLinks[];
extern const i32 MOD_gi_NbSectorLinks;

// Rows 318-323: the sector manager.
extern const MOD_tdst_LinkRow MOD_gast_SectorManagerLinks[];
extern const i32 MOD_gi_NbSectorManagerLinks;

// The main camera's rows built so far.
extern const MOD_tdst_LinkRow MOD_gast_CameraLinks[];
extern const i32 MOD_gi_NbCameraLinks;

// The in-game interface's rows built so far.
extern const MOD_tdst_LinkRow MOD_gast_MenusLinks[];
extern const i32 MOD_gi_NbMenusLinks;

// Rows 359-428 (the hero and the small models after it) as
// AI_SetCompiledLinks takes them, with the terminator: for a test world.
const AI_tdst_CompiledLink* MOD_HeroLinkTable(i32* count);
// Installs the link table made of the tables' rows in order, then the
// terminator. A row whose key an earlier row has is left out, with an
// "[Error]" line naming both rows. Answers the rows installed with the
// terminator.
i32 MOD_InstallLinkTables(const MOD_tdst_LinkTable* const* tables, i32 count);
// The game's link table: every folder's rows. With more than one row the
// loader is in compiled mode: functions read from a binarized stream lose
// their nodes, so interpreted scripts are read in the plain form.
void MOD_InstallLinkTable();

// ---------------------------------------------------------------------------
// Actor codes and instances of object references.

// Code 1 gives the main actor, code 2 the special actor, anything else itself.
u32 AIC_ResolveSpecialActor(u32 reference);
OBJ_tdst_GameObject* MOD_Object(u32 reference);
// The universe instance when the reference is the universe object; codes 1
// and 2 resolved first; else the instance of the object's behaviour part.
AI_tdst_Instance* AIC_GetObjectInstance(u32 reference);

// An object variable: 0 for none, 1 and 2 for the actor slots (kept as they
// are and replaced at each use), else an object word.
struct MOD_tdst_ObjRef {
  u32 ul_Word;
  OBJ_tdst_GameObject* Get() const { return MOD_Object(ul_Word); }
  void Set(OBJ_tdst_GameObject* o) { ul_Word = plat::PtrToWord(o); }
};
static_assert(sizeof(MOD_tdst_ObjRef) == 4);

// ---------------------------------------------------------------------------
// The reference cache.

// Entry of a table routine: true (and the stamp of AI_gpst_CurrentFunction
// set to WOR_gi_LoadCounter) when the routine must resolve its references
// again in its fixed order.
bool MOD_RoutineMustResolve();

// The static stamp of a procedure that resolves references.
struct MOD_tdst_ProcStamp {
  i32 i_Stamp = -1;
  bool MustResolve() {
    if (i_Stamp == WOR_gi_LoadCounter) return false;
    i_Stamp = WOR_gi_LoadCounter;
    return true;
  }
};

// AI_ResolveRef for one reference type.
u32 MOD_ResolveObject(u32 key);
AI_tdst_Function* MOD_ResolveFunction(u32 key);
AI_tdst_Model* MOD_ResolveModel(u32 key);
u32 MOD_ResolveSound(u32 key);

// The function of a key, resolved again after each world load.
template <u32 Key>
AI_tdst_Function* MOD_FunctionOfKey() {
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Function* s_function = nullptr;
  if (s_stamp.MustResolve()) s_function = MOD_ResolveFunction(Key);
  return s_function;
}

// The object of a key, resolved again after each world load (0: none).
template <u32 Key>
u32 MOD_ObjectOfKey() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_object = 0;
  if (s_stamp.MustResolve()) s_object = MOD_ResolveObject(Key);
  return s_object;
}

// ---------------------------------------------------------------------------
// Layouts of model variables and their binding to a variables file.

enum class MOD_VarKind : u8 { Int, Float, Vector, Object, Function, Array1, Array2, Sound, Array3, Message };

// One variable of a model's layout. Arrays give their element kind and their
// header words (1-D: {count}; 2-D: {w0, w1}, element (i, j) at i + j x w1,
// i < w1, j < w0; 3-D: {w0, w1, w2}, element (i, j, k) at i + (j + k x w1) x
// w2, i < w2, j < w1, k < w0). Plain tables are one row per element.
struct MOD_tdst_VarLayout {
  u32 ul_Position;
  MOD_VarKind e_Kind;
  MOD_VarKind e_Element;
  u32 aul_Dims[3];
  const char* sz_Name;
};

struct MOD_tdst_Model {
  const char* sz_Name;
  const MOD_tdst_VarLayout* pst_Layout;
  i32 i_NbLayout;
};

// Bytes a layout row takes in the buffer.
u32 MOD_LayoutBytes(const MOD_tdst_VarLayout& row);
// The file's type id of a kind (33 int, 34 float, 37 vector, 40 object, 39 AI function, 41 message, 47 sound
// event).
i32 MOD_KindTypeId(MOD_VarKind kind);

// Whether the instance's variables file declares every position of the
// layout with its type (arrays with their dimensions) inside the buffer.
// The answer is kept per (layout, variables record) until the next world
// load and found again in constant time; a refusal logs one "[Error]" line
// naming the first bad position, once per load.
bool MOD_Bind(const MOD_tdst_Model& model, AI_tdst_Instance* instance);
// The check itself, without keeping the answer or logging: -1 when the
// variables fit, else the index of the first layout row that does not.
i32 MOD_CheckLayout(const MOD_tdst_Model& model, const AI_tdst_Vars* vars);
// Layout checks MOD_Bind ran since the process started (diagnostics).
u32 MOD_LayoutChecks();
// Forgets every kept answer (tests).
void MOD_ForgetBindings();

// The variable buffer of an instance seen through a layout struct, null when
// the instance has no buffer or its variables do not bind.
template <class T>
T* MOD_VarsOf(const MOD_tdst_Model& model, AI_tdst_Instance* instance) {
  if (!instance || !MOD_Bind(model, instance)) return nullptr;
  return reinterpret_cast<T*>(instance->pc_VarsBuffer.get());
}

// ---------------------------------------------------------------------------
// Typed access by byte position.

struct MOD_tdst_Vector {
  float x, y, z;
};
static_assert(sizeof(MOD_tdst_Vector) == 12);

inline i32 MOD_GetInt(const u8* vars, u32 at) {
  i32 v;
  std::memcpy(&v, vars + at, 4);
  return v;
}
inline void MOD_SetInt(u8* vars, u32 at, i32 v) { std::memcpy(vars + at, &v, 4); }
inline float MOD_GetFloat(const u8* vars, u32 at) {
  float v;
  std::memcpy(&v, vars + at, 4);
  return v;
}
inline void MOD_SetFloat(u8* vars, u32 at, float v) { std::memcpy(vars + at, &v, 4); }
inline void MOD_GetVector(const u8* vars, u32 at, MATH_tdst_Vector* out) { std::memcpy(out, vars + at, 12); }
inline void MOD_SetVector(u8* vars, u32 at, const MATH_tdst_Vector* v) { std::memcpy(vars + at, v, 12); }
inline u32 MOD_GetObjectWord(const u8* vars, u32 at) { return static_cast<u32>(MOD_GetInt(vars, at)); }
inline void MOD_SetObjectWord(u8* vars, u32 at, u32 w) { MOD_SetInt(vars, at, static_cast<i32>(w)); }

// An object with its model variables, read and written by byte position.
struct MOD_tdst_ObjectVars {
  OBJ_tdst_GameObject* o;
  u8* v;  // null when the variables do not bind
  explicit operator bool() const { return v != nullptr; }
  i32 Int(u32 at) const { return MOD_GetInt(v, at); }
  void SetInt(u32 at, i32 x) const { MOD_SetInt(v, at, x); }
  float Float(u32 at) const { return MOD_GetFloat(v, at); }
  void SetFloat(u32 at, float x) const { MOD_SetFloat(v, at, x); }
  MATH_tdst_Vector Vec(u32 at) const {
    MATH_tdst_Vector x;
    MOD_GetVector(v, at, &x);
    return x;
  }
  void SetVec(u32 at, const MATH_tdst_Vector& x) const { MOD_SetVector(v, at, &x); }
  u32 Word(u32 at) const { return MOD_GetObjectWord(v, at); }
  OBJ_tdst_GameObject* Obj(u32 at) const { return MOD_Object(Word(at)); }
  void SetObj(u32 at, OBJ_tdst_GameObject* x) const { MOD_SetObjectWord(v, at, plat::PtrToWord(x)); }
};

// Element of an AI array variable through the library's addressing (type
// rows 1 int, 2 float, 3 vector, 5 AI function, 6 object).
u8* MOD_Element1D(i32 row, u8* array, i32 i);
u8* MOD_Element2D(i32 row, u8* array, i32 i, i32 j);
u8* MOD_Element3D(i32 row, u8* array, i32 i, i32 j, i32 k);

// A scratch word that a bad index reads and writes in place of the variables
// (with an "[Error]" line naming the model's table and the index).
u8* MOD_BadIndex(const char* table, i32 index);

// A 1-D AI array inside a layout struct: its header word, then N elements.
template <class T, u32 N>
struct MOD_tdst_Array1 {
  u32 ul_Count;
  T at[N];
  T& operator[](i32 i) {
    if (i < 0 || static_cast<u32>(i) >= N) return *reinterpret_cast<T*>(MOD_BadIndex("array", i));
    return at[i];
  }
};

// A 2-D AI array: header words {w0, w1}, element (i, j) at i + j x w1.
template <class T, u32 W0, u32 W1>
struct MOD_tdst_Array2 {
  u32 aul_Dims[2];
  T at[W0 * W1];
  T& operator()(i32 i, i32 j) {
    if (i < 0 || static_cast<u32>(i) >= W1 || j < 0 || static_cast<u32>(j) >= W0)
      return *reinterpret_cast<T*>(MOD_BadIndex("array", i < 0 || static_cast<u32>(i) >= W1 ? i : j));
    return at[i + j * W1];
  }
};

// A run of plain words the compiled code indexes itself, only inside its length.
template <class T, u32 N>
struct MOD_tdst_Table {
  T at[N];
  T& operator[](i32 i) {
    if (i < 0 || static_cast<u32>(i) >= N) return *reinterpret_cast<T*>(MOD_BadIndex("table", i));
    return at[i];
  }
};

// ---------------------------------------------------------------------------
// Float to int.

// A float stored into an int variable: nearest, ties to even.
i32 MOD_FloatToInt(float f);
// A float passed as an int parameter of a library routine: cut toward zero.
i32 MOD_FloatArgToInt(float f);

// ---------------------------------------------------------------------------
// The procedure frame: the four context globals saved, switched to the
// object and its instance, restored on every exit. Reads and writes of
// another object's variables use it too.

class MOD_ProcFrame {
 public:
  explicit MOD_ProcFrame(OBJ_tdst_GameObject* object);
  // An object reference (codes 1 and 2 stand for the actors).
  explicit MOD_ProcFrame(u32 reference);
  ~MOD_ProcFrame();
  MOD_ProcFrame(const MOD_ProcFrame&) = delete;
  MOD_ProcFrame& operator=(const MOD_ProcFrame&) = delete;

  OBJ_tdst_GameObject* Object() const { return object_; }
  AI_tdst_Instance* Instance() const { return instance_; }
  // The instance's variable buffer (null without one).
  u8* Vars() const;

 private:
  void Enter(OBJ_tdst_GameObject* object, AI_tdst_Instance* instance);

  OBJ_tdst_GameObject* object_ = nullptr;
  AI_tdst_Instance* instance_ = nullptr;
  AI_tdst_Instance* savedCurrentInstance_;
  AI_tdst_Instance* savedApplyInstance_;
  OBJ_tdst_GameObject* savedApplyObject_;
  OBJ_tdst_GameObject* savedCurrentObject_;
};

// Another object's int, float, vector or object variable at a byte position,
// read or written inside a frame on that object; false (and nothing written)
// when the object has no instance or the position lies outside its buffer.
bool MOD_ReadOtherVar(u32 reference, u32 at, void* out, u32 bytes);
bool MOD_WriteOtherVar(u32 reference, u32 at, const void* value, u32 bytes);

// A cached address of another object's variable, taken when the routine
// resolves its references; null when the object has no instance, or its
// variables do not declare the position with the type.
u8* MOD_CacheOtherVar(u32 reference, u32 at, MOD_VarKind kind);

// ---------------------------------------------------------------------------
// Idioms.

// A message that starts zeroed.
inline AI_tdst_Message MOD_NewMessage() {
  AI_tdst_Message m{};  // value-initialised: every field zero
  return m;
}

// The message loop: calls handle(message) for every message of the object's
// box, the latest first; the box shrinks by one each time.
template <class F>
void MOD_ForEachMessage(OBJ_tdst_GameObject* object, F&& handle) {
  for (i32 guard = 0; AI_EvalFunc_MSGGetNumber_C(object) != 0 && guard < 256; ++guard) {
    AI_tdst_Message* m = AI_EvalFunc_MSGGetNext_C(object);
    if (!m) break;
    handle(*m);
  }
}

// A behaviour names its successor on the current track: the switch, -1 into
// the running node slot, the normal end.
int MOD_SwitchCurrentTrack(AI_tdst_Function* next);
// The same with an explicit track of the current object's instance.
int MOD_SwitchTrack(i32 track, AI_tdst_Function* next);
// The script's return: -1 into the node slot, the normal end.
int MOD_Return();

// The empty routine the models report errors and debug drawing to.
template <class... A>
inline void MOD_Report(A&&... args) {
  AI_EmptyHook(args...);
}


// ---------------------------------------------------------------------------
// Shared routines of the compiled models.

// The models' diagnostic sink: the text goes to the game's log as the
// model error report's does, and (with the object it names, as a 32-bit
// word) to the call log, where tests read it.
void AIC_ReportError(const char* text);
void AIC_ReportError(const char* text, OBJ_tdst_GameObject* about);
// Sends the target (codes 1 and 2 stand for the actors) a cleared message
// from the object with the id and type word; nothing for no target.
void AIC_SendMessageIdType(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* target, i32 id, i32 type);

// A voice line of the bank queued on the speaker (the call log sees it).
void MOD_SayLine(OBJ_tdst_GameObject* speaker, i32 bank, i32 line, i32 mode, float delay);

// A light beam on the object: a graphic effect of type 1 with flag bits 0
// and 2 on, its start and end points (vector parameters 1200 and 1201), its
// width (float 1000), its glow spread (float 1001), the colour word 1100
// (0x4C9B8474) and the first graphic element of `look`. Answers the effect's
// id. The call log sees the object, the points, the width and the spread.
i32 MOD_AddLightBeam(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* start, const MATH_tdst_Vector* end,
                     float width, float spread, OBJ_tdst_GameObject* look);

// 1 when every coordinate difference, as a 32-bit float, is zero (-0
// included); equal infinities differ.
i32 AIC_VectorsEqual(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);

// Table routines: the current object's message box on (and its AI priority
// 100), or every message of its box taken and dropped.
int AIC_InitMessagesPriority100();
// The same routine as the level scripts' tables name it.
inline int Shared_ActivateMessagesPriority100() { return AIC_InitMessagesPriority100(); }
int AIC_InitMessages();
int AIC_DrainMessages();

// Procedures whose bodies only give a constant.
template <class... A>
inline i32 AIC_ReturnZero(A&&...) {
  return 0;
}
template <class... A>
inline i32 ReturnMinusOne(A&&...) {
  return -1;
}

// The bit procedures on the i32 variable at a byte position of the object:
// set (on non-zero) or clear bit n; out = the variable & (1 << n), the bit
// itself. A bit outside 0-31 or a position outside the object's variables
// changes nothing and tests as 0.
void MOD_SetFlagBitAt(u32 at, OBJ_tdst_GameObject* object, i32 bit, i32 on);
void MOD_TestFlagBitAt(u32 at, OBJ_tdst_GameObject* object, i32* out, i32 bit);
// The first word's setter takes any bit number modulo 32 (33 is bit 1).
inline void AIC_SetFlagBit(OBJ_tdst_GameObject* o, i32 bit, i32 on) { MOD_SetFlagBitAt(0, o, bit & 31, on); }
inline void AIC_TestFlagBit(OBJ_tdst_GameObject* o, i32* out, i32 bit) { MOD_TestFlagBitAt(0, o, out, bit); }
#define MOD_FLAG_BIT_AT(N)                                                                                      \
  inline void AIC_SetFlagBit##N(OBJ_tdst_GameObject* o, i32 bit, i32 on) { MOD_SetFlagBitAt(N, o, bit, on); } \
  inline void AIC_TestFlagBit##N(OBJ_tdst_GameObject* o, i32* out, i32 bit) { MOD_TestFlagBitAt(N, o, out, bit); }
MOD_FLAG_BIT_AT(4)
MOD_FLAG_BIT_AT(8)
MOD_FLAG_BIT_AT(12)
MOD_FLAG_BIT_AT(16)
MOD_FLAG_BIT_AT(20)
MOD_FLAG_BIT_AT(24)
MOD_FLAG_BIT_AT(28)
MOD_FLAG_BIT_AT(32)
MOD_FLAG_BIT_AT(36)
MOD_FLAG_BIT_AT(44)
MOD_FLAG_BIT_AT(48)
MOD_FLAG_BIT_AT(52)
#undef MOD_FLAG_BIT_AT

// ---------------------------------------------------------------------------
// A model's state in the factory: up to seven slots, each an int or a float
// variable of the object; a float holding a game time (a timer's start) is
// kept relative to the time of storing, 0 staying 0.

enum class MOD_SlotKind : u8 { Int, Float, Time };
struct MOD_tdst_SavedSlot {
  u32 ul_Position;  // byte position of the variable
  MOD_SlotKind e_Kind;
};
constexpr i32 MOD_C_SavedSlots = 7;

// Inside a frame on the object: with an owner key other than -1, finds or
// creates the key's factory data and writes the slots in order (slot i from
// slots[i]). Returns false (nothing stored) for key -1.
bool MOD_StoreState(u8* vars, i32 ownerKey, const MOD_tdst_SavedSlot* slots, i32 count);
// Inside a frame on the object: reads the slots back into the variables when
// the key's factory data exists; false (the variables untouched) otherwise.
bool MOD_RestoreState(u8* vars, i32 ownerKey, const MOD_tdst_SavedSlot* slots, i32 count);
