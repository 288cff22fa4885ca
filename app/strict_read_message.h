// The command line's words for a data file that the strict reader refused.
#ifndef GAUSSCO1_APP_STRICT_READ_MESSAGE_H
#define GAUSSCO1_APP_STRICT_READ_MESSAGE_H

#include <string>

#include "reading/strict_data_file.h"

// In Russian, without the place: "не число: \"1,5\" (...)".
std::string strictReadMessage(const StrictReadError& error);

#endif
