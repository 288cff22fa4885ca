#include "app/command_line_output.h"

#include <cerrno>
#include <clocale>
#include <string>

#include "platform/cp866.h"
#include "platform/output_buffer.h"

namespace {

bool g_cp866 = false;

}  // namespace

void useLocaleCharset()
{
    std::setlocale(LC_CTYPE, "");
    g_cp866 = platform::screenIsCp866();
}

int writeText(int fd, std::string_view text)
{
    std::string encoded;
    if (g_cp866 && platform::asciiPrefixLength(text.data(), text.size()) != text.size()) {
        platform::Cp866Encoder encoder;
        encoder.encode(text.data(), text.size(), encoded);
        encoder.finish(encoded);
        text = encoded;
    }
    errno = 0;
    if (platform::writeAll(fd, text.data(), text.size()))
        return 0;
    return errno != 0 ? errno : EIO;
}
