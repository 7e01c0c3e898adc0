// A small world around the companion: her instance (the companion layout)
// in actor slot 1, a hero object in slot 0 under the hero's key (his
// carrying point at byte 3648), order objects with the order variables, an
// object whose buffer is too short for them, order triggers, a sand bird of
// the bird's model key, an object of an interactive model, the view object,
// the listener hub and the actor list under their keys, the factory emptied
// around each test, the game time and the frame time under the test's
// control, and the call log.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_obj.h"
#include "base/clock/engine_clock.h"
#include "engine/ani/ani.h"
#include "models/enemies/sand_bird/sand_bird.h"
#include "models/companion/selun/selun.h"
#include "models/companion/selun_order_trigger/selun_order_trigger.h"
#include "models/runtime/small_model_world.h"
#include "models/enemies/soldier_files.h"
#include "models/enemies/enemy_models.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/camera/camera_instance.h"

namespace companiontest {

using V = MATH_tdst_Vector;
using Strings = std::vector<std::string>;

constexpr u32 kRegistryKey = 0x080003b6u, kRegistryVars = 0x6E0F0001u, kRegistryModel = 0x6E0F0002u,
              kRegistryInstance = 0x6E0F0003u;
constexpr u32 kHeroKey = 0xcc000431u, kViewKey = 0xcc000403u, kHubKey = 0xb60024a9u, kActorListKey = 0x08002717u;
constexpr u32 kHiddenKey = 0x33000767u;
constexpr u32 kInitKey = 0x33000689u, kReadKey = 0x0a000552u, kSendKey = 0x0a000554u, kTriggerInitKey = 0x0a000555u;
constexpr u32 kStopKey = 0x0a000559u, kWaitKey = 0x6400052du, kBusyKey = 0x33000764u;
constexpr u32 kWallEndKey = 0x6c0001cdu, kRetrievedKey = 0x6c0001b8u, kRetrievedStandingKey = 0x6c0001c7u;
constexpr u32 kFollowKey = 0x6E124070u;  // a function of her own tracks
// Her own table routines.
constexpr u32 kBhvFollowKey = 0x3300068cu, kBhvLookKey = 0x0a000546u, kBhvDeadKey = 0x0a00051cu;
constexpr u32 kReadMessagesKey = 0x0a0004e9u, kSupervisorKey = 0x33000695u, kRemoveKey = 0x3300068au;
constexpr u32 kTurnActionKey = 0x0a000511u, kLedgeKey = 0x33000756u;
constexpr u32 kBirdModel = 0x33000908u, kInteractiveModel = 0x0a0004d2u;
// Instances of one model take consecutive keys from the instance key upwards. Six orders occupy
// 0x6E124010 to 0x6E124015, so a larger count must stay below the next block at 0x6E124020.
constexpr u32 kOrderVars = 0x6E124001u, kOrderModel = 0x6E124002u, kOrderInstance = 0x6E124010u;
constexpr u32 kShortVars = 0x6E124003u, kShortModel = 0x6E124004u, kShortInstance = 0x6E124020u;
constexpr u32 kTriggerVars = 0x6E124005u, kTriggerModel = 0x6E124006u, kTriggerInstance = 0x6E124030u;
constexpr u32 kBirdVars = 0x6E124007u, kBirdInstance = 0x6E124040u;
constexpr u32 kHeroVars = 0x6E124008u, kHeroModel = 0x6E124009u, kHeroInstance = 0x6E124050u;
constexpr u32 kInteractiveVars = 0x6E12400Au, kInteractiveInstance = 0x6E124060u;
// SetUp writes this many instance files and LoadCompanion makes an object of each, so both loops
// depend on these two counts. There is one order object more than she has slots (0 to 4).
constexpr i32 kOrders = 6, kTriggers = 3;
constexpr u32 kCarryPoint = 3648;

using K = MOD_VarKind;
// Each row gives a byte offset, the kind of the variable and its name. The offsets 4, 16, 20 and
// 40 have no constant here, and the scripted action tests write them as plain numbers.
inline const MOD_tdst_VarLayout kOrderRows[] = {
    {4, K::Float, K::Float, {}, "f_OrderWindowEnd"},
    {SelunOrderVar::f_OrderWaitTime, K::Float, K::Float, {}, "f_OrderWaitTime"},
    {SelunOrderVar::f_OrderAction, K::Float, K::Float, {}, "f_OrderAction"},
    {16, K::Int, K::Int, {}, "i_OrderTimeMode"},
    {20, K::Float, K::Float, {}, "f_OrderPeak"},
    {SelunOrderVar::i_OrderPriority, K::Int, K::Int, {}, "i_OrderPriority"},
    {40, K::Int, K::Int, {}, "i_OrderTimePercent"},
    {SelunOrderVar::i_OrderKind, K::Int, K::Int, {}, "i_OrderKind"},
    {SelunOrderVar::o_OrderObject, K::Object, K::Object, {}, "o_OrderObject"},
    {SelunOrderVar::o_OrderPlace, K::Object, K::Object, {}, "o_OrderPlace"},
    {SelunOrderVar::b_OrderDone, K::Int, K::Int, {}, "b_OrderDone"},
};
// The row count is written by hand and has to follow the table above. A row added without raising
// 11 would stay outside the layout.
inline const MOD_tdst_Model kOrderLayout = {"OrderObject", kOrderRows, 11};
// The one variable lies at byte 0, so an order offset such as 20 or 40 is beyond what this model
// declares.
inline const MOD_tdst_VarLayout kWordRow[] = {{0, K::Int, K::Int, {}, "i_Word"}};
inline const MOD_tdst_Model kWordLayout = {"Word", kWordRow, 1};
// A used target: its reference object, lever value, told object and wait.
inline const MOD_tdst_VarLayout kUsedRows[] = {{0, K::Object, K::Object, {}, "o_Reference"},
                                               {12, K::Float, K::Float, {}, "f_Lever"},
                                               {16, K::Object, K::Object, {}, "o_Told"},
                                               {20, K::Float, K::Float, {}, "f_SnapWait"}};
inline const MOD_tdst_Model kUsedLayout = {"UsedTarget", kUsedRows, 4};
// One row is enough here: declaring an object at byte 3648 makes the hero's variables reach as far
// as his carrying point, and nothing in front of it needs a name.
inline const MOD_tdst_VarLayout kHeroRows[] = {{kCarryPoint, K::Object, K::Object, {}, "o_CarryPoint"}};
inline const MOD_tdst_Model kHeroLayout = {"Hero", kHeroRows, 1};

// Gives the object's word in decimal, the form in which the call log names objects, so expected
// log lines can be put together from strings.
inline std::string W(const void* o) { return std::to_string(plat::PtrToWord(o)); }

class CompanionWorld : public smalltest::SmallModelWorld {
 protected:
  // Prepares only what has to be known before the load: the clock, the placeholder files and the
  // writer. No companion exists yet. A test or a derived fixture may still extend extraFiles_ and
  // extraWriter_, and then calls LoadCompanion.
  void SetUp() override {
    SmallModelWorld::SetUp();
    // The game time is global, so the old value is kept for TearDown. Otherwise the 100.0 set here
    // would still be there for whatever test runs next.
    savedTime_ = ENG_gf_GameTime;
    ENG_gf_GameTime = 100.0f;
    ENG_gf_FrameTime = 0.5f;
    // Four zero bytes stand as the file of each key, so that BIG_KeyToPos has an entry to find
    // when LoadCompanion registers live objects under the hero, view, hub and actor list keys.
    for (u32 key : {kHeroKey, kViewKey, kHubKey, kActorListKey, kHiddenKey, kRegistryKey})
      extraFiles_.push_back({key, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      std::string error;
      // Writes one model as a chain of files: the laid out variables, the model that refers to
      // them as .ova, and `count` instances under consecutive keys. A layout that cannot be built
      // is reported as a test failure with its error text.
      auto add = [&](const MOD_tdst_Model& layout, u32 vars, u32 model, u32 instance, int count) {
        aitool::Vars v;
        EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(layout), &v, &error)) << error;
        b.AddFile(vars, aitool::VarsFile(v));
        b.AddFile(model, aitool::ModelFile({{vars, ".ova"}}));
        for (int i = 0; i < count; ++i) b.AddFile(instance + static_cast<u32>(i), aitool::InstanceFile(model, 0));
      };
      add(kOrderLayout, kOrderVars, kOrderModel, kOrderInstance, kOrders);
      add(kWordLayout, kShortVars, kShortModel, kShortInstance, 1);
      add(SELUNORDERTRIGGER_gst_Model, kTriggerVars, kTriggerModel, kTriggerInstance, kTriggers);
      add(SANDBIRD_gst_Model, kBirdVars, kBirdModel, kBirdInstance, 1);
      add(kHeroLayout, kHeroVars, kHeroModel, kHeroInstance, 1);
      add(kUsedLayout, kInteractiveVars, kInteractiveModel, kInteractiveInstance, 1);
      // A combat hub, for tests whose actor list keeps its variables, an
      // actor registry and the enemy models.
      soldiertest::WriteHub(b);
      add(ACTORMANAGER_gst_Model, kRegistryVars, kRegistryModel, kRegistryInstance, 1);
      enemytest::AddEnemyModels(b);
      camtest::WriteCamera(b);
    };
  }
  void TearDown() override {
    ENG_gf_GameTime = savedTime_;
    SmallModelWorld::TearDown();
  }

