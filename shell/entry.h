// The program entry: reads the "/0" switch, shows the cover screens and runs
// PageOne. The terminal's main installs its console and calls it.
#pragma once
#include <string>

[[noreturn]] void runMagazine(int argc, char** argv);

// The words shown in place of the screen while the terminal is smaller than
// 80 by 25, for the programs' terminals (the reader's and the door's).
std::string tooSmallText(int columns, int rows);
