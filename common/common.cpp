// What every loop shares: express mode, the key flush and showing a Screen.
#include "common/common.h"

#include "console/console.h"

int16_t expressMode = 0;

void flushKeys() {
  while (con::kbhit()) con::getch();
}

void showScreen(Screen screen) { con::puts(screen); }
