// Facts of the PC that more than one room relies on, each stated once: the
// screen and its whole-screen window, the scan codes of the keys, the colour
// numbers, and the order ANSI gives the same colours.
#pragma once
#include <cstdint>

namespace con {

// The screen: 80 columns by 25 rows, numbered from 1; the whole screen as
// a window (left column, top row, right column, bottom row).
constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr int kScreenLeft = 1, kScreenTop = 1, kScreenRight = kColumns, kScreenBottom = kRows;

// Scan codes: the second byte of an extended key, after its 0.
constexpr uint8_t kScanCtrlAt = 3;
constexpr uint8_t kScanAltBackspace = 14, kScanShiftTab = 15;
constexpr uint8_t kScanAltO = 24, kScanAltP = 25, kScanAltOpenBracket = 26, kScanAltEnter = 28;
constexpr uint8_t kScanF1 = 59, kScanF2 = 60, kScanF3 = 61, kScanF4 = 62, kScanF5 = 63, kScanF6 = 64, kScanF7 = 65,
                  kScanF8 = 66, kScanF9 = 67, kScanF10 = 68, kScanF11 = 133, kScanF12 = 134;
constexpr uint8_t kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77, kScanEnd = 79,
                  kScanDown = 80, kScanPgDn = 81, kScanInsert = 82, kScanDelete = 83;

// The colours by the PC's numbers; a foreground of 8 and more is bright,
// and kBlink added makes it blink.
enum PcColour : uint8_t {
  kBlack, kBlue, kGreen, kCyan, kRed, kMagenta, kBrown, kLightGray,
  kDarkGray, kLightBlue, kLightGreen, kLightCyan, kLightRed, kLightMagenta, kYellow, kWhite,
};
constexpr int kBlink = 128;
constexpr uint8_t kLightGrayOnBlack = kLightGray;  // the attribute of a screen just switched on

// ANSI numbers the eight base colours black, red, green, yellow, blue,
// magenta, cyan, white; the PC black, blue, green, cyan, red, magenta,
// brown, light gray. The one table turns either numbering into the other.
constexpr uint8_t kAnsiPcOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace con
