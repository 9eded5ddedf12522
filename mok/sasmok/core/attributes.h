// The attribute mask of an object. What its bits mean depends on the kind of object.
#pragma once

#include "sasmok/core/property_sets.h"

namespace sasmok {

// An object without a mask has none of them.
inline bool HasAttribute(const SDOConfig* object, u32 anyOf) {
    return (U32OrZero(object, SSPROP_ATTRIBUTES_MASK_U32) & anyOf) != 0;
}

}  // namespace sasmok
