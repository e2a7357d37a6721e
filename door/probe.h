// Finding out whether the caller's terminal speaks UTF-8: one character of
// two UTF-8 bytes is written at the start of a row, then the terminal is
// asked where its cursor is (ESC [ 6 n). A UTF-8 terminal moved one cell,
// a code page 437 terminal two (it drew each byte). No answer: code page 437.
#pragma once
#include <string>

// What is sent: CR, the character, the question.
extern const char probeQuestion[];
constexpr int PROBE_TIMEOUT_MS = 1000;

// True once the reply holds a cursor position report (ESC [ row ; column R).
bool probeAnswered(const std::string& reply);

// The column the report gives, or -1 when there is none.
int reportedColumn(const std::string& reply);

// True when the reply shows a UTF-8 terminal.
bool probeFoundUtf8(const std::string& reply);
