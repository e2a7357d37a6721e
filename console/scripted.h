// A console for tests: keys come from a script of batches, and the screen
// can be read back at every point where the program waited for a key.
//
// A batch becomes available only when the program blocks on a key read
// with nothing waiting. So the later keys of one batch are "typed while the
// screen was being written" (a flush drops them), while the next batch is
// "pressed at the prompt".
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"

namespace con {

// What the screen showed when the program waited for a key, and what was
// written since the previous wait.
struct Snapshot {
  Grid grid;
  Window window;
  std::string stream;      // bytes the output stream interpreted since the previous snapshot
  uint64_t writes = 0;     // output operations since the previous snapshot
};

struct ScriptResult {
  bool exited = false;     // exit() was called
  int status = -1;         // its status
  bool keysRanOut = false; // the script ended while the program waited
  std::vector<Snapshot> snapshots;  // one per wait, and one at exit or when the keys ran out
  std::string stream;      // everything the output stream interpreted
  Grid finalGrid;
};

class ScriptedBackend : public Backend {
 public:
  explicit ScriptedBackend(std::vector<std::string> batches);
  int readKey(Console& console) override;
  bool keyWaiting(Console& console) override;
  [[noreturn]] void exit(Console& console, int status) override;

  ScriptResult result;

 private:
  void snapshot(Console& console);
  std::deque<std::string> batches_;
  std::deque<unsigned char> waiting_;
  std::size_t streamSeen_ = 0;
  uint64_t writesSeen_ = 0;
};

// Runs the program on a fresh console fed by the script, with the blank
// grid of power-on; prepare may set the console up first.
ScriptResult runScripted(const std::function<void()>& program, std::vector<std::string> batches,
                         const std::function<void(Console&)>& prepare = nullptr);

// The text of one row of a grid, glyph bytes as they are.
std::string rowText(const Grid& grid, int row);

}  // namespace con
