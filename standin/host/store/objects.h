#pragma once

namespace standin {

// Empties the object tree alone.
void ClearObjects();

}  // namespace standin
