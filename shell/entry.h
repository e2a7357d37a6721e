// The program entry: reads the "/0" switch, shows the cover screens and runs
// PageOne. The terminal's main installs its console and calls it.
#pragma once

[[noreturn]] void runMagazine(int argc, char** argv);
