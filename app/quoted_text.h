// Text from outside the program (a file name, an option's value, a word of a
// data file) as the command line's messages quote it.
#ifndef GAUSSCO1_APP_QUOTED_TEXT_H
#define GAUSSCO1_APP_QUOTED_TEXT_H

#include <string>
#include <string_view>

#include "platform/cp866.h"

// In double quotes, its controls escaped (platform::echoedText); `cut`
// follows the text inside them ("..." for a word shortened).
inline std::string quotedText(std::string_view outside, std::string_view cut = {})
{
    std::string text = "\"";
    text += platform::echoedText(outside);
    text += cut;
    text += '"';
    return text;
}

#endif
