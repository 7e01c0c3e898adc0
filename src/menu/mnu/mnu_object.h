// The menu library's common base: every object can be visited.
#pragma once

class MNU_CVisitor;

class MNU_CObject {
 public:
  virtual ~MNU_CObject() = default;
  virtual void Accept(MNU_CVisitor* pVisitor) = 0;
};
