// Shared helpers of the menu library tests: a recording assertion hook and
// elements built in code.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/mnu/mnu_area.h"
#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_display.h"
#include "menu/mnu/mnu_focusable.h"

namespace menutest {

// Records every assertion report while alive.
class AssertLog {
 public:
  AssertLog() {
    Reports().clear();
    previous_ = MNU_SetAssertHook(&Record);
  }
  ~AssertLog() { MNU_SetAssertHook(previous_); }
  const std::vector<std::string>& Texts() const { return Reports(); }
  bool Has(const std::string& text) const {
    for (const auto& r : Reports()) {
      if (r == text) return true;
    }
    return false;
  }
  void Clear() { Reports().clear(); }

 private:
  static std::vector<std::string>& Reports() {
    static std::vector<std::string> reports;
    return reports;
  }
  static void Record(const char* expression, const char*, i32) { Reports().push_back(expression); }
  MNU_tdpfn_AssertHook previous_;
};

// A widget of any instance type over a position property (or the property
// given), counting its calls.
class TestWidget : public MNU_CWidget {
 public:
  explicit TestWidget(i32 type = MNU_BUTTONINST, MNU_CProperty* p = nullptr)
      : MNU_CWidget(p != nullptr ? p : new MNU_CPositionProperty), type_(type) {}
  void Accept(MNU_CVisitor*) override {}
  i32 GetType() const override { return type_; }
  void Draw() override { ++draws; }
  void Update(float t) override {
    ++updates;
    lastUpdate = t;
  }
  void OnStateChanged(MNU_CElement*) override { ++stateChanges; }

  i32 type_;
  i32 draws = 0;
  i32 updates = 0;
  float lastUpdate = -1.0f;
  i32 stateChanges = 0;
};

// The interpolator singleton for the life of a test.
struct Interpolator {
  Interpolator() { MNU_CInterpolator::CreateSingleton(300); }
  ~Interpolator() { MNU_CInterpolator::DestroySingleton(); }
};

inline MNU_CKeyframe* PositionKey(i32 idx, i16 x, i16 y, i32 interp = MNU_INTERP_NONE) {
  auto* p = new MNU_CPositionProperty;
  p->SetPosition({x, y});
  auto* k = new MNU_CKeyframe(p);
  k->SetFrameIdx(idx);
  k->SetInterpolation(interp);
  return k;
}

}  // namespace menutest
