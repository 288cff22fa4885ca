// populatePages on Windows: no such call; the pages come as they are written.
#include "platform/populate_pages.h"

namespace platform {

bool populatePages(char*, std::size_t) { return false; }

}  // namespace platform
