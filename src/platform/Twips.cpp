#include "platform/Twips.h"

#include "platform/Services.h"

namespace velmo::platform {

double dpi() { return services().screen->logicalDpi(); }

} // namespace velmo::platform
