// The single-instance mutex and the launcher's watchdog events.
#pragma once
#include "platform/named_objects.h"
#include "platform/types.h"

// A named mutex: creating it tells whether another one of the name exists.
class SingleApp {
 public:
  explicit SingleApp(const char* name);
  virtual ~SingleApp();
  SingleApp(const SingleApp&) = delete;
  SingleApp& operator=(const SingleApp&) = delete;

  u8 m_bAlreadyExists = 0;
  plat::NamedMutex m_hMutex;
};

// A heartbeat event that the game sets every second while it runs normally,
// and a pause event that tells the launcher not to expect heartbeats.
class Watchdog {
 public:
  explicit Watchdog(const char* baseName);
  virtual ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void Beat();
  bool IsPaused();
  void Pause();
  void Resume();

  plat::NamedEvent m_hHeartbeat;
  plat::NamedEvent m_hPause;
};
