#include "platform/screen_record.h"

namespace platform {

void ScreenRecord::append(const char* data, std::size_t size)
{
    bytes_.append(data, size);
    if (bytes_.size() <= 2 * limit_)
        return;
    // Cut at a line start, so that no character is cut in two.
    std::size_t cut = bytes_.size() - limit_;
    const std::size_t nl = bytes_.find('\n', cut);
    cut = nl == std::string::npos ? bytes_.size() : nl + 1;
    bytes_.erase(0, cut);
}

}  // namespace platform
