/*
 * Hands controllers from callers to one worker thread, which fetches a locking key, applies it to
 * the controller and then imports the foreign configurations. Requests travel through a queue in
 * the shared cache, which also holds the thread, its running flag and the stop flag. The first
 * request opens the queue and starts the thread. StopKeyGetter sets the stop flag, queues a
 * sentinel, joins the thread and only then closes the queue.
 */
#include "sasmok/controller/key_getter.h"

#include <cstring>
#include <utility>

#include "sasmok/controller/foreign_ops.h"
#include "sasmok/controller/lock_key_requests.h"
#include "sasmok/core/clock.h"
#include "sasmok/core/host_memory.h"
#include "sasmok/core/log.h"
#include "sasmok/properties/key_handoff.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

constexpr char kThread[] = "QKMKeyGetter";

using KeyRequest = HostPtr<_QKMPayLoad>;

// Not a request: it tells the thread to end.
_QKMPayLoad stopRequest{};

// Frees an element that was not served. The sentinel is a static object and must not reach the
// host's allocator; another element is adopted by a temporary owner, which frees it at once.
void Discard(void* element) {
    if (element != &stopRequest) KeyRequest(static_cast<_QKMPayLoad*>(element));
}

void Serve(const _QKMPayLoad& request) {
    const u32 ctrlId = request.controllerID;
    LockingKey key;
    const u32 status = GetLockingKey(request.keyID, &key);
    if (status != SS_STATUS_SUCCESS || key.keyLength == 0) {
        DebugPrint("SASMOK:QKMKeyGetter: no key for controller %u, status %u: dropped", ctrlId,
                   status);
        return;
    }
    const LockKeys keys{.key = {reinterpret_cast<const u8*>(key.key.text), key.keyLength}};
    const u32 applied =
        sasSetControllerApplyLockKeys(ctrlId, SECURITY_DELETE_KEY, SECURITY_MODE_KEY_SERVER, keys);
    if (applied != 0) {
        DebugPrint("SASMOK:QKMKeyGetter: key not applied to controller %u, status %u", ctrlId,
                   applied);
        return;
    }
    // The import runs as an argument of this log call, so dropping the line would drop the import
    // too.
    DebugPrint("SASMOK:QKMKeyGetter: key applied, import returns %u", QKMImport(ctrlId));
}

// Under the cache mutex.
bool StartOnce() {
    if (cache->qkmthreadflag) return true;
    if (cache->qkmstopped || !cache->qkmqueue.Open()) return false;
    cache->qkmthread.reset(SMThreadStart(QKMKeyGetter, nullptr));
    if (!cache->qkmthread) {
        DebugPrint("SASMOK:QKMKeyGetter: the thread did not start");
        // Undoes the Open above, so that a later request can try the whole start again.
        cache->qkmqueue.Close(Discard);
        return false;
    }
    cache->qkmthreadflag = true;
    return true;
}

// The thread waits for a request, so the stop must be queued, however long memory is short.
void QueueStop() {
    while (!cache->qkmqueue.Put(&stopRequest)) {
        DebugPrint("SASMOK:StopKeyGetter: stop request not queued");
        Sleep(std::chrono::milliseconds(100));
    }
}

}  // namespace

void QKMKeyGetter(void*) {
    DebugPrint("SASMOK:QKMKeyGetter: started");
    for (void* element = cache->qkmqueue.Take(); element != &stopRequest;
         element = cache->qkmqueue.Take()) {
        const KeyRequest request(static_cast<_QKMPayLoad*>(element));
        if (!request) continue;
        // Each fetch may wait a whole key-server time-out, and a stop waits for this thread.
        if (cache->qkmstopped) {
            // The stop flag is set before the sentinel is queued. With three requests waiting at
            // that moment, the thread frees all three here and then meets the sentinel.
            DebugPrint("SASMOK:QKMKeyGetter: controller %u dropped, the key-getter stops",
                       request->controllerID);
            continue;
        }
        Contained(kThread, [&] { Serve(*request); });
    }
    DebugPrint("SASMOK:QKMKeyGetter: ended");
}

void QueueKeyRequest(u32 ctrlId, const char* keyId) {
    if (!keyId || keyId[0] == '\0') {
        DebugPrint("SASMOK:QueueKeyRequest: controller %u has no key id", ctrlId);
        return;
    }
    KeyRequest request = HostNew<_QKMPayLoad>(ctrlId);
    if (!request) {
        DebugPrint("SASMOK:QueueKeyRequest: memory allocation failure");
        return;
    }
    std::memcpy(request->keyID, keyId, strnlen(keyId, sizeof request->keyID - 1));

    // Held over both the start and the Put, so that a stop cannot come between them and leave a
    // request behind the sentinel.
    const HostLock lock(cache->mutex);
    if (lock.status() != 0 || !StartOnce()) {
        DebugPrint("SASMOK:QueueKeyRequest: controller %u not handed over", ctrlId);
        return;
    }
    if (!cache->qkmqueue.Put(request.get())) {
        DebugPrint("SASMOK:QueueKeyRequest: controller %u not queued", ctrlId);
        return;
    }
    // After a successful Put the thread may free the request at any moment, so nothing here may
    // read it again. On the earlier returns it is still owned here and is freed.
    HandedOver(request);
    DebugPrint("SASMOK:QueueKeyRequest: controller %u handed over", ctrlId);
}

void StopKeyGetter() {
    bool started = false;
    const auto stop = [&] {
        started = std::exchange(cache->qkmthreadflag, false);
        cache->qkmstopped = true;
    };
    if (cache->mutex) {
        const HostLock lock(cache->mutex);
        if (lock.status() != 0) DebugPrint("SASMOK:StopKeyGetter: no lock");
        stop();
    } else {
        stop();  // the mutex goes only once nobody can hand over a controller
    }
    if (!started) return;
    DebugPrint("SASMOK:StopKeyGetter: stopping");
    // The mutex is already released, so callers of QueueKeyRequest are not held up while the
    // request in service ends.
    QueueStop();
    cache->qkmthread.reset();
    cache->qkmqueue.Close(Discard);
    DebugPrint("SASMOK:StopKeyGetter: stopped");
}

}  // namespace sasmok
