// The model link table: the list of the model folders' tables, and the
// table installed from them. A new model adds its folder's links file and one
// line in the list.
#include <unordered_map>
#include <vector>

#include "ai/interp/ai_load.h"
#include "base/log/log.h"
#include "models/runtime/models.h"

// Every model folder's table (MOD_LINK_TABLE in its links file), in the
// order of their rows; the Global model's rows have no number yet.
#define MOD_LINK_TABLES(X) \
  X(VcrControl)            \
  X(HintManager)           \
  X(HintZone)              \
  X(SectorRemarks)         \
  X(DialogueSequencer31)   \
  X(DialogueSequencer74)   \
  X(DialogueSequencer61)   \
  X(DialogueSequencer26)   \
  X(DialogueSequencer01)   \
  X(DialogueSequencer73)   \
  X(DialogueSequencer11)   \
  X(DialogueSequencer14)   \
  X(DialogueSequencer81)   \
  X(CompanionActionBench)  \
  X(DialogueSequencer35)   \
  X(GlobalFlagSwitch)      \
  X(DialogueSequencer72)   \
  X(SoundRepeatTrigger)    \
  X(DialogueSequencer62)   \
  X(DialogueSequencer12)   \
  X(VoiceBankLoader)       \
  X(DialogueSequencer21)   \
  X(DialogueSequencer25)   \
  X(DialogueSequencer24)   \
  X(DialogueSequencer22)   \
  X(LightCrossSequence)    \
  X(GP73Forges)            \
  X(PortalSequence)        \
  X(BoneAttachTrigger)     \
  X(MirrorBeamPuzzle)      \
  X(GP13Puzzle)            \
  X(DialogueSequencer02)   \
  X(DialogueSequencer51)   \
  X(BoneAttach)            \
  X(MessageSwitch)         \
  X(Type28Emitter)         \
  X(ProximitySource)       \
  X(TimedQueue)            \
  X(HeroSparks)            \
  X(FlashEffect)           \
  X(FadeAndDestroy)        \
  X(Flash)                 \
  X(Counters)              \
  X(BoneAttachment)        \
  X(ActorRegistration)     \
  X(Shuttle)               \
  X(Sector)                \
  X(SectorManager)         \
  X(EnemyRefCheck)         \
  X(VizierCombatManager)   \
  X(ArenaManager)          \
  X(Navigation)            \
  X(Spawner)               \
  X(ActorList)             \
  X(HeroActionOverlay)     \
  X(HeroVisualRestore)     \
  X(FlashSphere)           \
  X(ImplodingRings)        \
  X(Tarvek)                \
  X(HeroZoneTrigger)       \
  X(MessageSound)          \
  X(SoundSet)              \
  X(AmbientSound)          \
  X(GameInterfaceManager)  \
  X(BootSequence)          \
  X(Credits)               \
  X(Menus)                 \
  X(VizierBoss)            \
  X(NetworkFlyer)          \
  X(Vizier)                \
  X(Bat)                   \
  X(DeathDouble)           \
  X(ActorManager)          \
  X(FlockManager)          \
  X(FlockSwarm)            \
  X(SandKomodo)            \
  X(SandMan)               \
  X(Projectile)            \
  X(SandGriffin)           \
  X(SelunCarriable)        \
  X(InterestPoint)         \
  X(SelunOrderTrigger)     \
  X(OrderObject)           \
  X(Selun)                 \
  X(ShotTrigger)           \
  X(FlyCam)                \
  X(CameraManager)         \
  X(Camera)                \
  X(GridBlocker)           \
  X(LinkedBreakable)       \
  X(StagedBreakable)       \
  X(CameraZone)            \
  X(ListenerHub)           \
  X(RotatingLever)         \
  X(Breakable)             \
  X(SlideBlock)            \
  X(LinkedTurner)          \
  X(IoBox)                 \
  X(IoTraps)               \
  X(TargetList)            \
  X(LayerFader)            \
  X(MirrorFollower)        \
  X(EffectTrigger)         \
  X(PressurePlate)         \
  X(HurtZone)              \
  X(TransferTrigger)       \
  X(EventTrackPlayer)      \
  X(MultiMover)            \
  X(CompanionSwitch)       \
  X(LogicGate)             \
  X(CurvePreview)          \
  X(BezierPath)            \
  X(Door)                  \
  X(OneWayDoor)            \
  X(TrapezeTrigger)        \
  X(Global)                \
  X(ScriptedPath)          \
  X(VcrManager)            \
  X(GameState)             \
  X(SavePoint)             \
  X(MainMenu)              \
  X(SandVision)            \
  X(PairedActions)         \
  X(BlockLift)             \
  X(DippingTrapeze)        \
  X(ObjectThrower)         \
  X(WaypointFlyer)         \
  X(SkittishCreature)      \
  X(SandBird)              \
  X(SoundOnSignal)         \
  X(LevelKeyMarker)        \
  X(GlobalFlagSetter)      \
  X(LevelNumberMarker)     \
  X(CompanionScript)       \
  X(RemarkScript)          \
  X(MessageRelay)          \
  X(HoverFollower)         \
  X(LoadingPortal)         \
  X(VideoTrigger)          \
  X(SwingPole)             \
  X(Tilter)                \
  X(VisRoom)               \
  X(VisGate)               \
  X(VisLod)                \
  X(TimedVisuals)          \
  X(BurstCycle)            \
  X(PowerSource)           \
  X(StateSwitch)           \
  X(ActionToggle)          \
  X(ChoicePoint)           \
  X(SoftBodySound)         \
  X(CrumblingFloor)        \
  X(BodyEffectZone)        \
  X(WeaponGlow)            \
  X(BallisticSpray)        \
  X(SpotPopulator)

