#include "console/web.h"

namespace con {

WebBackend::WebBackend() {
  RenderOptions options;  // 24-bit colour, UTF-8, the emoji glyphs in their text form
  initRenderer(renderer_, options);
}

void WebBackend::start() {
  lastTimeMs_ = qv_web_now();
  std::string enter;
  enterSequence(enter);
  send(enter);
}

void WebBackend::send(const std::string& bytes) {
  if (!bytes.empty()) qv_web_write(bytes.data(), static_cast<int>(bytes.size()));
}

void WebBackend::present(Console& console) {
  std::string out;
  render(renderer_, console.grid, out);
  send(out);
}

// What arrived since the last look, and the time that passed, through the
// decoder; Ctrl-L and a redraw the page asked for draw the next frame whole.
void WebBackend::takeInput() {
  double now = qv_web_now();
  decodeKeyTime(decoder_, static_cast<int>(now - lastTimeMs_), keys_);
  lastTimeMs_ = now;
  unsigned char buffer[256];
  int length;
  while ((length = qv_web_take_input(buffer, sizeof buffer)) > 0)
    decodeKeyBytes(decoder_, buffer, static_cast<std::size_t>(length), keys_);
  if (qv_web_take_redraw() || decoder_.redrawAsked) {
    decoder_.redrawAsked = false;
    invalidate(renderer_);
  }
}

int WebBackend::readKey(Console& console) {
  while (!haveKey()) {
    keys_.clear();
    next_ = 0;
    present(console);
    qv_web_wait(msUntilKeyDecided(decoder_));
    takeInput();
  }
  return static_cast<unsigned char>(keys_[next_++]);
}

// Nothing arrives while the reader runs (the page's events wait for its
// next key wait), so a flush of the waiting keys always ends.
bool WebBackend::keyWaiting(Console&) {
  if (!haveKey()) takeInput();
  return haveKey();
}

void WebBackend::show(Console& console) { present(console); }

void WebBackend::exit(Console& console, int status) {
  present(console);
  send("\x1b[?25l");
  qv_web_ended(status);
  for (;;) qv_web_wait(-1);
}

}  // namespace con
