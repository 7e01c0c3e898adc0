// Named synchronisation objects shared between processes of one user: the
// single-instance mutexes and the launcher's watchdog events.
//
// Every object is a file in the user's runtime folder ($XDG_RUNTIME_DIR/tarvek,
// or a private 0700 folder under /tmp when that is unset; TARVEK_RUNTIME_DIR
// overrides both, for tests). An object exists while at least one process
// holds a handle to it: each handle keeps a shared flock on the file, which
// the kernel drops when the process ends, so a file left behind by a killed
// process does not count as an existing object.
#pragma once
#include <string>

#include "platform/types.h"

namespace plat {

// The runtime folder, created on first use. Empty when no private folder can
// be had (a foreign owner or loose permissions are refused).
std::string RuntimeDir();

// A handle to a named object (the common part of mutexes and events).
class NamedObject {
 public:
  NamedObject() = default;
  virtual ~NamedObject() { Close(); }
  NamedObject(const NamedObject&) = delete;
  NamedObject& operator=(const NamedObject&) = delete;

  // Creates the object or opens the existing one. Returns false on failure
  // (errno-style code in LastError()). AlreadyExisted() tells whether another
  // handle to it was open anywhere when this one was made.
  bool Create(const char* name, const char* kind);
  void Close();
  bool IsValid() const { return fd_ >= 0; }
  bool AlreadyExisted() const { return existed_; }
  int LastError() const { return error_; }

 protected:
  // Runs while creation still holds the folder's guard, after the handle's
  // lock is taken: no other process can open the object before it returns.
  // False fails the creation.
  virtual bool OnOpened() { return true; }

  int fd_ = -1;
  bool existed_ = false;
  int error_ = 0;
};

// Named mutex: only its existence is used by the engine.
class NamedMutex : public NamedObject {
 public:
  bool Create(const char* name) { return NamedObject::Create(name, "mutex"); }
};

// Named manual-reset event: a flag that every process holding the name sees.
// When the object did not exist, its state starts at initialState.
class NamedEvent : public NamedObject {
 public:
  bool Create(const char* name, bool initialState);
  void Close();
  ~NamedEvent() override { Close(); }
  void Set();
  void Reset();
  bool IsSet() const;
  // Waits until the event is set or the time runs out; true when set.
  bool Wait(u32 milliseconds) const;

 private:
  // Maps the flag and, for a new object, writes its initial state before
  // any other process can open it.
  bool OnOpened() override;

  volatile u32* flag_ = nullptr;
  bool initialState_ = false;
};

// True when an object of that kind and name is held by some process.
bool NamedObjectExists(const char* name, const char* kind);

}  // namespace plat
