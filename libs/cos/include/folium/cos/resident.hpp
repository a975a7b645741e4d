#pragma once
// Letting go of the resident pages of bytes a reader is done with.

#include "folium/cos/bytes.hpp"

namespace folium_cos::bytes {

// Lets the system take the whole pages of `range` out of this process's resident memory,
// for a reader done with them: the bytes stay as they are and are read again from their
// memory file on the next touch. Bytes on the heap stay resident.
void release_resident(const Bytes& range);

}  // namespace folium_cos::bytes