// For the entry Door this gives: extern const MOD_tdst_LinkTable MOD_gst_DoorLinkTable; the table
// itself is defined by MOD_LINK_TABLE in that folder's links file.
#define MOD_DECLARE_LINK_TABLE(Model) extern const MOD_tdst_LinkTable MOD_gst_##Model##LinkTable;
// For Door this gives &MOD_gst_DoorLinkTable with a trailing comma, ready for the array's
// initialiser.
#define MOD_LINK_TABLE_ADDRESS(Model) &MOD_gst_##Model##LinkTable,
// The list is expanded twice, once into declarations and once into addresses, so the two cannot
// drift apart. A name in the list without a table of that name fails when the program is linked.
// The order counts too: when two tables share a key, the earlier one keeps it.
MOD_LINK_TABLES(MOD_DECLARE_LINK_TABLE)
const MOD_tdst_LinkTable* const MOD_gapst_LinkTables[] = {MOD_LINK_TABLES(MOD_LINK_TABLE_ADDRESS)};
// Follows the list by itself, so a new model needs no change here.
const i32 MOD_gi_NbLinkTables = static_cast<i32>(sizeof(MOD_gapst_LinkTables) / sizeof(MOD_gapst_LinkTables[0]));
#undef MOD_DECLARE_LINK_TABLE
#undef MOD_LINK_TABLE_ADDRESS

namespace {

// The routine of the closing row: it ignores its arguments and returns 0, so that row holds a
// callable function rather than a null pointer.
u32 NoRoutine(AI_tdst_Function*, i32*, u32, i32) { return 0; }

using LinkRows = std::vector<AI_tdst_CompiledLink>;

}  // namespace

// Collects the rows numbered from MOD_C_FirstHeroRow to MOD_C_LastRowAfterHero, both included, in
// list order. The table is built on the first call and kept, so later calls return the same
// pointer. Duplicate keys are not filtered here, unlike in MOD_InstallLinkTables.
const AI_tdst_CompiledLink* MOD_HeroLinkTable(i32* count) {
  static LinkRows s_rows;
  // An empty vector means not built yet. The closing row is added even when no row falls in the
  // range, so the vector is never empty after the first call.
  if (s_rows.empty()) {
    for (i32 t = 0; t < MOD_gi_NbLinkTables; ++t) {
      const MOD_tdst_LinkTable& table = *MOD_gapst_LinkTables[t];
      for (i32 i = 0; i < table.i_NbRows; ++i) {
        const MOD_tdst_LinkRow& row = table.pst_Rows[i];
        if (row.i_Row >= MOD_C_FirstHeroRow && row.i_Row <= MOD_C_LastRowAfterHero)
          s_rows.push_back({row.ul_Key, row.pfn_Native});
      }
    }
    // The closing row, with a key of all ones. It is included in the count: three matching rows
    // give a count of 4.
    s_rows.push_back({0xFFFFFFFFu, NoRoutine});
  }
  // The count is optional; pass null when only the rows are needed.
  if (count) *count = static_cast<i32>(s_rows.size());
  return s_rows.data();
}

// Merges the given tables into one and hands it to the interpreter. The first row with a given key
// wins, by table order and then by row order. Tables with the keys A, B and B, C give A, B, C and
// the closing row, so the result is 4 and the second B is logged.
i32 MOD_InstallLinkTables(const MOD_tdst_LinkTable* const* tables, i32 count) {
  // Static because AI_SetCompiledLinks is given a pointer into it, and a local vector would be
  // gone on return. The next install reuses the storage, so pointers to the earlier rows must not
  // be used after that.
  static LinkRows s_rows;
  // Remembers which table and row took a key first, so the error can name both sides of a clash.
  // It points at the callers' tables and copies nothing.
  struct Owner {
    const MOD_tdst_LinkTable* table;
    const MOD_tdst_LinkRow* row;
  };
  // Local to the call, so clashes are judged within one install and not against the tables of an
  // earlier one.
  std::unordered_map<u32, Owner> owners;
  // A new install replaces the previous set of rows instead of adding to it.
  s_rows.clear();
  for (i32 t = 0; t < count; ++t) {
    const MOD_tdst_LinkTable& table = *tables[t];
    for (i32 i = 0; i < table.i_NbRows; ++i) {
      const MOD_tdst_LinkRow& row = table.pst_Rows[i];
      // try_emplace leaves an existing entry untouched, so added is false for a repeated key and
      // the iterator then gives the first owner.
      const auto [it, added] = owners.try_emplace(row.ul_Key, Owner{&table, &row});
      if (!added) {
        const Owner& first = it->second;
        LOG_Printf("[Error] MOD_InstallLinkTable() - key 0x%08X of %s row %d (%s) is already the key of %s row %d "
                   "(%s): the row is left out\n",
                   row.ul_Key, table.sz_Model, row.i_Row, row.sz_Name, first.table->sz_Model, first.row->i_Row,
                   first.row->sz_Name);
        // Only the clashing row is dropped; the rest of its table is still installed.
        continue;
      }
      s_rows.push_back({row.ul_Key, row.pfn_Native});
    }
  }
  s_rows.push_back({0xFFFFFFFFu, NoRoutine});
  const i32 installed = static_cast<i32>(s_rows.size());
  // The pointer is taken only after the last push_back, since growing the vector can move its
  // rows.
  AI_SetCompiledLinks(s_rows.data(), installed);
  return installed;
}

// Installs the full list of model tables; the returned row count is not needed here.
void MOD_InstallLinkTable() { MOD_InstallLinkTables(MOD_gapst_LinkTables, MOD_gi_NbLinkTables); }
