#include "console/scripted.h"

namespace con {
namespace {

// Carries the end of a scripted program out of the loops to runScripted.
struct ScriptEnded {};

}  // namespace

ScriptedBackend::ScriptedBackend(std::vector<std::string> batches) : batches_(batches.begin(), batches.end()) {}

void ScriptedBackend::snapshot(Console& console) {
  Snapshot s;
  s.grid = console.grid;
  s.window = console.window;
  s.stream = result.stream.substr(streamSeen_);
  s.writes = console.writes - writesSeen_;
  streamSeen_ = result.stream.size();
  writesSeen_ = console.writes;
  result.snapshots.push_back(s);
}

int ScriptedBackend::readKey(Console& console) {
  if (waiting_.empty()) {
    snapshot(console);
    if (batches_.empty()) {
      result.keysRanOut = true;
      result.finalGrid = console.grid;
      throw ScriptEnded{};
    }
    for (unsigned char byte : batches_.front()) waiting_.push_back(byte);
    batches_.pop_front();
    if (waiting_.empty()) return readKey(console);
  }
  unsigned char byte = waiting_.front();
  waiting_.pop_front();
  return byte;
}

bool ScriptedBackend::keyWaiting(Console&) { return !waiting_.empty(); }

void ScriptedBackend::exit(Console& console, int status) {
  snapshot(console);
  result.exited = true;
  result.status = status;
  result.finalGrid = console.grid;
  throw ScriptEnded{};
}

ScriptResult runScripted(const std::function<void()>& program, std::vector<std::string> batches,
                         const std::function<void(Console&)>& prepare) {
  Console console;
  ScriptedBackend backend(std::move(batches));
  console.backend = &backend;
  console.streamLog = &backend.result.stream;
  if (prepare) prepare(console);
  // Whatever way the program leaves, the console it replaced comes back.
  struct Installed {
    Console& console;
    Console* before;
    ~Installed() {
      console.releaseAll();
      install(before);
    }
  } installed{console, install(&console)};
  try {
    program();
    backend.result.finalGrid = console.grid;
  } catch (const ScriptEnded&) {
  }
  return backend.result;
}

std::string rowText(const Grid& grid, int row) {
  std::string text;
  for (int c = 1; c <= kColumns; ++c) text += static_cast<char>(grid.at(row, c).glyph);
  return text;
}

}  // namespace con
