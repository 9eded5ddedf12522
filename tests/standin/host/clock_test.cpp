/*
 * Checks how simulated time moves: it jumps ahead when the threads have nothing left to do but
 * wait, and stands still while one is busy. The tests go through the C library, the SM events and
 * queues, and the host's own Sleep and Advance. TrackedThread runs a body on an SM thread and
 * joins it at the end of its scope, and Passed gives the time since the start.
 */
#include <sys/sysinfo.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "platform/host/queue.h"
#include "tests/standin/host/host_fixture.h"

namespace standin::host_test {
namespace {

using namespace std::chrono_literals;
using HostClock = HostTest;

class TrackedThread {
  public:
    explicit TrackedThread(std::function<void()> body)
        : body_(std::move(body)), thread_(SMThreadStart(Run, this)) {}
    ~TrackedThread() { SMThreadJoin(thread_); }

  private:
    static void Run(void* self) { static_cast<TrackedThread*>(self)->body_(); }

    // Declared before thread_, since members are initialized in this order and the new thread may
    // call the body at once.
    std::function<void()> body_;
    SMThread* thread_;
};

using Event = std::unique_ptr<SMEvent, decltype([](SMEvent* event) { SMEventDestroy(event); })>;

Duration Passed() { return Uptime() - START_UPTIME; }

TEST_F(HostClock, TheCLibraryReadsIt) {
    usleep(90'000'000);
    struct sysinfo info {};
    ASSERT_EQ(sysinfo(&info), 0);
    // Uptime starts at 1000 seconds, so the 90 seconds slept give 1090.
    EXPECT_EQ(info.uptime, 1090);
    EXPECT_EQ(time(nullptr), 1'700'000'090);
    SetSysinfoFailing(true);
    EXPECT_EQ(sysinfo(&info), -1);
}

TEST_F(HostClock, ATimerNeverMovesTimeAndEachTickIsHandledBeforeTheNext) {
    const Event stop(SMEventCreate());
    EVENT_QUEUE* queue = QueueInit();
    int ticks = 0;
    {
        const TrackedThread timer([&] {
            while (SMEventWait(stop.get(), 5000) == SM_STATUS_TIMEOUT) QueuePut(queue, &ticks);
            // A null item ends the worker's loop; the address of ticks merely serves as an item
            // that is not null.
            QueuePut(queue, nullptr);
        });
        const TrackedThread worker([&] {
            while (QueueGet(queue)) EXPECT_EQ(Passed(), ++ticks * 5s);
        });
        WaitUntilIdle();
        EXPECT_EQ(Passed(), 0s);
        Advance(1h);
        // One hour holds 3600 / 5 = 720 ticks.
        EXPECT_EQ(ticks, 720);
        SMEventSet(stop.get());
    }
    EXPECT_EQ(Passed(), 1h);
    QueueDestroy(queue);
}

TEST_F(HostClock, ASleepingThreadIsNotIdle) {
    // The delayed start takes one second and the sleep two, hence three below.
    DelayThreadStarts(1s);
    bool done = false;
    const TrackedThread sleeper([&] {
        usleep(2'000'000);
        done = true;
    });
    WaitUntilIdle();
    EXPECT_TRUE(done);
    EXPECT_EQ(Passed(), 3s);
}

TEST_F(HostClock, AHostThreadsWaitEndsAtTheEventOrAtItsTimeOut) {
    const Event never(SMEventCreate());
    const Event done(SMEventCreate());
    const TrackedThread late([&] {
        SMEventWait(never.get(), 7000);
        SMEventSet(done.get());
    });
    // The wait gives up at 4 seconds. The next ends at 7, when the other thread sets the event,
    // long before its own limit.
    EXPECT_EQ(SMEventWait(done.get(), 4000), SM_STATUS_TIMEOUT);
    EXPECT_EQ(Passed(), 4s);
    EXPECT_EQ(SMEventWait(done.get(), 60000), 0u);
    EXPECT_EQ(Passed(), 7s);
}

TEST_F(HostClock, ABusyTokenHoldsTimeStillUnlessItsAdopterSleeps) {
    std::optional<Busy> token(std::in_place);
    const TrackedThread sleeper([] { Sleep(10s); });
    // While it adopts the token, this thread's sleep lets one second pass. The other sleeper's
    // remaining nine must wait for the reset.
    std::jthread([&] {
        const AdoptBusy adopted(*token);
        Sleep(1s);
    }).join();
    EXPECT_EQ(Passed(), 1s);
    token.reset();
    WaitUntilIdle();
    EXPECT_EQ(Passed(), 10s);
}

}  // namespace
}  // namespace standin::host_test
