#include "grab/GrabDone.h"

namespace vidmora {

std::atomic<bool> GrabDone{false};

} // namespace vidmora
