// The browser: the console's backend in the web edition, the reader
// compiled to WebAssembly. The page's terminal emulator takes the frames
// (render.h: 24-bit colour, UTF-8, autowrap off) and gives the bytes of the
// keys typed, which the key decoder (keys.h) turns into the PC's keys by
// the browser's clock, as the terminal's bytes are: ESC, F1, F2, PgUp and
// PgDn decode as they do in a terminal.
//
// The page is reached through a few imports (web/library.js). A key wait
// hands control back to the browser until a key comes or the escape delay
// runs out; the page wakes the reader also when the screen is to be drawn
// whole again (the window's new size). Ctrl-L draws it whole, as in the
// terminal. The emulator's screen is always 80 by 25: the page scales it.
#pragma once
#include <cstddef>
#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "console/render.h"

extern "C" {
// The bytes, to the emulator's write.
void qv_web_write(const char* bytes, int length);
// Waits for keys or a redraw asked (1), or for the time out (0); a time
// out below 0 waits for as long as it takes.
int qv_web_wait(int timeoutMs);
// Takes up to capacity key bytes that arrived; gives how many.
int qv_web_take_input(unsigned char* buffer, int capacity);
// 1 when the page asked for the screen whole since the last call.
int qv_web_take_redraw();
// The browser's clock, in milliseconds.
double qv_web_now();
// The reader has ended with the status: the page offers to read again.
void qv_web_ended(int status);
}

namespace con {

class WebBackend : public Backend {
 public:
  WebBackend();
  // Takes the emulator: autowrap off. Drawing begins at the first key read.
  void start();
  int readKey(Console& console) override;
  bool keyWaiting(Console& console) override;
  void show(Console& console) override;
  // Draws the last screen and hides the cursor; the page shows its button,
  // and the reader waits for nothing any more.
  [[noreturn]] void exit(Console& console, int status) override;

 private:
  void present(Console& console);
  void takeInput();
  void send(const std::string& bytes);
  bool haveKey() const { return next_ < keys_.size(); }

  KeyDecoder decoder_;
  Renderer renderer_;
  std::string keys_;  // decoded key bytes not yet read
  std::size_t next_ = 0;
  double lastTimeMs_ = 0;
};

}  // namespace con
