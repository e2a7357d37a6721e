#include "console/console.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace con {
namespace {

Console* installed = nullptr;

void interpret(Console& c, const unsigned char* bytes, std::size_t length) {
  streamWrite(c.grid, c.parser, bytes, length);
  if (c.streamLog) c.streamLog->append(reinterpret_cast<const char*>(bytes), length);
}

template <typename T>
void forget(std::vector<T>& list, T item) {
  auto found = std::find(list.begin(), list.end(), item);
  if (found != list.end()) list.erase(found);
}

}  // namespace

// (A page may be written with no console installed, by a test.)
void showWhatWasDrawn() {
  Console* c = installed;
  if (!c || !c->backend || c->writes == c->writesShown) return;
  c->writesShown = c->writes;
  c->backend->show(*c);
}

void Console::releaseAll() {
  for (FILE* f : files) std::fclose(f);
  files.clear();
  for (void* b : blocks) std::free(b);
  blocks.clear();
}

Console* install(Console* console) {
  Console* before = installed;
  installed = console;
  return before;
}
Console& current() { return *installed; }

void streamBytes(const char* text, std::size_t length) {
  Console& c = current();
  ++c.writes;
  static const unsigned char crlf[2] = {'\r', '\n'};
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  std::size_t start = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (bytes[i] != '\n') continue;
    interpret(c, bytes + start, i - start);
    interpret(c, crlf, 2);
    start = i + 1;
  }
  interpret(c, bytes + start, length - start);
}

void puts(const char* text) {
  streamBytes(text, std::strlen(text));
  streamBytes("\n", 1);
}

void printf(const char* text) { streamBytes(text, std::strlen(text)); }

int window(int left, int top, int right, int bottom) {
  Console& c = current();
  return setWindow(c.grid, c.window, left, top, right, bottom) ? 1 : 0;
}

void textcolor(int colour) { setTextColor(current().window, colour); }
void textbackground(int colour) { setTextBackground(current().window, colour); }

void clrscr() {
  Console& c = current();
  ++c.writes;
  clearWindow(c.grid, c.window);
}

void putch(int byte) {
  Console& c = current();
  ++c.writes;
  windowPut(c.grid, c.window, static_cast<unsigned char>(byte));
}

void cputs(const char* text) {
  Console& c = current();
  ++c.writes;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) windowPut(c.grid, c.window, *p);
}

void cprintf(const char* format, const char* text) {
  std::string out;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      out += text;
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      out += '%';
      ++p;
    } else {
      out += *p;
    }
  }
  cputs(out.c_str());
}

int gettext(int left, int top, int right, int bottom, void* buffer) {
  return copyOut(current().grid, left, top, right, bottom, static_cast<unsigned char*>(buffer)) ? 1 : 0;
}

int puttext(int left, int top, int right, int bottom, const void* buffer) {
  Console& c = current();
  ++c.writes;
  return copyIn(c.grid, left, top, right, bottom, static_cast<const unsigned char*>(buffer)) ? 1 : 0;
}

int getch() {
  Console& c = current();
  return c.backend->readKey(c);
}

int getche() {
  int key = getch();
  putch(key);
  return key;
}

int kbhit() {
  Console& c = current();
  return c.backend->keyWaiting(c) ? 1 : 0;
}

FILE* takeFile(FILE* file) {
  if (file) current().files.push_back(file);
  return file;
}

int fputc(int byte, FILE* file) {
  showWhatWasDrawn();
  unsigned char b = static_cast<unsigned char>(byte);
  if (b == '\n' && std::fputc('\r', file) == EOF) return EOF;
  return std::fputc(b, file) == EOF ? EOF : b;
}

int fclose(FILE* file) {
  showWhatWasDrawn();
  Console& c = current();
  if (c.backend) c.backend->fileWritten(fileno(file));
  forget(c.files, file);
  bool failed = std::ferror(file) != 0;
  failed = std::fclose(file) != 0 || failed;
  return failed ? EOF : 0;
}

void* malloc(std::size_t size) {
  Console& c = current();
  if (c.refuseBlocks > 0) {
    --c.refuseBlocks;
    return nullptr;
  }
  void* block = std::malloc(size);
  if (block) c.blocks.push_back(block);
  return block;
}

void free(void* block) {
  if (!block) return;
  forget(current().blocks, block);
  std::free(block);
}

void exit(int status) {
  Console& c = current();
  for (FILE* f : c.files) std::fclose(f);
  c.files.clear();
  c.backend->exit(c, status);
  std::abort();  // a backend's exit does not come back
}

}  // namespace con
