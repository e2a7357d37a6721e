// What every loop of the magazine shares: express mode, the key flush,
// showing a Screen, the key lookup, extended keys with the help box, and the
// closing sequence. The room below the reader, the section menus and the
// shell; it calls none of them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "console/pc.h"
#include "content/catalogue.h"

// The scan codes the loops act on: the second byte of an extended key.
constexpr int KEY_F1 = con::kScanF1;
constexpr int KEY_F2 = con::kScanF2;
constexpr int KEY_PGUP = con::kScanPgUp;
constexpr int KEY_PGDN = con::kScanPgDn;

// Which help text the box shows.
constexpr int16_t HELP_PAGEONE = 1;
constexpr int16_t HELP_GENERAL = 2;

// 1 when the program was started with "/0": no cover screens, a short
// closing, and every extended key switched off.
extern int16_t expressMode;

// The attribute reset shown before the process ends on Q.
extern const char resetText[];

// Drops every key byte already waiting (both bytes of an extended key).
void flushKeys();

// Writes the Screen to the output stream, then one newline.
void showScreen(Screen screen);

// Called right after a key read gave 0: reads the scan code, shows the help
// box on F1, and returns F1, F2, PgUp or PgDn as their scan codes, any other
// extended key as 0, and everything as 32 in express mode.
uint8_t readExtendedKey(int16_t helpKind);

// The closing screens, each held for one key, then resetText. Returns; the
// caller ends the process.
void closingSequence();

// A key byte as the loops compare it: signed, so 128 to 255 match nothing.
inline int keyCode(int byte) { return static_cast<signed char>(byte); }

// The entry of a key table whose key equals the code, or null.
template <typename Entry, std::size_t N>
const Entry* findKey(const Entry (&table)[N], int code) {
  for (const Entry& entry : table)
    if (entry.key == code) return &entry;
  return nullptr;
}
