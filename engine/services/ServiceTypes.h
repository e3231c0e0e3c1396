#pragma once
// Types shared by the outside services.
#include <cstdint>

namespace engine {
// Names a listener added to a service, for removal. 0 is never issued.
using ServiceListenerId = uint32_t;
} // namespace engine
