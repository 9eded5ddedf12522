// Requests that change the shape of arrays and logical drives.
#include "standin/controllers/model/reconstruction.h"

#include "standin/controllers/firmware/requests.h"

namespace standin {
namespace {

u32 Resize(Exchange& x) {
    const auto record = Received<MR_ARRAY>(x.data);
    return ResizeArray(x.controller, record.arrayRef, record.size);
}

constexpr RequestRow kRows[] = {
    {SL_RESIZE_ARRAY, EXACTLY<MR_ARRAY>, Resize, SL_DIR_WRITE},
};

}  // namespace

RequestRows ReconstructionRequests() { return kRows; }

}  // namespace standin
