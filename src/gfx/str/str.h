// Text visuals (graphic-object type 10): a game object whose visual points
// to a text shows screen text. The text carries a fixed pool of letters
// shared in order by 64 sub-strings; scripts fill sub-strings from strings
// with backslash codes and change the letters' colours, fonts, sizes and
// positions.
#pragma once
#include "platform/p32.h"
#include "platform/types.h"

#include "gfx/gro/gro.h"

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;
struct STR_tdst_Font;

// ---------------------------------------------------------------------------
// Records.

// One letter: code word (bits 0-7 character, 8-15 font, 16-19 marker, bit 22
// end of line, byte 3 style), position and size in layout units, colour.
struct STR_tdst_Letter {
  u32 ul_Code;
  i16 w_X, w_Y;
  i16 w_W, w_H;
  u32 ul_Color;
};
static_assert(sizeof(STR_tdst_Letter) == 16);

constexpr u32 STR_Cul_CharMask = 0x000000FFu;
constexpr u32 STR_Cul_FontMask = 0x0000FF00u;
constexpr u32 STR_Cul_MarkerMask = 0x000F0000u;
constexpr u32 STR_Cul_EndOfLine = 0x00400000u;
constexpr u32 STR_Cul_StyleMask = 0xFF000000u;
// Style bits (byte 3 of the code word).
constexpr u32 STR_Cul_Style_HalfLeft = 0x01u;
constexpr u32 STR_Cul_Style_HalfDown = 0x02u;
constexpr u32 STR_Cul_Style_Left = 0x04u;
constexpr u32 STR_Cul_Style_Down = 0x08u;
constexpr u32 STR_Cul_Style_Hanging = 0x10u;
constexpr u32 STR_Cul_Style_FixedX = 0x20u;

inline u32 STR_LetterChar(const STR_tdst_Letter& l) { return l.ul_Code & 0xFFu; }
inline u32 STR_LetterFont(const STR_tdst_Letter& l) { return (l.ul_Code >> 8) & 0xFFu; }
inline u32 STR_LetterMarker(const STR_tdst_Letter& l) { return (l.ul_Code >> 16) & 0xFu; }
inline u32 STR_LetterStyle(const STR_tdst_Letter& l) { return l.ul_Code >> 24; }

// One sub-string.
struct STR_tdst_String {
  u32 ul_Flags;
  u16 uw_First;
  u16 uw_Number;
  u16 uw_CursorStart;
  u16 uw_CursorLength;
  float f_X, f_Y;  // anchor, fractions of the viewport
  float f_Z;       // depth factor
  u8 uc_BackChar;
  u8 uc_BackFont;
  u16 uw_Unused;
  float f_BoxLeft, f_BoxRight, f_BoxTop, f_BoxBottom;  // fractions, relative to the anchor
  float f_BoxMargin;
  u32 aul_BackColor[4];
};
static_assert(sizeof(STR_tdst_String) == 64);

// String flags.
constexpr u32 STR_Cul_HCenter = 0x001u;
constexpr u32 STR_Cul_HRight = 0x002u;
constexpr u32 STR_Cul_VCenter = 0x004u;
constexpr u32 STR_Cul_VBottom = 0x008u;
constexpr u32 STR_Cul_GlyphSizes = 0x010u;
constexpr u32 STR_Cul_AutoBox = 0x020u;
constexpr u32 STR_Cul_Background = 0x100u;
constexpr u32 STR_Cul_NoLayout = 0x200u;
constexpr u32 STR_Cul_Hidden = 0x400u;

constexpr u32 STR_kNbStrings = 64;
constexpr u32 STR_kMaxEffects = 32;

// A letter effect on a range of one sub-string's letters. The word holds the
// kind (bits 0-7), options (bits 16-23, bit 16 a smooth blink) and the blink
// phase (bit 24); the five parameter words are floats or ARGB colours by kind.
struct STR_tdst_LetterEffect {
  u32 ul_Word;
  i32 l_Id;
  i32 i_String;
  i32 i_From;   // first-letter code
  i32 i_Count;  // letter-count code
  u32 x_P[5];
};
static_assert(sizeof(STR_tdst_LetterEffect) == 40);

// The text visual.
struct STR_tdst_Text {
  GRO_tdst_Object st_Header;
  i32 l_NbLetters;
  u8 uc_NbStrings;
  u8 uc_MaxEffects;
  u8 uc_NbEffects;
  u8 uc_Pad;
  i16 w_CurrentFont;
  u16 uw_Pad;
  u32 ul_LastFrame;
  u16 uw_Width, uw_Height;
  P32<STR_tdst_Letter> dst_Letter;
  P32<STR_tdst_String> dst_String;
  STR_tdst_LetterEffect ast_Effect[STR_kMaxEffects];  // letter effects, uc_NbEffects of them
  P32<STR_tdst_Font> pst_CurrentFont;
  P32<i32> pl_LetterQuad;
};
static_assert(sizeof(STR_tdst_Text) == 1324);

