// Text visuals: the type-10 callbacks and the module's start and close.
#include <cstring>

#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "effects/str/str_effect.h"
#include "engine/obj/obj.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "gfx/str/str.h"
#include "gfx/str/str_render.h"

// Gives texts their life cycle as a graphic object type. STR_Init puts the callbacks below into
// the text row of the type table, and through that row texts are created from file data, reset,
// drawn and released. A text owns separate blocks for strings, letters and letter quads, zeroed on
// creation and freed together on the last release. The font table and the shared object belong to
// the whole module and are dropped in STR_Close.
STR_tdst_Font* STR_gast_Font = nullptr;
i32 STR_gl_NumberOfFonts = 0;
OBJ_tdst_GameObject* STR_gpst_SharedObject = nullptr;

namespace {

// The letter pool is addressed through 16-bit indices.
constexpr i32 kMaxLetters = 0xFFFF;

// The zero fill matters to texts: each string starts with length 0 at pool index 0.
void* Zeroed(u32 size) {
  void* block = Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), size);
  std::memset(block, 0, size);
  return block;
}

void FreeFonts() {
  MEM_Free(STR_gast_Font);
  STR_gast_Font = nullptr;
  STR_gl_NumberOfFonts = 0;
}

}  // namespace

STR_tdst_Text* STR_CreateText(i32 letters) {
  // Out-of-range counts are clamped here, while STR_CreateFromData refuses them before calling.
  if (letters < 0) letters = 0;
  if (letters > kMaxLetters) letters = kMaxLetters;
  auto* text = static_cast<STR_tdst_Text*>(Zeroed(sizeof(STR_tdst_Text)));
  GRO_Init(&text->st_Header, GRO_Cl_Text);
  text->uc_NbStrings = STR_kNbStrings;
  text->uc_MaxEffects = STR_kMaxEffects;
  text->uw_Width = 640;
  text->uw_Height = 480;
  text->w_CurrentFont = -1;
  text->dst_String = static_cast<STR_tdst_String*>(Zeroed(STR_kNbStrings * sizeof(STR_tdst_String)));
  text->l_NbLetters = letters;
  // A text without letters keeps both pointers null from the zero fill.
  if (letters) {
    text->dst_Letter =
        static_cast<STR_tdst_Letter*>(Zeroed(static_cast<u32>(letters) * sizeof(STR_tdst_Letter)));
    text->pl_LetterQuad = static_cast<i32*>(Zeroed(static_cast<u32>(letters) * sizeof(i32)));
  }
  return text;
}

GRO_tdst_Object* STR_CreateFromData(GRO_tdst_Object*, u8** cursor, WOR_tdst_World*, u32) {
  // The loader hands the cursor just past the 8-byte header of a file of
  // GRO_gul_LoadedFileLength bytes.
  const u8* end = *cursor - 8 + GRO_gul_LoadedFileLength;
  // The count needs 4 bytes after the 8-byte header, so a file under 12 bytes is refused.
  if (GRO_gul_LoadedFileLength < 8 || end - *cursor < 4) {
    LOG_Printf("[Error] STR_CreateFromData() - text file is too short\n");
    return nullptr;
  }
  u32 word = static_cast<u32>(LOA_ReadLong(cursor, 0));
  // With big-endian data a word read as 0x05000000 becomes 5.
  if (LOA_gb_BigEndianData) word = __builtin_bswap32(word);
  const i32 count = static_cast<i32>(word);
  if (count < 0 || count > kMaxLetters) {
    LOG_Printf("[Error] STR_CreateFromData() - bad letter count %d\n", count);
    return nullptr;
  }
  return &STR_CreateText(count)->st_Header;
}

// Returns the references left, and frees the text when none are. The cast needs st_Header to be at
// the start of STR_tdst_Text.
i32 STR_Release(GRO_tdst_Object* object) {
  if (!object) return 0;
  const i32 count = --object->l_RefCount;
  if (count > 0) return count;
  auto* text = reinterpret_cast<STR_tdst_Text*>(object);
  // Must come before the frees, while the text and its letters still exist.
  STR_ForgetLetterEffects(text);
  MEM_Free(text->dst_Letter.get());
  MEM_Free(text->pl_LetterQuad.get());
  MEM_Free(text->dst_String.get());
  LOA_DeleteAddress(object);
  MEM_Free(object);
  return 0;
}

void STR_ListTextures(GRO_tdst_Object*, u8* used, GRO_tdst_Object* material) {
  GRO_MaterialMarkUsedTextures(material, used);
}

i32 STR_PreRender(OBJ_tdst_Visual*, GRO_tdst_Object** out) {
  *out = nullptr;
  return 1;
}

// Empties the strings but keeps the pool and its size. With all starts and lengths at 0 the
// strings are packed again, as STR_ResizeString expects.
void STR_Reinit(GRO_tdst_Object* object) {
  auto* text = reinterpret_cast<STR_tdst_Text*>(object);
  if (!text) return;
  if (text->dst_String) std::memset(text->dst_String.get(), 0, STR_kNbStrings * sizeof(STR_tdst_String));
  STR_ForgetLetterEffects(text);
  text->uc_NbEffects = 0;
}

void STR_Init() {
  GRO_tdst_Type* row = &GRO_gast_TypeTable[GRO_Cl_Text];
  row->CreateFromData = STR_CreateFromData;
  row->Release = STR_Release;
  row->ListTextures = STR_ListTextures;
  row->PreRender = STR_PreRender;
  row->Reinit = STR_Reinit;
  row->Render = STR_Render;

  STR_gpst_SharedObject = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
  if (OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(STR_gpst_SharedObject)) {
    visual->ul_DrawMask = (visual->ul_DrawMask & ~0x10000u) | 0x800u;
  }
  FreeFonts();
  std::memset(STR_gac_Registers, 0, sizeof(STR_gac_Registers));
}

void STR_Close() {
  if (STR_gpst_SharedObject) {
    // Detaches the material first, so the object is removed without one.
    if (OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(STR_gpst_SharedObject)) visual->pst_Material = nullptr;
    OBJ_GameObject_Remove(STR_gpst_SharedObject, 0);
    STR_gpst_SharedObject = nullptr;
  }
  FreeFonts();
}
