/*
 * Does nothing, so that main can make the call on every system.
 */
#include "platform/standard_descriptors.h"

namespace platform {

void fillClosedStandardDescriptors() {}

}  // namespace platform
