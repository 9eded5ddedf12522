// The simulator's controls, narrowed to one controller.
#pragma once

#include "standin/controllers/simulator.h"

namespace standin {

class ControllerHandle {
  public:
    explicit ControllerHandle(u32 ctrlId) : id_(ctrlId) {}

    u32 id() const { return id_; }

    // A command or an opcode alone is a match.
    void Refuse(const RequestMatch& match, u32 status, u32 times = EVERY_TIME, u32 skip = 0) const;
    void Before(const RequestMatch& match, std::function<void(const RecordedRequest&)> hook) const;
    void Alter(const RequestMatch& match, std::function<void(Reply&)> alter) const;
    std::vector<RecordedRequest> Requests(const RequestMatch& match = {}) const;

    // A copy of the model, and the way to change it.
    Controller Model() const;
    void Change(const std::function<void(Controller&)>& change) const;

    // These return when the plug-in has dealt with the events, so they are not for hooks.
    void Pull(u16 deviceId) const;
    void Insert(const Drive& drive) const;
    void Reinsert(u16 deviceId) const;
    void Fail(u16 deviceId) const;
    void Emit(const MR_EVT_DETAIL& event) const;

  private:
    u32 id_;
};

}  // namespace standin
