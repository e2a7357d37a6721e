// Keys: what a terminal sends, turned into the PC's key bytes.
//
// A pure decoder: it is fed the bytes that arrived and told how much time
// passed, and it appends key bytes to a string. An ordinary key is its
// code page 437 byte; an extended key is 0 followed by its scan code (F1 is
// 0 59, PgDn 0 81). It reads nothing and keeps no clock; the caller owns both.
//
// - The escape sequences of real terminals (CSI and SS3 forms, with or
//   without modifier parameters, the Linux console's F1 to F5, rxvt's
//   modifier finals, the SCO and BBS forms) come from one table of data.
//   A modified key gives the same bytes as the key without its modifiers.
// - A lone ESC is 27 once the escape delay passed with nothing after it;
//   an unfinished sequence is dropped once the delay passed after its
//   latest byte.
//   ESC then a letter or a digit is that key with Alt (0, scan code).
// - An unknown or broken sequence is dropped whole: none of its bytes
//   arrive as keys. So is a terminal's answer (ESC [ ? ... c, and a
//   device control string, ESC P ... ESC \); ESC P alone, once the delay
//   passed, is Alt-P. So is a cursor position report that was asked for
//   and came late (cursorReportsDue).
// - CR or LF is 13 (an LF or NUL right after a CR belongs to it), 127 and
//   8 are 8, NUL alone is Ctrl-@ (0 3).
// - Ctrl-L is no key: it asks for the screen to be drawn again whole,
//   which is the terminal's business, not the program's.
// - Typed UTF-8 becomes the code page 437 byte of its character; a
//   character code page 437 lacks, or broken UTF-8, is dropped, and so is
//   the picture of a control key (◘ ○ ◙ ♀ ♪ ← ⌂), which would act as
//   Backspace, Tab, Enter or ESC, or come as the Ctrl-L that is no key. With the raw
//   code page 437 setting, bytes 128 to 255 are taken as they are.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace con {

constexpr int kDefaultEscapeDelayMs = 50;

struct KeyDecoder {
  int escapeDelayMs = kDefaultEscapeDelayMs;
  bool rawCp437 = false;  // input bytes 128..255 are code page 437, not UTF-8

  // A sequence or UTF-8 character begun and not yet complete.
  static constexpr int kMaxPending = 32;
  unsigned char pending[kMaxPending] = {};
  int pendingLength = 0;
  int waitedMs = 0;        // time passed since the latest pending byte
  bool afterReturn = false;  // the last key was a CR: an LF or NUL now belongs to it
  bool redrawAsked = false;  // Ctrl-L came; the caller redraws and sets it back
  bool inString = false;     // inside a device control string, which is dropped
  // Cursor position reports asked for whose answer did not come in time:
  // the next that many (ESC [ row ; column R) are the late answers, not
  // keys, though a modified F3 has the same form.
  int cursorReportsDue = 0;
};

// Decodes the bytes that arrived, appending key bytes to keys.
void decodeKeyBytes(KeyDecoder& decoder, const unsigned char* bytes, std::size_t length, std::string& keys);

// Tells the decoder that elapsedMs passed with no input; a pending sequence
// that waited the escape delay is decided (a lone ESC becomes 27).
void decodeKeyTime(KeyDecoder& decoder, int elapsedMs, std::string& keys);

// How long the caller may wait for more input before calling decodeKeyTime,
// or -1 when nothing is pending and it may wait for ever.
int msUntilKeyDecided(const KeyDecoder& decoder);

// Ends the input: whatever is pending is decided as if the delay passed.
void decodeKeyEnd(KeyDecoder& decoder, std::string& keys);

}  // namespace con
