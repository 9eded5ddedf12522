#include "standin/controllers/interference.h"

#include <stdexcept>

namespace standin {

RequestMatch RequestMatch::InLibrary(Library only) const {
    RequestMatch narrower = *this;
    narrower.library = only;
    return narrower;
}

RequestMatch RequestMatch::OnController(u32 only) const {
    RequestMatch narrower = *this;
    narrower.ctrlId = only;
    return narrower;
}

RequestMatch RequestMatch::OnTarget(u16 only) const {
    RequestMatch narrower = *this;
    narrower.target = only;
    return narrower;
}

bool RequestMatch::Matches(const RecordedRequest& request) const {
    return (!kind || *kind == request.kind || *kind == request.kind.command) &&
           (!library || library == request.library) && (!ctrlId || ctrlId == request.ctrlId) &&
           (!target || target == request.target);
}

void* Reply::At(std::size_t offset, std::size_t size) {
    if (offset > data.size() || size > data.size() - offset) {
        throw std::out_of_range("the reply to " + RequestName(request.kind) + " is too short");
    }
    return data.data() + offset;
}

std::optional<u32> Interference::RefusalOf(const RecordedRequest& request) {
    std::optional<u32> status;
    for (Refusal& refusal : refusals) {
        if (refusal.times == 0 || !refusal.match.Matches(request)) continue;
        if (refusal.skip > 0) {
            --refusal.skip;
        } else if (!status) {
            status = refusal.status;
            if (refusal.times != EVERY_TIME) --refusal.times;
        }
    }
    return status;
}

}  // namespace standin
