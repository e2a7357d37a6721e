// The PC's console services, by the names the loops call them: the output
// stream (puts, printf), the windowed output (window, textcolor,
// textbackground, clrscr, cputs, cprintf, gettext, puttext), the keyboard
// (getch, getche, kbhit), text files (fputc, fclose on a file the program
// opened and handed over), memory blocks (malloc, free) and the way out
// (exit). Where a file is made is the program's business, not the console's.
//
// Each service works on the one Console installed at start-up; a test
// installs a console of its own with a scripted keyboard. Apart from that
// pointer, all state lives in the Console.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/ansi.h"
#include "console/grid.h"
#include "console/window.h"

namespace con {

struct Console;

// What stands behind the console: where keys come from and where the screen
// goes. The terminal is one backend, a test's script another.
class Backend {
 public:
  virtual ~Backend() = default;
  // Waits for one key byte, bringing the screen up to date first. Never
  // returns at the end of input: the backend ends the program instead.
  virtual int readKey(Console& console) = 0;
  // True when a key byte is waiting; consumes nothing. Between two waits
  // it may stop looking at what keeps arriving, so that a flush of the
  // waiting keys ends.
  virtual bool keyWaiting(Console& console) = 0;
  // Brings the screen up to date without waiting for a key: called before
  // something that may take a while (opening or writing a file), so that
  // what was drawn shows meanwhile.
  virtual void show(Console&) {}
  // Ends the program with the status, leaving the screen as it stands.
  [[noreturn]] virtual void exit(Console& console, int status) = 0;
  // fclose is about to close a file the program wrote. When it is the
  // screen itself (a terminal, or the backend's own output), what was
  // written there landed on the screen behind the console's back: the
  // backend must draw the next frame whole.
  virtual void fileWritten(int) {}
};

struct Console {
  Grid grid;
  AnsiParser parser;
  Window window;
  Backend* backend = nullptr;
  uint64_t writes = 0;               // output operations so far: anything that may change the screen
  uint64_t writesShown = 0;          // the writes when the backend was last asked to show the screen
  std::string* streamLog = nullptr;  // when set, every byte the stream interprets is kept here
  std::vector<void*> blocks;         // taken by malloc and not yet given back
  std::vector<FILE*> files;          // handed over by takeFile and not yet closed
  int refuseBlocks = 0;              // malloc fails this many times (for tests)

  // Gives back the blocks and closes the files still held; used on the way out.
  void releaseAll();
};

// Installs a console for the services; gives back the one installed before.
Console* install(Console* console);
Console& current();

// The output stream. Every "\n" reaches the screen as 13 10.
void puts(const char* text);   // the text, then a newline
void printf(const char* text); // the text alone; no conversions
void streamBytes(const char* bytes, std::size_t length);

// The windowed output; coordinates 1-based, both ends included.
int window(int left, int top, int right, int bottom);  // 1 when set, 0 when refused
void textcolor(int colour);
void textbackground(int colour);
void clrscr();
void cputs(const char* text);
void cprintf(const char* format, const char* text);  // "%s" stands for the text
int gettext(int left, int top, int right, int bottom, void* buffer);
int puttext(int left, int top, int right, int bottom, const void* buffer);
void putch(int byte);

// The keyboard. An extended key is 0, then its scan code.
int getch();
int getche();  // as getch, echoing the byte through the windowed output
int kbhit();

// Text files, written as a text-mode stream: "\n" is stored as 13 10, every
// other byte unchanged. takeFile hands the console a file the program
// opened for writing (null stays null); fputc gives EOF and fclose nonzero
// when writing failed; a file not closed is closed on the way out.
FILE* takeFile(FILE* file);
int fputc(int byte, FILE* file);
int fclose(FILE* file);

// Brings the screen up to date without waiting for a key, before something
// that may take a while (opening a file), so that what was drawn shows
// meanwhile. Writing and closing a file do it themselves.
void showWhatWasDrawn();

void* malloc(std::size_t size);
void free(void* block);

// Closes open files, then ends the program through the backend.
[[noreturn]] void exit(int status);

}  // namespace con
