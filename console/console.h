// The console services the magazine's loops call, by the names the loops
// use: the output stream (puts, printf), the windowed output (window,
// textcolor, textbackground, clrscr, cputs, cprintf, gettext, puttext), the
// keyboard (getch, getche, kbhit), text files (fopen, fputc, fclose), memory
// blocks (malloc, free) and the way out (exit).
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

// Opens a file for writing under its platform name; the console's fopen
// uses the system's fopen unless a backend sets a policy of its own.
using FileOpener = FILE* (*)(const std::string& name);
// Removes a file the save could not write whole, by the same platform name;
// 0 when removed. The system's remove of a regular file unless a backend
// sets a policy of its own.
using FileRemover = int (*)(const std::string& name);

struct Console {
  Grid grid;
  AnsiParser parser;
  Window window;
  Backend* backend = nullptr;
  uint64_t writes = 0;               // output operations so far: anything that may change the screen
  uint64_t writesShown = 0;          // the writes when the backend was last asked to show the screen
  std::string* streamLog = nullptr;  // when set, every byte the stream interprets is kept here
  FileOpener openForWriting = nullptr;
  FileRemover removeWritten = nullptr;
  bool savingOff = false;             // no article may be saved (a door given no download folder)
  const char* nameRefusal = nullptr;  // why the opener refused the last name itself; null when it did not
  bool opened = false;                // the file fopen opened last, by device and inode, so that
  uint64_t openedDevice = 0;          // removeRegularFile removes only that file, not one put
  uint64_t openedInode = 0;           // in its place since
  std::vector<void*> blocks;         // taken by malloc and not yet given back
  std::vector<FILE*> files;          // opened by fopen and not yet closed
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

// Text files: "\n" is stored as 13 10, every other byte unchanged. The name
// is in code page 437, as typed; the file is created under the same
// characters in UTF-8, the file system's encoding. Null on failure; fputc
// gives EOF and fclose nonzero when writing failed.
FILE* fopen(const char* name, const char* mode);
int fputc(int byte, FILE* file);
int fclose(FILE* file);
// Removes the named file (code page 437 as typed, as for fopen) when it is
// a regular file, or empties it when it cannot be removed; a device, a
// directory or a missing name is left alone. 0 when a file was removed or
// emptied.
int removeRegularFile(const char* name);
// 1 when articles may be saved; 0 when the program was set to write no file.
int savingAllowed();
// After fopen gave null: the reason when the opener refused the name itself
// rather than the file system failing, worded to follow "Sorry, Quorvalis
// Magazine" in the save box; null otherwise.
const char* nameRefusal();

void* malloc(std::size_t size);
void free(void* block);

// Closes open files, then ends the program through the backend.
[[noreturn]] void exit(int status);

}  // namespace con
