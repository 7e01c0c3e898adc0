// The display stack (positions of the templates being drawn, carried down
// to the widgets inside them), the interpolator with its easing tables, and
// the material base.
#pragma once
#include <string>
#include <vector>

#include "menu/mnu/mnu_object.h"
#include "menu/mnu/mnu_property.h"
#include "menu/mnu/mnu_types.h"

class MNU_CPackage;

// Interpolation tables (tag table 1).
enum : i32 {
  MNU_INTERP_NONE = 0,
  MNU_INTERP_LINEAR = 1,
  MNU_INTERP_SQUARE = 2,
  MNU_INTERP_ROOT = 3,
  MNU_INTERP_SIN = 4,
  MNU_INTERP_CIRCLE = 5,
  MNU_INTERP_CIRCLEDECEL = 6,
  MNU_NB_INTERP = 7,
};

class MNU_CDisplayStack {
 public:
  static constexpr i32 MAX_STACK = 10;

  struct State {
    float rotation = 0.0f;
    i16 x = 0;
    i16 y = 0;
  };

  // The library's one stack.
  static MNU_CDisplayStack& Get();

  // Stores the property's rotation and position as the new top entry;
  // false (reported, nothing stored) on a full stack, and then the caller
  // takes nothing off afterwards.
  bool PushState(const MNU_CProperty& property);
  void PopState();
  // The property copies the source, then is moved by the top entry.
  void Apply(MNU_CProperty* pProperty, const MNU_CProperty& source) const;
  // The top entry's position, (0, 0) when empty.
  MNU_CPoint GetOffset() const;
  i32 GetCount() const { return m_nStates; }
  const State& GetState(i32 i) const { return m_States[i]; }

  // Measuring a template nests as drawing does and is bounded the same way:
  // false (reported) when MAX_STACK templates are being measured, and then
  // the caller measures nothing and takes nothing off.
  bool PushMeasure();
  void PopMeasure();

 private:
  State m_States[MAX_STACK];
  i32 m_nStates = 0;
  i32 m_nMeasures = 0;
};

class MNU_CInterpolator {
 public:
  static void CreateSingleton(i32 samples);
  static MNU_CInterpolator* GetSingleton();
  static void DestroySingleton();

  explicit MNU_CInterpolator(i32 samples) { BuildTables(samples); }

  void BuildTables(i32 samples);
  float Interpolate(float from, float to, const MNU_CInterpolationContext& context) const;
  i32 GetSamples() const { return m_nSamples; }
  // Sample k of table id, 0 outside.
  float GetSample(i32 table, i32 k) const;

 private:
  static MNU_CInterpolator* m_pSingleton;
  i32 m_nSamples = 0;
  std::vector<float> m_Tables[MNU_NB_INTERP];  // id 0 (None) stays empty
};

// Blends one value through the singleton (from when there is none).
float MNU_Interpolate(float from, float to, const MNU_CInterpolationContext& context);

class MNU_CMaterial : public MNU_CObject {
 public:
  void Accept(MNU_CVisitor* pVisitor) override;
  virtual void LoadTexture(MNU_CPackage* pPackage, const char* szRoot, const char* szFile) = 0;
  virtual void SetDefault(MNU_CMaterial* pNewDefault, MNU_CMaterial* pPreviousDefault) = 0;
  // The texture's size in texels, 0 by 0 without texture.
  virtual void GetSize(i16* pWidth, i16* pHeight) = 0;

  void SetName(const char* szName);
  const std::string& GetName() const { return m_Name; }
  void SetBlendOp(i32 op) { m_iBlendOp = op; }
  i32 GetBlendOp() const { return m_iBlendOp; }
  void SetRegion(const MNU_CRect& r) { m_Region = r; }
  const MNU_CRect& GetRegion() const { return m_Region; }

  // Texture coordinates of the region (0 without texture).
  float GetU();
  float GetV();
  float GetWidthU();
  float GetHeightV();

 protected:
  std::string m_Name;
  i32 m_iBlendOp = 2;
  MNU_CRect m_Region{0, 0, 0, 0};
};