  // Loads the world: the companion with the initial words (her order slots
  // empty, no current order, no factory key, her timer stopped unless
  // given) running `tracks`.
  // `more` rows join her link table (their keys leave the plain functions).
  void LoadCompanion(std::map<std::string, std::vector<u32>> initial = {}, const u32 (&tracks)[5] = {0, 0, 0, 0, 0},
                     const std::vector<modtest::Row>& more = {}) {
    // try_emplace leaves an entry alone that the caller has already given, so these three are
    // defaults and not overrides. The word 0xFFFFFFFF reads as -1 when taken as an int.
    initial.try_emplace("mi_CurrentOrder", std::vector<u32>{0xFFFFFFFFu});
    initial.try_emplace("mk_SaveOwner", std::vector<u32>{0xFFFFFFFFu});
    initial.try_emplace("mf_LifeTimer", std::vector<u32>{aitool::FloatWord(-1.0f)});
    std::vector<modtest::Row> rows = {{kInitKey, MOD_Native<Selun_Init686>},
                                            {kReadKey, MOD_Native<SelunOrderTrigger_ReadMessages>},
                                            {kSendKey, MOD_Native<SelunOrderTrigger_SendOrder>},
                                            {kTriggerInitKey, MOD_Native<SelunOrderTrigger_Init>},
                                            {kBhvFollowKey, MOD_Native<Selun_Bhv_Follow>},
                                            {kBhvLookKey, MOD_Native<Selun_Bhv_Look>},
                                            {kBhvDeadKey, MOD_Native<Selun_Bhv_Dead>},
                                            {kReadMessagesKey, MOD_Native<Selun_ReadMessages>},
                                            {kSupervisorKey, MOD_Native<Selun_Supervisor>},
                                            {kRemoveKey, MOD_Native<Selun_Remove>},
                                            {kTurnActionKey, MOD_Native<Selun_Bhv_TurnAction>},
                                            {kLedgeKey, MOD_Native<Selun_Bhv_Ledge>}};
    std::vector<u32> plain;
    for (u32 key : {kStopKey, kWaitKey, kBusyKey, kWallEndKey, kRetrievedKey, kRetrievedStandingKey, kFollowKey}) {
      // A key that `more` links to a real routine must not be linked a second time as a plain
      // function. The action tests, for example, supply routines for kWaitKey and kBusyKey, which
      // leaves five of these seven keys plain.
      bool routine = false;
      for (const modtest::Row& r : more) routine = routine || r.key == key;
      if (!routine) plain.push_back(key);
    }
    rows.insert(rows.end(), more.begin(), more.end());
    LoadModel(SELUN_gst_Model, initial, rows, tracks, 1, plain);
    // LoadModel leaves the object it loaded in hero_, which in this world is the companion. The
    // hero himself is player_, made below from his own instance.
    companion_ = hero_;
    OBJ_gpst_SpecialActor = companion_;
    player_ = Object(OwnInstance(kHeroInstance));
    // The hero is reachable both through his key and through OBJ_gpst_MainActor. The two have to
    // name the same object, or code using one way would act on a different hero than code using
    // the other.
    LOA_AddAddress(BIG_KeyToPos(kHeroKey), player_);
    OBJ_gpst_MainActor = player_;
    // Orders and triggers are appended and never cleared, so a fixture should load once. After a
    // second load orders_[0] would still be the object of the first one.
    for (i32 i = 0; i < kOrders; ++i) orders_.push_back(Object(OwnInstance(kOrderInstance + static_cast<u32>(i))));
    shortObject_ = Object(OwnInstance(kShortInstance));
    for (i32 i = 0; i < kTriggers; ++i)
      triggers_.push_back(Object(OwnInstance(kTriggerInstance + static_cast<u32>(i))));
    bird_ = Object(OwnInstance(kBirdInstance));
    interactive_ = Object(OwnInstance(kInteractiveInstance));
    // The view object is the main camera, real, outside the world's pass.
    view_ = Object(camtest::LoadCamera());
    view_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    LOA_AddAddress(BIG_KeyToPos(kViewKey), view_);
    hub_ = Loose();
    LOA_AddAddress(BIG_KeyToPos(kHubKey), hub_);
    actorList_ = Loose();
    LOA_AddAddress(BIG_KeyToPos(kActorListKey), actorList_);
    calls_.Clear();
  }

