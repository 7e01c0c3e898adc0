// Threads with a message queue of their own, the stand-in of a thread
// created with a stack size that loops on its messages, and registered
// message ids (one id per name for the whole process).
#pragma once
#include "platform/types.h"

namespace plat {

// The id of a named message (0xC000 and up), the same for the same name.
u32 RegisterWindowMessage(const char* name);

class MsgThread;
using MsgThreadProc = u32 (*)(MsgThread* thread, void* arg);

// A thread with a message queue: posted messages wait until the thread
// takes them with GetMessage.
class MsgThread {
 public:
  MsgThread();
  ~MsgThread();  // joins a thread that was started and not joined
  MsgThread(const MsgThread&) = delete;
  MsgThread& operator=(const MsgThread&) = delete;

  // Starts proc(this, arg) on a thread with that stack size (rounded up to
  // what the system takes); false when the thread cannot be made.
  bool Start(u32 stackBytes, MsgThreadProc proc, void* arg);
  // Queues a message; false when the thread has ended.
  bool PostMessage(u32 message);
  // Called by the thread: waits for the next message and takes it.
  bool GetMessage(u32* message);
  // Waits for the thread's end; its return value.
  u32 Join();
  bool Running() const;
  // Raises the calling thread's priority where the system lets it (no
  // effect otherwise).
  static void RaisePriority();

 private:
  struct State;
  State* state_;
};

}  // namespace plat
