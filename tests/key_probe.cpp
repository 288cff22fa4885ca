// Test helper: drives the console layer as the program does. Clears the
// screen, prints a Cyrillic banner and its process id, then prints each code
// that getch returns ("key N") until Esc (27); after the key '1' it reads a
// word with std::cin and prints it as "name=[...]", or "name failed [...]"
// when the extraction fails.
#include <iostream>
#include <string>

#include <unistd.h>

#include "platform/console.h"

int main()
{
    platform::Console console;
    platform::clrscr();
    std::cout << "Решение" << std::endl;
    std::cout << "pid " << ::getpid() << std::endl;
    for (;;) {
        const int key = platform::getch();
        std::cout << "key " << key << std::endl;
        if (key == 27)
            break;
        if (key == '1') {
            std::cout << "name:" << std::endl;
            std::string name;
            std::cin >> name;
            std::cout << (std::cin ? "name=[" : "name failed [") << name << "]" << std::endl;
        }
    }
    std::cout << "end" << std::endl;
    return 0;
}
