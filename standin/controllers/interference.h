// What the rig has asked to be done to requests. Guarded by the simulator's lock.
#pragma once

#include <memory>

#include "standin/controllers/simulator.h"

namespace standin {

struct Refusal {
    RequestMatch match;
    u32 status;
    u32 times;
    u32 skip;
};

// Functions are shared, so that one can run outside the lock and keep its state between runs.
template <typename Argument>
class Hooks {
  public:
    using Hook = std::shared_ptr<std::function<void(Argument)>>;

    void Add(const RequestMatch& match, std::function<void(Argument)> hook) {
        hooks_.emplace_back(match,
                            std::make_shared<std::function<void(Argument)>>(std::move(hook)));
    }

    std::vector<Hook> For(const RecordedRequest& request) const {
        std::vector<Hook> matching;
        for (const auto& [match, hook] : hooks_) {
            if (match.Matches(request)) matching.push_back(hook);
        }
        return matching;
    }

  private:
    std::vector<std::pair<RequestMatch, Hook>> hooks_;
};

struct Interference {
    std::vector<Refusal> refusals;
    Hooks<const RecordedRequest&> before;
    Hooks<Reply&> alterations;
    std::chrono::microseconds latency{0};

    // Counts the request against every refusal that it matches. The first one due gives the status.
    std::optional<u32> RefusalOf(const RecordedRequest& request);
};

}  // namespace standin