// Font records: one per font texture (or per material of a font without a
// font texture), with one texture rectangle per character code 32-255.
struct STR_tdst_FontRow {
  float f_U0;  // left u
  float f_U1;  // right u
  float f_V0;  // top v
  float f_V1;  // bottom v
};
constexpr unsigned STR_kFontRows = 224;  // codes 32-255
struct STR_tdst_Font {
  u32 ul_TextureKey;
  u32 ul_SecondKey;  // a palettized texture that uses the font texture as index texture
  P32<void> p_Material;
  STR_tdst_FontRow ast_Row[STR_kFontRows];
  u16 uw_TexWidth;
  u16 uw_TexHeight;
};
static_assert(sizeof(STR_tdst_Font) == 3600);

// The global font table, grown one record at a time.
extern STR_tdst_Font* STR_gast_Font;
extern i32 STR_gl_NumberOfFonts;

// The font record of font index `font` of a material (null when none).
STR_tdst_Font* STR_GetFont(GRO_tdst_Object* material, i32 font);

// ---------------------------------------------------------------------------
// String registers, inserted into texts by the code \d.
constexpr unsigned STR_kRegisterCount = 8;
constexpr unsigned STR_kRegisterSize = 32;  // 31 characters and a terminator
extern char STR_gac_Registers[STR_kRegisterCount][STR_kRegisterSize];

void STR_SetStringRegister(i32 reg, const char* text);
void STR_SetRegisterChar(i32 reg, i32 position, i32 character);
i32 STR_GetRegisterLength(i32 reg);
char* STR_GetRegister(i32 reg);

// Key list: up to 64 keys.
constexpr u32 STR_kKeyListSize = 64;
extern u32 STR_gul_KeyList[STR_kKeyListSize];
extern u32 STR_gul_KeyListCount;
// Empties the text visuals' key list.
void STR_ClearKeyList();
// Index of the key, added at the end when new; 0 when the list is full.
i32 STR_AddKey(u32 key);

// ---------------------------------------------------------------------------
// Module.

// The shared text object used to draw every text visual.
extern OBJ_tdst_GameObject* STR_gpst_SharedObject;

// Text visuals module: registers graphic-object type 10; the close frees
// what the module keeps.
void STR_Init();
void STR_Close();

// Type 10 callbacks.
GRO_tdst_Object* STR_CreateFromData(GRO_tdst_Object* header, u8** cursor, WOR_tdst_World* world, u32 version);
i32 STR_Release(GRO_tdst_Object* object);
void STR_ListTextures(GRO_tdst_Object* object, u8* used, GRO_tdst_Object* material);
i32 STR_PreRender(OBJ_tdst_Visual* visual, GRO_tdst_Object** out);
void STR_Reinit(GRO_tdst_Object* object);
// A new empty text with a pool of `letters` letters.
STR_tdst_Text* STR_CreateText(i32 letters);

// ---------------------------------------------------------------------------
// Parsing.

// What the codes of a text set for the letters that follow them.
struct STR_tdst_ParseState {
  u32 ul_Color;
  u32 ul_Font;
  float f_XOffset, f_YOffset;  // in units of the unit size
  float f_Width, f_Height;     // size factors
  i32 l_Marker;                // -1: none for the next letter
  bool b_Hanging;              // the next letter hangs
  bool b_FixedX;               // every following letter has fixed x
};

// The result of one code.
struct STR_tdst_Code {
  i32 l_Kind;           // STR_Code_xxx
  i32 l_Char;           // the letter of STR_Code_Letter
  const char* sz_Text;  // the text of STR_Code_Text
};
constexpr i32 STR_Code_None = 0;     // no letter
constexpr i32 STR_Code_NewLine = 1;  // new line
constexpr i32 STR_Code_Letter = 2;   // one letter
constexpr i32 STR_Code_Text = 3;     // a substituted text

// Parses the code at `text` (a backslash) into `state` and `code`; returns
// the position after the code (never past the terminator).
const char* STR_ParseCode(const char* text, STR_tdst_ParseState* state, STR_tdst_Code* code);
// Number of letters that the text gives.
i32 STR_CountLetters(const char* text);
// Writes at most `count` letters of the text; returns the letters written.
i32 STR_FillLetters(STR_tdst_Text* text, STR_tdst_Letter* letters, const char* string, i32 count, float width,
                    float height, u32 color);

// ---------------------------------------------------------------------------
// Pool and layout.

