// The program's interactive menu, the whole program when it is started
// without arguments.
#ifndef GAUSSCO1_APP_MENU_H
#define GAUSSCO1_APP_MENU_H

// Runs the menu on the console until Esc (or the end of the input); returns
// the exit status, 0.
int runMenu();

#endif
