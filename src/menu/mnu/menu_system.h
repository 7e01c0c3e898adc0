// The engine-side menu system.
#pragma once

class MNU_CPageStack {
 public:
  void Update(float frameTime);
};

class MNU_CMenuSystemVexa {
 public:
  MNU_CMenuSystemVexa();
  virtual ~MNU_CMenuSystemVexa();
  void Shutdown();
  MNU_CPageStack* GetPageStack();

 private:
  MNU_CPageStack m_PageStack;
};
