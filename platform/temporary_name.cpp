/*
 * Draws letters from a generator that each thread seeds for itself, so concurrent calls need no
 * lock.
 */
#include "platform/temporary_name.h"

#include <random>

namespace platform {

std::string randomLetters()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    // Both bounds are inclusive and sizeof counts the closing null: 63 - 2 = 61, the last
    // character's index.
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
    std::string letters;
    for (int i = 0; i < 6; ++i)
        letters += kLetters[letter(random)];
    return letters;
}

}  // namespace platform
