#include "console/keys.h"

#include <cstring>

#include "console/cp437.h"
#include "console/pc.h"

namespace con {
namespace {

constexpr unsigned char kEsc = 27, kCtrlL = 12;

// The bytes one key gives: one ordinary byte, or 0 and a scan code.
struct Key {
  uint8_t length;
  uint8_t bytes[2];
};
constexpr Key none() { return {0, {0, 0}}; }
constexpr Key plain(uint8_t byte) { return {1, {byte, 0}}; }
constexpr Key scan(uint8_t code) { return {2, {0, code}}; }

// The keys terminals send as sequences (console/pc.h has their scan codes).
constexpr Key F1 = scan(kScanF1), F2 = scan(kScanF2), F3 = scan(kScanF3), F4 = scan(kScanF4), F5 = scan(kScanF5),
              F6 = scan(kScanF6), F7 = scan(kScanF7), F8 = scan(kScanF8), F9 = scan(kScanF9), F10 = scan(kScanF10),
              F11 = scan(kScanF11), F12 = scan(kScanF12);
constexpr Key Home = scan(kScanHome), Up = scan(kScanUp), PgUp = scan(kScanPgUp), Left = scan(kScanLeft),
              Right = scan(kScanRight), End = scan(kScanEnd), Down = scan(kScanDown), PgDn = scan(kScanPgDn),
              Insert = scan(kScanInsert), Delete = scan(kScanDelete);
constexpr Key ShiftTab = scan(kScanShiftTab), AltBackspace = scan(kScanAltBackspace), AltEnter = scan(kScanAltEnter);
constexpr Key AltOpenBracket = scan(kScanAltOpenBracket), AltO = scan(kScanAltO), AltP = scan(kScanAltP);

enum Form : uint8_t { Csi, Ss3, LinuxF };
constexpr int16_t kNoNumber = -1;

// One sequence: its form, the first number of its parameters (kNoNumber
// when it has none; SS3 forms carry only modifiers there, so their number is
// not compared) and its final byte. Further parameters are modifiers and do
// not change the key.
struct SequenceKey {
  Form form;
  int16_t number;
  char final;
  Key key;
};

// What terminals send, from their terminfo entries and manuals. Where two
// terminals send one sequence for different keys, the line kept says whose
// meaning wins.
constexpr SequenceKey kSequences[] = {
    // Cursor keys: ESC [ A in normal mode, ESC O A in application mode,
    // ESC [ 1 ; m A with modifiers (xterm and its followers, tmux, screen).
    {Csi, kNoNumber, 'A', Up}, {Csi, kNoNumber, 'B', Down}, {Csi, kNoNumber, 'C', Right},
    {Csi, kNoNumber, 'D', Left}, {Csi, kNoNumber, 'H', Home}, {Csi, kNoNumber, 'F', End},
    {Csi, 1, 'A', Up}, {Csi, 1, 'B', Down}, {Csi, 1, 'C', Right}, {Csi, 1, 'D', Left},
    {Csi, 1, 'H', Home}, {Csi, 1, 'F', End},
    {Ss3, kNoNumber, 'A', Up}, {Ss3, kNoNumber, 'B', Down}, {Ss3, kNoNumber, 'C', Right},
    {Ss3, kNoNumber, 'D', Left}, {Ss3, kNoNumber, 'H', Home}, {Ss3, kNoNumber, 'F', End},
    // rxvt's shifted (ESC [ a) and controlled (ESC O a) cursor keys.
    {Csi, kNoNumber, 'a', Up}, {Csi, kNoNumber, 'b', Down}, {Csi, kNoNumber, 'c', Right},
    {Csi, kNoNumber, 'd', Left},
    {Ss3, kNoNumber, 'a', Up}, {Ss3, kNoNumber, 'b', Down}, {Ss3, kNoNumber, 'c', Right},
    {Ss3, kNoNumber, 'd', Left},
    // F1 to F4: ESC O P, ESC [ 1 ; m P with modifiers, ESC O m P in older forms.
    {Ss3, kNoNumber, 'P', F1}, {Ss3, kNoNumber, 'Q', F2}, {Ss3, kNoNumber, 'R', F3},
    {Ss3, kNoNumber, 'S', F4},
    {Csi, 1, 'P', F1}, {Csi, 1, 'Q', F2}, {Csi, 1, 'R', F3}, {Csi, 1, 'S', F4},
    // The editing keys and function keys as ESC [ n ~ (VT220, rxvt, PuTTY,
    // the Linux console, screen, tmux, xterm), rxvt's modifier finals $ ^ @
    // read as ~.
    {Csi, 1, '~', Home}, {Csi, 2, '~', Insert}, {Csi, 3, '~', Delete}, {Csi, 4, '~', End},
    {Csi, 5, '~', PgUp}, {Csi, 6, '~', PgDn}, {Csi, 7, '~', Home}, {Csi, 8, '~', End},
    {Csi, 11, '~', F1}, {Csi, 12, '~', F2}, {Csi, 13, '~', F3}, {Csi, 14, '~', F4},
    {Csi, 15, '~', F5}, {Csi, 17, '~', F6}, {Csi, 18, '~', F7}, {Csi, 19, '~', F8},
    {Csi, 20, '~', F9}, {Csi, 21, '~', F10}, {Csi, 23, '~', F11}, {Csi, 24, '~', F12},
    // The Linux console's F1 to F5.
    {LinuxF, kNoNumber, 'A', F1}, {LinuxF, kNoNumber, 'B', F2}, {LinuxF, kNoNumber, 'C', F3},
    {LinuxF, kNoNumber, 'D', F4}, {LinuxF, kNoNumber, 'E', F5},
    // BBS terminals: PgUp ESC [ V, PgDn ESC [ U, End ESC [ K, Insert ESC [ @.
    // (The SCO console sends ESC [ U and ESC [ V for F9 and F10; PgUp and
    // PgDn win, since the reader pages with them.)
    {Csi, kNoNumber, 'V', PgUp}, {Csi, kNoNumber, 'U', PgDn}, {Csi, kNoNumber, 'K', End},
    {Csi, kNoNumber, '@', Insert},
    // The SCO console: F1 to F12 as ESC [ M to ESC [ X without parameters,
    // PgUp ESC [ I, PgDn ESC [ G, Insert ESC [ L.
    {Csi, kNoNumber, 'M', F1}, {Csi, kNoNumber, 'N', F2}, {Csi, kNoNumber, 'O', F3},
    {Csi, kNoNumber, 'P', F4}, {Csi, kNoNumber, 'Q', F5}, {Csi, kNoNumber, 'R', F6},
    {Csi, kNoNumber, 'S', F7}, {Csi, kNoNumber, 'T', F8}, {Csi, kNoNumber, 'W', F11},
    {Csi, kNoNumber, 'X', F12},
    {Csi, kNoNumber, 'I', PgUp}, {Csi, kNoNumber, 'G', PgDn}, {Csi, kNoNumber, 'L', Insert},
    // Back-tab, the PC's Shift-Tab.
    {Csi, kNoNumber, 'Z', ShiftTab},
    // The keypad in application mode: Enter and the keys that have bytes.
    {Ss3, kNoNumber, 'M', plain(13)}, {Ss3, kNoNumber, 'j', plain('*')}, {Ss3, kNoNumber, 'k', plain('+')},
    {Ss3, kNoNumber, 'l', plain(',')}, {Ss3, kNoNumber, 'm', plain('-')}, {Ss3, kNoNumber, 'n', plain('.')},
    {Ss3, kNoNumber, 'o', plain('/')}, {Ss3, kNoNumber, 'X', plain('=')},
    {Ss3, kNoNumber, 'p', plain('0')}, {Ss3, kNoNumber, 'q', plain('1')}, {Ss3, kNoNumber, 'r', plain('2')},
    {Ss3, kNoNumber, 's', plain('3')}, {Ss3, kNoNumber, 't', plain('4')}, {Ss3, kNoNumber, 'u', plain('5')},
    {Ss3, kNoNumber, 'v', plain('6')}, {Ss3, kNoNumber, 'w', plain('7')}, {Ss3, kNoNumber, 'x', plain('8')},
    {Ss3, kNoNumber, 'y', plain('9')},
};

// ESC followed by one byte: a key pressed with Alt (or Meta). Letters and
// digits give the PC's Alt scan codes; the Linux console's back-tab is ESC TAB.
constexpr uint8_t kAltLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr uint8_t kAltDigitScan[10] = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};  // 0, 1 .. 9

Key escapedByteKey(unsigned char b) {
  if (b >= 'a' && b <= 'z') return scan(kAltLetterScan[b - 'a']);
  if (b >= 'A' && b <= 'Z') return scan(kAltLetterScan[b - 'A']);
  if (b >= '0' && b <= '9') return scan(kAltDigitScan[b - '0']);
  if (b == '\t') return ShiftTab;
  if (b == 127 || b == 8) return AltBackspace;
  if (b == '\r') return AltEnter;
  return none();
}

Key lookUp(Form form, int number, char final) {
  for (const SequenceKey& s : kSequences) {
    if (s.form != form || s.final != final) continue;
    if (form == Csi && s.number != number) continue;
    return s.key;
  }
  return none();
}

// What the pending bytes come to so far.
struct Outcome {
  bool complete;  // false: more bytes are needed
  int used;       // bytes that belong to it; any after them are decoded anew
  Key key;
};
constexpr Outcome needMore() { return {false, 0, none()}; }
constexpr Outcome done(int used, Key key) { return {true, used, key}; }

bool isParameterByte(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediateByte(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool isFinalByte(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
bool isPrintable(unsigned char b) { return b >= 0x20 && b <= 0x7E; }

// The first number of a parameter string, or kNoNumber when it begins
// with no digit.
int firstNumber(const unsigned char* p, int length) {
  if (length == 0 || p[0] < '0' || p[0] > '9') return kNoNumber;
  int value = 0;
  for (int i = 0; i < length && p[i] >= '0' && p[i] <= '9' && value < 10000; ++i) value = value * 10 + (p[i] - '0');
  return value;
}

// ESC [ [ letter: the Linux console's F1 to F5.
Outcome matchLinuxFunctionKey(const unsigned char* p, int n) {
  if (n == 3) return needMore();
  if (isPrintable(p[3])) return done(4, lookUp(LinuxF, kNoNumber, static_cast<char>(p[3])));
  return done(3, none());
}

// ESC [ parameters intermediates final. rxvt ends its modified keys with
// $, which is an intermediate byte elsewhere; here it ends the sequence.
Outcome matchCsi(const unsigned char* p, int n) {
  if (n == 2) return needMore();
  if (p[2] == '[') return matchLinuxFunctionKey(p, n);
  bool intermediates = false;
  for (int j = 2; j < n; ++j) {
    unsigned char c = p[j];
    bool ends = isFinalByte(c) || (c == '$' && !intermediates);
    if (!ends && !intermediates && isParameterByte(c)) continue;
    if (!ends && isIntermediateByte(c)) {
      intermediates = true;
      continue;
    }
    if (!ends) return done(j, none());  // broken by a control or non-ASCII byte: drop what came before it
    bool privateForm = p[2] >= 0x3C && p[2] <= 0x3F;
    if (intermediates || privateForm) return done(j + 1, none());
    int number = firstNumber(p + 2, j - 2);
    char final = static_cast<char>(c);
    if ((final == '$' || final == '^' || final == '@') && number != kNoNumber) final = '~';
    return done(j + 1, lookUp(Csi, number, final));
  }
  return needMore();
}

// ESC O modifiers final.
Outcome matchSs3(const unsigned char* p, int n) {
  for (int j = 2; j < n; ++j) {
    unsigned char c = p[j];
    if ((c >= '0' && c <= '9') || c == ';') continue;
    if (isFinalByte(c)) return done(j + 1, lookUp(Ss3, kNoNumber, static_cast<char>(c)));
    return done(j, none());
  }
  return needMore();
}

Outcome matchEscape(const unsigned char* p, int n) {
  if (n == 1) return needMore();
  unsigned char b = p[1];
  if (b == '[') return matchCsi(p, n);
  if (b == 'O') return matchSs3(p, n);
  if (b == kEsc) return done(1, plain(kEsc));  // ESC ESC: the first was a key of its own
  if (b == 'P') return needMore();              // Alt-P, or a device control string
  Key key = escapedByteKey(b);
  if (key.length > 0 || isPrintable(b)) return done(2, key);
  return done(1, plain(kEsc));  // ESC, then a control or non-ASCII key of its own
}

int utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The glyph bytes that are also control keys the reader acts on or the
// decoder folds (Backspace, Tab, LF, Ctrl-L, Enter, ESC, DEL): a typed
// picture of one (a pasted ←) must not act as that key, so it is dropped.
bool isControlKeyByte(int glyph) {
  return glyph == 8 || glyph == 9 || glyph == 10 || glyph == 12 || glyph == 13 || glyph == 27 || glyph == 127;
}

Outcome matchUtf8(const unsigned char* p, int n) {
  if ((p[n - 1] & 0xC0) != 0x80 && n > 1) return done(n - 1, none());  // cut short: drop it, decode the new byte
  if (n < utf8Length(p[0])) return needMore();
  char32_t c = 0;
  if (cp437::decodeUtf8(p, static_cast<std::size_t>(n), c) == 0) return done(n, none());
  int glyph = cp437::fromUnicode(c);
  return done(n, glyph > 0 && !isControlKeyByte(glyph) ? plain(static_cast<uint8_t>(glyph)) : none());
}

// ESC [ digits ; digits R, the form of a cursor position report.
bool isCursorReport(const unsigned char* p, int used) {
  if (used < 6 || p[0] != kEsc || p[1] != '[' || p[used - 1] != 'R') return false;
  int separator = 0;
  for (int i = 2; i < used - 1; ++i) {
    if (p[i] == ';' && separator == 0 && i > 2 && i < used - 2)
      separator = i;
    else if (p[i] < '0' || p[i] > '9')
      return false;
  }
  return separator > 0;
}

void append(std::string& keys, Key key) { keys.append(reinterpret_cast<const char*>(key.bytes), key.length); }

void clearPending(KeyDecoder& d) {
  d.pendingLength = 0;
  d.waitedMs = 0;
  d.inString = false;
}

void begin(KeyDecoder& d, std::initializer_list<unsigned char> bytes) {
  clearPending(d);
  for (unsigned char b : bytes) d.pending[d.pendingLength++] = b;
}

void decodeByte(KeyDecoder& d, unsigned char b, std::string& keys);

// A sequence longer than any key's: drop it whole, with the rest of it up
// to its final byte.
bool skippingOverlong(KeyDecoder& d) { return d.pendingLength == KeyDecoder::kMaxPending; }

bool beginsString(const KeyDecoder& d) { return d.pendingLength == 2 && d.pending[0] == kEsc && d.pending[1] == 'P'; }

// A device control string, ESC P ... ESC \, is a terminal's answer to a
// question, never keys: each of its bytes is dropped. Pending holds ESC P,
// and a third byte, ESC, when the terminator may be coming. An ESC followed
// by anything else ends the string too, and begins what follows.
void continueString(KeyDecoder& d, unsigned char b, std::string& keys) {
  d.inString = true;
  if (d.pendingLength == 3) {
    clearPending(d);
    if (b != '\\') {
      decodeByte(d, kEsc, keys);
      decodeByte(d, b, keys);
    }
  } else if (b == kEsc) {
    d.pending[d.pendingLength++] = kEsc;
  }
}

void continuePending(KeyDecoder& d, unsigned char b, std::string& keys) {
  d.waitedMs = 0;  // the delay counts from the latest byte, so a slow link's sequences stay whole
  if (d.inString || beginsString(d)) {
    continueString(d, b, keys);
    return;
  }
  if (skippingOverlong(d)) {
    if (isParameterByte(b) || isIntermediateByte(b)) return;
    clearPending(d);
    if (!isFinalByte(b)) decodeByte(d, b, keys);
    return;
  }
  d.pending[d.pendingLength++] = b;
  int n = d.pendingLength;
  Outcome o = d.pending[0] == kEsc ? matchEscape(d.pending, n) : matchUtf8(d.pending, n);
  if (!o.complete) {
    if (n == KeyDecoder::kMaxPending && d.pending[0] != kEsc) clearPending(d);
    return;  // at the limit an escape sequence is skipped to its end
  }
  if (d.cursorReportsDue > 0 && isCursorReport(d.pending, o.used)) {
    --d.cursorReportsDue;  // a late answer
    o.key = none();
  }
  append(keys, o.key);
  unsigned char rest[KeyDecoder::kMaxPending];
  int restLength = n - o.used;
  std::memcpy(rest, d.pending + o.used, static_cast<std::size_t>(restLength));
  clearPending(d);
  for (int i = 0; i < restLength; ++i) decodeByte(d, rest[i], keys);
}

void decodeByte(KeyDecoder& d, unsigned char b, std::string& keys) {
  if (d.pendingLength > 0) {
    d.afterReturn = false;
    continuePending(d, b, keys);
    return;
  }
  bool afterReturn = d.afterReturn;
  d.afterReturn = false;
  if (b == kEsc) {
    begin(d, {kEsc});
  } else if (b >= 0x80 && d.rawCp437) {
    keys += static_cast<char>(b);
  } else if (b == 0x9B) {  // the 8-bit CSI and SS3 of VT220s
    begin(d, {kEsc, '['});
  } else if (b == 0x8F) {
    begin(d, {kEsc, 'O'});
  } else if (b >= 0x80) {
    if (utf8Length(b) > 0) begin(d, {b});  // anything else is a stray byte: dropped
  } else if (b == '\r') {
    keys += '\r';
    d.afterReturn = true;
  } else if (b == '\n') {
    if (!afterReturn) keys += '\r';
  } else if (b == 0) {
    if (!afterReturn) append(keys, scan(kScanCtrlAt));
  } else if (b == 127 || b == 8) {
    keys += '\b';
  } else if (b == kCtrlL) {
    d.redrawAsked = true;
  } else {
    keys += static_cast<char>(b);
  }
}

// The pending bytes once the delay passed with nothing more.
void decidePending(KeyDecoder& d, std::string& keys) {
  bool sequence = d.pending[0] == kEsc && !skippingOverlong(d);
  if (sequence && d.pendingLength == 1) append(keys, plain(kEsc));
  if (sequence && d.pendingLength == 2 && d.pending[1] == '[') append(keys, AltOpenBracket);
  if (sequence && d.pendingLength == 2 && d.pending[1] == 'O') append(keys, AltO);
  if (sequence && !d.inString && beginsString(d)) append(keys, AltP);  // nothing followed ESC P
  clearPending(d);
}

}  // namespace

void decodeKeyBytes(KeyDecoder& decoder, const unsigned char* bytes, std::size_t length, std::string& keys) {
  for (std::size_t i = 0; i < length; ++i) decodeByte(decoder, bytes[i], keys);
}

void decodeKeyTime(KeyDecoder& decoder, int elapsedMs, std::string& keys) {
  if (elapsedMs <= 0) return;
  if (elapsedMs >= decoder.escapeDelayMs) decoder.afterReturn = false;
  if (decoder.pendingLength == 0) return;
  // Compared before adding, so that a wait of any length cannot overflow.
  if (elapsedMs >= decoder.escapeDelayMs - decoder.waitedMs)
    decidePending(decoder, keys);
  else
    decoder.waitedMs += elapsedMs;
}

int msUntilKeyDecided(const KeyDecoder& decoder) {
  if (decoder.pendingLength == 0) return -1;
  int left = decoder.escapeDelayMs - decoder.waitedMs;
  return left > 0 ? left : 0;
}

void decodeKeyEnd(KeyDecoder& decoder, std::string& keys) {
  if (decoder.pendingLength > 0) decidePending(decoder, keys);
}

}  // namespace con
