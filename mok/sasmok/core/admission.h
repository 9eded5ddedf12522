// Who may use the global state, and when.
//
// The host does not overlap Initialize, Stop_Monitoring and Terminate with each other, but commands
// and the libraries' callbacks can arrive at any moment. Each is either admitted, and then keeps
// the state alive until it leaves, or turned away without touching it.
#pragma once

#include "platform/types.h"

namespace sasmok {

// A command is admitted until Stop_Monitoring. A library's event is admitted until Terminate,
// because the stop itself waits for events.
enum class Caller { Command, Library };

class Admission {
  public:
    explicit Admission(Caller caller);
    ~Admission();
    Admission(const Admission&) = delete;
    Admission& operator=(const Admission&) = delete;

    explicit operator bool() const { return admitted_; }

  private:
    bool admitted_ = false;
    bool counted_ = false;  // in outstandingCommandCount
};

// Initialize has succeeded.
void AdmitCallers();

// Turns further commands away. False when that was so already.
bool RefuseCommands();

// Turns everybody away, and returns when the last one has left.
void RefuseAllAndWait();

bool AnyoneInside();

// Stop_Monitoring has begun, or the plug-in is not running. The stop waits for the plug-in's own
// threads, so long work on them asks this between its steps and ends early.
bool StopBegun();

}  // namespace sasmok
