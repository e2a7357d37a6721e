// Any bytes and any time steps into a fresh key decoder:
// - every key it yields is a key the PC keyboard has: an ordinary byte
//   (never LF or 127, which it folds into Enter and Backspace, nor Ctrl-L,
//   which asks for a redraw), or 0 then a scan code the console knows, both
//   in one go;
// - the keys the reader acts on as controls (Backspace, Tab, Enter, ESC)
//   come only from control bytes that arrived, never from a typed character;
// - it never holds more than one sequence's worth of bytes, and once the
//   escape delay passed with nothing new, or the input ended, nothing is
//   pending.
//
// The input: one byte of settings (bit 0 raw code page 437, bits 1 to 3 the
// escape delay), then records of a control byte and up to 31 input bytes:
// the control byte's low five bits are how many input bytes follow, its
// high three bits the time that passes after them.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/keys.h"

namespace {

constexpr int kDelays[8] = {0, 1, 10, 50, 100, 500, 1000, 5000};

int timeStep(int index, int delay) {
  const int steps[8] = {0, 1, delay > 0 ? delay - 1 : 0, delay, delay + 1, 1000, INT_MAX / 2, INT_MAX};
  return steps[index];
}

// The second bytes of the extended keys the console gives: F1 to F12,
// the cursor and editing keys, Shift-Tab, Ctrl-@, and Alt with a letter,
// a digit, Backspace, Enter, [ and O.
bool knownScanCode(unsigned char code) {
  static const unsigned char codes[] = {
      59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134,                // F1..F12
      71, 72, 73, 75, 77, 79, 80, 81, 82, 83,                          // Home..Delete
      15, 3,                                                           // Shift-Tab, Ctrl-@
      16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32, 33, 34, 35,  // Alt letters
      36, 37, 38, 44, 45, 46, 47, 48, 49, 50,                          //
      120, 121, 122, 123, 124, 125, 126, 127, 128, 129,                // Alt digits
      14, 28, 26,                                                      // Alt Backspace, Enter, [
  };
  for (unsigned char c : codes)
    if (c == code) return true;
  return false;
}

// Whether the input so far could have typed this control key: the byte
// itself, or the bytes the console folds into it (Enter from CR, LF or the
// keypad's ESC O M; Backspace from 127).
bool controlKeyTyped(unsigned char key, const std::string& input) {
  switch (key) {
    case '\r': return input.find_first_of("\r\nM") != std::string::npos;
    case '\b': return input.find_first_of("\b\x7f") != std::string::npos;
    default: return input.find(static_cast<char>(key)) != std::string::npos;
  }
}

// Checks the keys yielded since the last check: every extended key whole.
void checkKeys(const std::string& keys, std::size_t& checked, const std::string& input) {
  while (checked < keys.size()) {
    unsigned char k = static_cast<unsigned char>(keys[checked]);
    if (k == 0) {
      if (checked + 1 >= keys.size()) std::abort();  // half an extended key
      if (!knownScanCode(static_cast<unsigned char>(keys[checked + 1]))) std::abort();
      checked += 2;
      continue;
    }
    if (k == '\n' || k == 0x7F || k == 0x0C) std::abort();  // LF is Enter, 127 Backspace, Ctrl-L no key
    bool acting = k == '\b' || k == '\t' || k == '\r' || k == 27;
    if (acting && !controlKeyTyped(k, input)) std::abort();
    ++checked;
  }
}

void checkPending(const con::KeyDecoder& d) {
  if (d.pendingLength < 0 || d.pendingLength > con::KeyDecoder::kMaxPending) std::abort();
  int wait = con::msUntilKeyDecided(d);
  if (wait < -1 || wait > d.escapeDelayMs) std::abort();
  if ((wait == -1) != (d.pendingLength == 0)) std::abort();
  if (d.inString && d.pendingLength == 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  con::KeyDecoder d;
  d.rawCp437 = (data[0] & 1) != 0;
  d.escapeDelayMs = kDelays[(data[0] >> 1) & 7];
  std::string keys, input;
  std::size_t checked = 0;
  for (size_t at = 1; at < size;) {
    unsigned char control = data[at++];
    size_t count = control & 0x1F;
    if (count > size - at) count = size - at;
    con::decodeKeyBytes(d, data + at, count, keys);
    input.append(reinterpret_cast<const char*>(data + at), count);
    at += count;
    checkPending(d);
    int elapsed = timeStep(control >> 5, d.escapeDelayMs);
    con::decodeKeyTime(d, elapsed, keys);
    checkPending(d);
    if (elapsed >= d.escapeDelayMs && elapsed > 0 && d.pendingLength != 0) std::abort();
    checkKeys(keys, checked, input);
  }
  con::decodeKeyEnd(d, keys);
  if (d.pendingLength != 0) std::abort();
  checkKeys(keys, checked, input);
  return 0;
}
