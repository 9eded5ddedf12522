// The key-getter: a thread that fetches a controller's key from the key server and applies it to
// the controller's disks, for controllers that failed to obtain it on their own. The controller
// reader hands them over (properties/key_handoff.h). Requests are served in their order; one that
// fails is dropped, and the next discovery hands the controller over again.
#pragma once

#include <span>

#include "platform/types.h"
#include "sasmok/controller/key_server.h"

namespace sasmok {

// A request, allocated with the host's allocator; the key-getter frees it.
struct _QKMPayLoad {
    u32 controllerID;
    char keyID[QKM_KEY_ID_SIZE];  // terminated

    ~_QKMPayLoad() { explicit_bzero(keyID, sizeof keyID); }
};
ASSERT_SIZE(_QKMPayLoad, 260);
ASSERT_OFFSET(_QKMPayLoad, keyID, 4);

// The thread's body. It serves the queue until StopKeyGetter.
void QKMKeyGetter(void* unused);

// Ends and joins the thread. The request in service runs to its end, which takes at most one
// key-server time-out; those still queued are dropped unserved. After it, no request starts the
// thread again until the next Initialize. The caller holds no lock.
void StopKeyGetter();

}  // namespace sasmok
