#include "tests/door/door_walk.h"

#include <gtest/gtest.h>

#include "console/cp437.h"
#include "console/scripted.h"
#include "shell/entry.h"
#include "tests/support/save_target.h"

std::vector<con::Grid> readerScreens(const std::vector<Step>& steps, bool savingOff) {
  TestSaveTarget saves;
  saves.saves = !savingOff;
  ScopedSaveTarget installed(&saves);
  std::vector<std::string> batches;
  for (const Step& s : steps) batches.push_back(s.pcKeys);
  con::ScriptResult r = con::runScripted(
      [] {
        char name[] = "quorvalis-door";
        char* argv[] = {name, nullptr};
        runMagazine(1, argv);
      },
      batches);
  std::vector<con::Grid> grids;
  for (const con::Snapshot& s : r.snapshots) grids.push_back(s.grid);
  return grids;
}

con::Grid asCp437TerminalShows(con::Grid grid) {
  for (auto& row : grid.cells)
    for (con::Cell& cell : row) cell.glyph = cp437::rawTerminalByte(cell.glyph);
  return grid;
}

void walk(DoorSession& door, const std::vector<Step>& steps, bool savingOff, bool cp437, bool endsReader) {
  std::vector<con::Grid> want = readerScreens(steps, savingOff);
  ASSERT_EQ(want.size(), steps.size() + 1);
  for (std::size_t i = 0; i <= steps.size(); ++i) {
    con::Grid grid = cp437 ? asCp437TerminalShows(want[i]) : want[i];
    bool cursor = !(endsReader && i == steps.size());
    bool same =
        door.waitFor([&] { return door.emulator().differences(grid, con::ColourMode::AnsiBbs, cursor).empty(); });
    ASSERT_TRUE(same) << "before step " << i << ":\n"
                      << door.emulator().differences(grid, con::ColourMode::AnsiBbs, cursor);
    if (i < steps.size()) door.sendRaw(steps[i].typed);
  }
}

void expectCleanEnd(DoorSession& door) {
  Ending e = door.waitForEnd();
  EXPECT_TRUE(e.ended && e.exited && e.status == 0) << e.status << " " << e.signal << "\n" << door.errors();
  EXPECT_TRUE(door.socketReleased());
}
