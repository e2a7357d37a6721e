// Walking the door through the reader's screens: each step's keys sent as
// the caller's terminal sends them, and the caller's screen checked against
// what the reader shows on the scripted console for the same keys.
#pragma once
#include <string>
#include <vector>

#include "console/grid.h"
#include "tests/door/door_session.h"

struct Step {
  std::string typed;   // what the caller's terminal sends (telnet as it is)
  std::string pcKeys;  // the key bytes the reader should read
};

inline const std::string kF1 = std::string("\0;", 2), kF2 = std::string("\0<", 2), kPgUp = std::string("\0I", 2);

// What the reader shows at each wait of the steps, and after the last.
// With saving off F2 shows the cannot-save pop-up, as in the door with no
// download folder.
std::vector<con::Grid> readerScreens(const std::vector<Step>& steps, bool savingOff);

// A code page 437 terminal is sent a look-alike for the few glyphs it
// would take as controls; that is what it shows.
con::Grid asCp437TerminalShows(con::Grid grid);

// Checks the screen before each step and after the last (not the cursor
// there when the steps end the reader: it has gone below the screen).
void walk(DoorSession& door, const std::vector<Step>& steps, bool savingOff, bool cp437, bool endsReader = false);

// The door ended by itself with status 0 and let go of the socket.
void expectCleanEnd(DoorSession& door);
