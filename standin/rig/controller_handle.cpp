/*
 * Forwards each call to the simulator's free functions with the controller's id filled in. Request
 * matches are narrowed through OnController, and model access goes through WithController. The
 * calls that raise events then wait until the work they set off is done.
 */
#include "standin/rig/controller_handle.h"

#include "standin/host/clock.h"

namespace standin {

void ControllerHandle::Refuse(const RequestMatch& match, u32 status, u32 times, u32 skip) const {
    // The qualifier is needed, as the member of the same name hides the free function.
    standin::Refuse(match.OnController(id_), status, times, skip);
}

void ControllerHandle::Before(const RequestMatch& match,
                              std::function<void(const RecordedRequest&)> hook) const {
    BeforeRequest(match.OnController(id_), std::move(hook));
}

void ControllerHandle::Alter(const RequestMatch& match, std::function<void(Reply&)> alter) const {
    AlterReply(match.OnController(id_), std::move(alter));
}

std::vector<RecordedRequest> ControllerHandle::Requests(const RequestMatch& match) const {
    const RequestMatch mine = match.OnController(id_);
    // Works on a copy, so the simulator's record keeps the requests that are dropped here.
    std::vector<RecordedRequest> requests = RecordedRequests();
    std::erase_if(requests, [&](const RecordedRequest& request) { return !mine.Matches(request); });
    return requests;
}

Controller ControllerHandle::Model() const {
    Controller copy;
    // Copies inside the callback, so the reference to the live model does not outlive
    // WithController's call.
    Change([&](const Controller& controller) { copy = controller; });
    return copy;
}

void ControllerHandle::Change(const std::function<void(Controller&)>& change) const {
    WithController(id_, change);
}

void ControllerHandle::Pull(u16 deviceId) const {
    PullDrive(id_, deviceId);
    WaitUntilIdle();
}

void ControllerHandle::Insert(const Drive& drive) const {
    InsertDrive(id_, drive);
    WaitUntilIdle();
}

void ControllerHandle::Reinsert(u16 deviceId) const {
    ReinsertDrive(id_, deviceId);
    WaitUntilIdle();
}

void ControllerHandle::Fail(u16 deviceId) const {
    FailDrive(id_, deviceId);
    WaitUntilIdle();
}

void ControllerHandle::Emit(const MR_EVT_DETAIL& event) const {
    EmitEvent(id_, event);
    WaitUntilIdle();
}

}  // namespace standin