// Resizes string s to n letters, moving the following strings.
void STR_ResizeString(STR_tdst_Text* text, i32 s, i32 n);
// Lays out `count` letters of a string from letter `from` (relative).
void STR_Layout(STR_tdst_Text* text, STR_tdst_String* string, i32 from, i32 count);
// Resolves a start code and a count code on string s.
void STR_ResolveRange(STR_tdst_Text* text, i32 s, i32 start, i32 count, i32* outStart, i32* outCount);

// ---------------------------------------------------------------------------
// Operations.

STR_tdst_Text* STR_GetObjectText(OBJ_tdst_GameObject* object);
STR_tdst_String* STR_GetString(STR_tdst_Text* text, i32 s);
i32 STR_GetStringLength(STR_tdst_Text* text, i32 s);
float* STR_GetStringPositionPtr(STR_tdst_Text* text, i32 s);
void STR_SetStringFlags(STR_tdst_Text* text, i32 s, u32 flags);
u32 STR_GetStringFlags(STR_tdst_Text* text, i32 s);
void STR_SetStringPosition(STR_tdst_Text* text, i32 s, const MATH_tdst_Vector* position);

void STR_SetString(OBJ_tdst_GameObject* object, i32 s, const char* string);
void STR_InsertString(OBJ_tdst_GameObject* object, i32 s, i32 start, const char* string);
void STR_SetNumber(OBJ_tdst_GameObject* object, i32 s, float value, i32 decimals);
void STR_InsertNumber(OBJ_tdst_GameObject* object, i32 s, i32 start, float value, i32 decimals);
void STR_InsertInteger(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 value);
void STR_DeleteLetters(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count);
// Copies the characters of the range (no terminator); returns how many.
i32 STR_CopyLetters(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count, char* buffer);

void STR_SetCursor(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count);
void STR_SelectLines(OBJ_tdst_GameObject* object, i32 s, i32 skip, i32 show);
void STR_SelectPages(OBJ_tdst_GameObject* object, i32 s, i32 skip, i32 show);
i32 STR_CountLines(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count);
i32 STR_CountMarker(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count, i32 marker);
i32 STR_LineLength(STR_tdst_Text* text, i32 s, i32 line);

void STR_SetLettersColor(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count, u32 color);
void STR_SetLettersAlpha(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count, u32 alpha);
void STR_SetLettersColorMasked(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count, u32 color, u32 mask);
u32 STR_GetLetterColor(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count);
void STR_SetLettersStyle(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count, u32 style);
u32 STR_GetLetterStyle(OBJ_tdst_GameObject* object, i32 s, i32 start);
void STR_SetLetterChar(OBJ_tdst_GameObject* object, i32 s, i32 start, u32 character);
u32 STR_GetLetterChar(OBJ_tdst_GameObject* object, i32 s, i32 start);
void STR_SetLettersFont(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count, i32 font, i32 filter);
void STR_ToUpper(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count);
void STR_SetLettersSize(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count, const MATH_tdst_Vector* size);
void STR_SetLettersPos(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count, const MATH_tdst_Vector* pos);

void STR_GetLettersBox(STR_tdst_Text* text, i32 s, i32 start, i32 count, MATH_tdst_Vector* min,
                       MATH_tdst_Vector* max);
void STR_GetBoxMin(STR_tdst_Text* text, i32 s, i32 start, i32 count, MATH_tdst_Vector* min);
void STR_GetBoxMax(STR_tdst_Text* text, i32 s, i32 start, i32 count, MATH_tdst_Vector* max);
void STR_GetBoxSize(STR_tdst_Text* text, i32 s, i32 start, i32 count, MATH_tdst_Vector* size);
void STR_GetLineExtent(STR_tdst_Text* text, i32 s, i32 start, i32 count, MATH_tdst_Vector* min,
                       MATH_tdst_Vector* max, i32 first);

void STR_SetBackgroundGlyph(OBJ_tdst_GameObject* object, i32 s, i32 font, i32 character);
void STR_SetBackgroundBox(OBJ_tdst_GameObject* object, i32 s, const MATH_tdst_Vector* min,
                          const MATH_tdst_Vector* max);
void STR_SetBackgroundMargin(OBJ_tdst_GameObject* object, i32 s, float margin);
void STR_SetBackgroundColor(OBJ_tdst_GameObject* object, i32 s, u32 color);
void STR_SetBackgroundColors(OBJ_tdst_GameObject* object, i32 s, u32 c0, u32 c1, u32 c2, u32 c3);
void STR_ClearStrings(OBJ_tdst_GameObject* object);

// Writes a text into the texture coordinates of a geometry visual: two
// triangles of its first element per letter (at most maxLetters, -1 for no
// limit), with font 0 of the object's material.
void STR_SetGeometryText(OBJ_tdst_GameObject* object, const char* source, i32 maxLetters);