  // Follows the chain without checks, so the object needs a behaviour with an AI instance. The
  // pointer leads into the live buffer, and a write through it is seen by the very next routine
  // that runs.
  static u8* VarsOf(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  u8* Her() { return VarsOf(companion_); }
  i32 Int(u32 at) { return MOD_GetInt(Her(), at); }
  float Float(u32 at) { return MOD_GetFloat(Her(), at); }
  u32 Word(u32 at) { return MOD_GetObjectWord(Her(), at); }
  void SetInt(u32 at, i32 v) { MOD_SetInt(Her(), at, v); }
  void SetFloat(u32 at, float v) { MOD_SetFloat(Her(), at, v); }
  // References are stored as 32-bit words, not as pointers. That is why tests compare Word(at)
  // with plat::PtrToWord(object), and with 0 for no object.
  void SetRef(u32 at, const OBJ_tdst_GameObject* o) { MOD_SetObjectWord(Her(), at, plat::PtrToWord(o)); }
  V Vec(u32 at) {
    V v;
    MOD_GetVector(Her(), at, &v);
    return v;
  }

  // Order slot i (0..4) of her slots or of her saved slots.
  u32 Slot(i32 i, u32 array = SelunVar::mo_Orders) { return Word(array + 4 * static_cast<u32>(i)); }
  // The slots are consecutive words of 4 bytes, so slot 2 lies 8 bytes after the start of the
  // array. The index is not checked, and the caller must keep it within 0 to 4.
  void SetSlot(i32 i, const OBJ_tdst_GameObject* o, u32 array = SelunVar::mo_Orders) {
    SetRef(array + 4 * static_cast<u32>(i), o);
  }
  // Order object n with its priority and place.
  OBJ_tdst_GameObject* Order(i32 n, i32 priority = 0, const OBJ_tdst_GameObject* place = nullptr) {
    // Only the priority and the place are reset. The kind, the object and the done mark keep what
    // an earlier use of the same order left in them, so a test that depends on them sets them
    // itself.
    OBJ_tdst_GameObject* o = orders_[static_cast<size_t>(n)];
    MOD_SetInt(VarsOf(o), SelunOrderVar::i_OrderPriority, priority);
    MOD_SetObjectWord(VarsOf(o), SelunOrderVar::o_OrderPlace, plat::PtrToWord(place));
    return o;
  }
  static i32 Done(OBJ_tdst_GameObject* order) { return MOD_GetInt(VarsOf(order), SelunOrderVar::b_OrderDone); }
  static void SetDone(OBJ_tdst_GameObject* order, i32 v) { MOD_SetInt(VarsOf(order), SelunOrderVar::b_OrderDone, v); }

  // Changes the translation of the absolute matrix only, so the object keeps its orientation. For
  // the companion this does not touch the position she holds in her own variables.
  static void Place(OBJ_tdst_GameObject* o, V p) { OBJ_pst_GetAbsoluteMatrix(o)->T = p; }
  static V PositionOf(OBJ_tdst_GameObject* o) {
    V p;
    AI_EvalFunc_OBJGetPosition_C(o, &p);
    return p;
  }

  // The object becomes solid for rays: a box of its own corners.
  void Solidify(OBJ_tdst_GameObject* o, V min, V max) {
    // Builds the smallest complete collision object by hand: a set with one cob, whose shape is
    // the box and whose table holds one surface. The flag goes on before the set is created for
    // the object.
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Cobs;
    COL_CreateCobSet(o);
    auto* box = static_cast<COL_tdst_BoxShape*>(MEM_AllocZeroed(sizeof(COL_tdst_BoxShape)));
    box->st_Min = min;
    box->st_Max = max;
    auto* cob = static_cast<COL_tdst_Cob*>(MEM_AllocZeroed(sizeof(COL_tdst_Cob)));
    cob->uc_Type = COL_C_CobBox;
    // The counts start at 1 for the one owner each part gets here: the set holds the cob, and the
    // cob holds the surface table.
    cob->uw_Refs = 1;
    auto* shape = static_cast<COL_tdst_CobShape*>(MEM_AllocZeroed(sizeof(COL_tdst_CobShape)));
    shape->p_Geometry = box;
    // The same id has to appear in the surface table below, since the shape refers to its surface
    // by id and not by position.
    shape->ul_SurfaceId = 7;
    cob->p_Shape = shape;
    auto* table = static_cast<COL_tdst_SurfaceTable*>(MEM_AllocZeroed(sizeof(COL_tdst_SurfaceTable)));
    table->ul_Count = 1;
    table->ul_Refs = 1;
    table->pul_Ids = static_cast<u32*>(MEM_AllocZeroed(4));
    table->pul_Ids[0] = 7;
    table->dst_Surfaces = static_cast<COL_tdst_Surface*>(MEM_AllocZeroed(sizeof(COL_tdst_Surface)));
    cob->pst_Surfaces = table;
    cob->uc_Flags |= COL_C_CobFlag_Surfaces;
    COL_tdst_CobSet* set = COL_GetCobSet(o);
    set->dpst_Cobs = static_cast<P32<COL_tdst_Cob>*>(MEM_AllocZeroed(4));
    set->dpst_Cobs[0] = cob;
    set->uc_NbCobs = 1;
    set->uc_ActivityMask = 0xFF;
    // The bounding volume gets the same corners as the box. If it stayed smaller, a query that
    // tests the volume first could pass the object by.
    o->pst_BV->st_Min = min;
    o->pst_BV->st_Max = max;
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_Ready;
    // The object may already be in one of these tables, for instance after a second call. Looking
    // it up first keeps each table at one entry per object.
    for (TAB_tdst_Table* t : {&World()->st_CobObjects, &World()->st_ActiveObjects})
      if (!TAB_KeyTable_Find(t, plat::PtrToWord(o))) TAB_KeyTable_Add(t, plat::PtrToWord(o), o->ul_IdentityFlags);
  }

  // The object plays `action` from a kit of one-item actions (100 unless
  // the first play asks for more).
  static void Play(OBJ_tdst_GameObject* o, i32 action, u32 kitSize = 100) {
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!o->pst_Body->pst_VisualOrAnim) o->pst_Body->pst_VisualOrAnim = ANI_Create();
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    // The kit is built once per object and kept, so `kitSize` counts on the first play only. Later
    // calls just change the action, which must be below the size chosen then.
    if (!a->pst_ActionKit) {
      const u32 n = kitSize;
      // The size is a header of 8 bytes and one 4-byte pointer word per action, so the usual 100
      // actions take 408 bytes.
      auto* kit = static_cast<ACT_tdst_ActionKit*>(MEM_AllocZeroed(8 + 4 * n));
      kit->uw_NbActions = n;
      kit->uw_RefCount = 1;
      a->pst_ActionKit = kit;
      a->apst_Layers[0].pst_Layer = ANI_CreateLayer(o);
      for (u32 i = 0; i < n; ++i) {
        auto* act = static_cast<ACT_tdst_Action*>(MEM_AllocZeroed(4 + sizeof(ACT_tdst_ActionItem)));
        act->uc_NbItems = 1;
        act->uc_LoopItem = 255;
        act->uw_RefCount = 1;
        act->ast_Items[0].uc_Repeat = 1;
        kit->apst_Actions[i] = act;
      }
    }
    AI_EvalFunc_ACTSetAction_C(o, action);
  }

