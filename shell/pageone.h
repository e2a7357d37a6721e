// PageOne, the main menu: one key opens a section or a notice, shows the
// help box, or ends the program.
#pragma once

// Reads PageOne's keys until I or Q ends the process. PageOne is already on
// the screen.
[[noreturn]] void runPageOne();
