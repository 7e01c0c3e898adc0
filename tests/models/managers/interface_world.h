// A world for the interface scripts: the Global model's world with the
// interface object (the Menus model), a boot-sequence object and a credits
// object (each with its model's variables, the credits one with a text
// visual of 16 lines), the second page owner, the in-game interface
// manager, text banks made on demand, and the game's sound when a test
// starts it.
#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ai/interp/ai_stack.h"
#include "ai/library/ai_msg.h"
#include "base/memory/allocator.h"
#include "engine/text/text.h"
#include "models/managers/global_world.h"
#include "gfx/gro/gro.h"
#include "gfx/str/str.h"
#include "menu/igm/igm_manager.h"
#include "models/managers/boot_sequence/boot_sequence.h"
#include "models/managers/credits/credits.h"
#include "models/managers/menus/menus.h"
#include "models/managers/menus/settings_word.h"
#include "support/game_sound.h"

namespace ifacetest {

constexpr u32 kPageOwner = 0x0b0044f7u;
constexpr u32 kRegisterBank = 0x0b00461du, kSaveBank = 0x0b00411fu, kOptionBank = 0x0b0041cdu,
              kGameOptionBank = 0x0b00449cu, kBoxBank = 0x0b008c4eu, kCreditsBank = 0x0b00a85fu,
              kSpareBank = 0x0b00461eu;
constexpr u32 kBootModel = 0x6E400020u, kBootVars = 0x6E400021u, kBootInstance = 0x6E400022u;
constexpr u32 kCreditsModel = 0x6E400024u, kCreditsVars = 0x6E400025u, kCreditsInstance = 0x6E400026u;

// The world is built in stages that depend on each other. The key and function lists and AddFiles
// feed the base set-up, SetUp then creates objects from those files, and a test drives them
// through Run and reads the results back with IntOf, TrackOf, Box and Reports. Much of what it
// touches is global (the manager, the language, the address table, function data), so TearDown
// undoes it before the base world goes. A derived fixture calls the base version first in SetUp
// and last in TearDown.
class InterfaceWorld : public globaltest::GlobalWorld {
 protected:
  std::vector<u32> ExtraKeys() override {
    std::vector<u32> keys = GlobalWorld::ExtraKeys();
    // MakeBank turns a bank's key into a bigfile position, so each bank a test makes has its key
    // listed here; a derived world adds the keys of its own banks the same way.
    for (u32 k : {kPageOwner, kRegisterBank, kSaveBank, kOptionBank, kGameOptionBank, kBoxBank, kCreditsBank, kSpareBank})
      keys.push_back(k);
    return keys;
  }
  std::vector<u32> ExtraFunctions() const override {
    std::vector<u32> keys = GlobalWorld::ExtraFunctions();
    for (u32 k : {MENUS_C_UpdateOn, MENUS_C_Messages, MENUS_C_UpdateOff, MENUS_C_CloseScreen, MENUS_C_OpenByKey,
                  MENUS_C_OpenByScript, MENUS_C_SoundPreview, MENUS_C_InfoBoxes, MENUS_C_SaveWait,
                  BOOT_C_SaveWait, BOOT_C_Settings, BOOT_C_Videos, BOOT_C_SaveChoice, CREDITS_C_Advance})
      keys.push_back(k);
    return keys;
  }
  void AddFiles(bigtool::BigFileBuilder& b) override {
    GlobalWorld::AddFiles(b);
    std::string error;
    const struct {
      const MOD_tdst_Model* model;
      u32 vars, file, instance;
    } models[] = {{&BOOT_gst_Model, kBootVars, kBootModel, kBootInstance},
                  {&CREDITS_gst_Model, kCreditsVars, kCreditsModel, kCreditsInstance}};
    // Each model needs three linked files: the variables, the model file that names them, and the
    // instance file that names the model. Scripted later needs only the instance key.
    for (const auto& m : models) {
      aitool::Vars v;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(*m.model, {}), &v, &error)) << error;
      b.AddFile(m.vars, aitool::VarsFile(v));
      b.AddFile(m.file, aitool::ModelFile({{m.vars, ".ova"}}));
      b.AddFile(m.instance, aitool::InstanceFile(m.file, 0));
    }
  }

  void SetUp() override {
    GlobalWorld::SetUp();
    // The old manager is destroyed first because the next line overwrites the only pointer used
    // here to reach it.
    IGM_DestroyManager();
    IGM_gp_Manager = new IGM_Manager();
    GRO_InitTypeTable();
    STR_Init();
    owner_ = Loose();
    Bind(kPageOwner, owner_);
    boot_ = Scripted(kBootInstance);
    credits_ = Scripted(kCreditsInstance);
    text_ = STR_CreateText(400);
    // This count is the world's own reference, given back by GRO_Release in TearDown. The visual
    // below receives a plain pointer and adds no count.
    text_->st_Header.l_RefCount = 1;
    credits_->ul_IdentityFlags |= OBJ_C_IdentityFlag_Visu;
    OBJ_pst_GetVisual(credits_)->pst_GraphicObject = &text_->st_Header;
    TEXT_gi_Language = 0;
    // Repeated after the base set-up because objects were bound and created since; clearing the
    // calls keeps set-up activity out of what Count and Reports return.
    WOR_gi_LoadCounter = FreshLoadCounter();
    calls_.Clear();
  }
  void TearDown() override {
    // The pause state is global, so pauses a test left open are resumed until the call returns
    // zero or less.
    while (AI_EvalFunc_TIMEResume_C() > 0) {
    }
    AI_gf_PausedTime = 0.0f;
    // Detached before the release, since the credits object outlives the text by a few steps and
    // would otherwise keep a pointer to it.
    OBJ_pst_GetVisual(credits_)->pst_GraphicObject = nullptr;
    GRO_Release(&text_->st_Header);
    delete IGM_gp_Manager;
    IGM_gp_Manager = nullptr;
    for (Bank& b : banks_) {
      // The address goes before the memory, or the loader's table would still name a freed block.
      LOA_DeleteAddress(b.bank);
      MEM_Free(b.strings);
      MEM_Free(b.offsets);
      MEM_Free(b.bank);
    }
    for (auto& f : data_) {
      // The function is not owned here and may outlast the block, so its pointer and size are
      // cleared before the free.
      f.first->pc_Data = nullptr;
      f.first->ul_DataSize = 0;
      MEM_Free(f.second);
    }
    sound_.reset();
    for (OBJ_tdst_GameObject* o : scripted_) OBJ_GameObject_Remove(o, 0);
    scripted_.clear();
    STR_Close();
    TEXT_gi_Language = 0;
    GlobalWorld::TearDown();
  }

  // An AI object (not in the world) running an instance of the file.
  OBJ_tdst_GameObject* Scripted(u32 instanceKey) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject |
                                                   OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Msg |
                                                   OBJ_C_IdentityFlag_AI | OBJ_C_IdentityFlag_Visu);
    o->pst_Behaviour->pst_AIInstance = OwnInstance(instanceKey);
    scripted_.push_back(o);
    return o;
  }

  // A text bank of the key holding the strings, seen by text references.
  void MakeBank(u32 key, const std::vector<std::string>& strings) {
    // Each string takes its length plus a terminator, and one spare byte keeps the block non-empty
    // for an empty list. For "ab" and "c" the size is 1 + 3 + 2 = 6 and the offsets are 0 and 3.
    u32 size = 1;
    for (const std::string& s : strings) size += static_cast<u32>(s.size()) + 1;
    Bank b;
    b.bank = static_cast<TEXT_tdst_Bank*>(MEM_AllocZeroed(sizeof(TEXT_tdst_Bank)));
    b.offsets = static_cast<u32*>(MEM_AllocZeroed(4 * (strings.size() + 1)));
    b.strings = static_cast<char*>(MEM_AllocZeroed(size));
    u32 at = 0;
    for (size_t i = 0; i < strings.size(); ++i) {
      b.offsets[i] = at;
      std::memcpy(b.strings + at, strings[i].c_str(), strings[i].size() + 1);
      at += static_cast<u32>(strings[i].size()) + 1;
    }
    b.bank->ul_Key = key;
    b.bank->ul_NbEntries = static_cast<u32>(strings.size());
    b.bank->pul_Offsets = b.offsets;
    b.bank->pc_Strings = b.strings;
    // Registering the bank under its key's position is what lets a text reference find it without
    // a file being loaded.
    LOA_AddAddress(BIG_KeyToPos(key), b.bank);
    banks_.push_back(b);
  }

  // The function's string constants, NUL-separated.
  void SetStrings(u32 functionKey, const std::vector<std::string>& strings) {
    std::string all;
    // For "a" and "bc" this gives 5 bytes, both terminators included. The copy goes by size
    // because of the inner NULs, and the extra zero byte allocated is not counted in ul_DataSize.
    for (const std::string& s : strings) all += s + '\0';
    AI_tdst_Function* f = Function(functionKey);
    char* data = static_cast<char*>(MEM_AllocZeroed(static_cast<u32>(all.size()) + 1));
    std::memcpy(data, all.data(), all.size());
    f->pc_Data = data;
    f->ul_DataSize = static_cast<u32>(all.size());
    data_.push_back({f, data});
  }

  void StartSound() {
    sound_ = std::make_unique<test::GameSound>();
    // A failed assertion leaves only this function; the calling test carries on unless it checks
    // for the failure.
    ASSERT_TRUE(sound_->ok());
  }

  AI_tdst_Instance* InstanceOf(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance.get(); }
  u8* VarsOf(OBJ_tdst_GameObject* o) { return InstanceOf(o)->pc_VarsBuffer.get(); }
  // The position is a byte offset into the variables, not an index: 8 reaches the third 32-bit
  // word. Nothing checks it against the buffer's size.
  i32& IntOf(OBJ_tdst_GameObject* o, u32 at) { return *reinterpret_cast<i32*>(VarsOf(o) + at); }
  float& FloatOf(OBJ_tdst_GameObject* o, u32 at) { return *reinterpret_cast<float*>(VarsOf(o) + at); }
  AI_tdst_Function* TrackOf(OBJ_tdst_GameObject* o, i32 t) { return InstanceOf(o)->apst_Tracks[t].get(); }
  // A table routine run on a track of the object, with the track's node slot.
  int Run(OBJ_tdst_GameObject* o, i32 track, int (*routine)()) {
    i32* saved = AI_gpi_CurrentNodeSlot;
    // The slot belongs to the object and keeps its value between calls, so a routine that spans
    // several frames resumes on the next Run; a test restarts it by zeroing the slot. The previous
    // pointer is put back afterwards.
    AI_gpi_CurrentNodeSlot = &InstanceOf(o)->al_NodeSlots[track];
    const int r = RunOnTrack(o, track, routine);
    AI_gpi_CurrentNodeSlot = saved;
    return r;
  }
  // The messages of the object's box, taken out of it.
  static std::vector<AI_tdst_Message> Box(OBJ_tdst_GameObject* o) {
    std::vector<AI_tdst_Message> out;
    if (AI_tdst_MessageBox* box = AI_MessageBoxOf(o)) {
      for (i32 i = 0; i < box->i_Count; ++i) out.push_back(box->ast_Messages[i]);
      // Zeroing the count empties the box, so a second call returns just what was posted in
      // between. An object without a box gives an empty list.
      box->i_Count = 0;
    }
    return out;
  }
  size_t Count(const std::string& name) { return Named(name).size(); }
  // The diagnostics passed since the last clear, in order.
  std::vector<std::string> Reports() {
    std::vector<std::string> out;
    // Recorded calls read as the name, a space and the arguments; cutting the first 16 characters
    // leaves the arguments.
    for (const std::string& s : Named("AIC_ReportError")) out.push_back(s.substr(std::strlen("AIC_ReportError ")));
    return out;
  }

  // Three separate allocations: the bank points at the other two, so TearDown frees each one
  // itself.
  struct Bank {
    TEXT_tdst_Bank* bank;
    u32* offsets;
    char* strings;
  };
  std::vector<Bank> banks_;
  // The function is borrowed, the character block owned. Setting a function's strings twice leaves
  // two entries, and both blocks are freed.
  std::vector<std::pair<AI_tdst_Function*, char*>> data_;
  // Holds the boot and credits objects too, so boot_ and credits_ are plain aliases that must not
  // be removed separately.
  std::vector<OBJ_tdst_GameObject*> scripted_;
  std::unique_ptr<test::GameSound> sound_;
  OBJ_tdst_GameObject* owner_ = nullptr;
  OBJ_tdst_GameObject* boot_ = nullptr;
  OBJ_tdst_GameObject* credits_ = nullptr;
  STR_tdst_Text* text_ = nullptr;
};

}  // namespace ifacetest