  // The calls whose names begin with one of the prefixes, in order, taken
  // out of the log.
  Strings Calls(std::initializer_list<const char*> prefixes) {
    Strings out;
    for (const std::string& c : calls_.calls)
      for (const char* p : prefixes)
        if (c.rfind(p, 0) == 0) {
          out.push_back(c);
          // One matching prefix is enough. Without the break a call that fits two prefixes would
          // be listed twice.
          break;
        }
    // The whole log is emptied, not just the calls returned. A test that also needs calls with
    // other names must ask for them in the same list.
    calls_.Clear();
    return out;
  }
  std::string Path(V p) const {
    char b[160];
    // Nine significant digits are enough to tell any two floats apart, so comparing the text
    // compares the coordinates exactly.
    std::snprintf(b, sizeof b, "Selun_ComputePathTo %u %.9g %.9g %.9g", plat::PtrToWord(companion_), p.x, p.y, p.z);
    return b;
  }

  OBJ_tdst_GameObject* companion_ = nullptr;
  OBJ_tdst_GameObject* player_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> orders_;
  OBJ_tdst_GameObject* shortObject_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> triggers_;
  OBJ_tdst_GameObject* bird_ = nullptr;
  OBJ_tdst_GameObject* interactive_ = nullptr;
  OBJ_tdst_GameObject* view_ = nullptr;
  OBJ_tdst_GameObject* hub_ = nullptr;
  OBJ_tdst_GameObject* actorList_ = nullptr;
  float savedTime_ = 0;
};

}  // namespace companiontest
