// Reading paged texts: the page prompt, the pager behind the article and
// notice viewers, and saving an article (its dialog and page writer).
#pragma once
#include <cstdint>
#include <cstdio>

#include "content/catalogue.h"

// Page prompt results besides a page index (0 to the page count, where the
// page count means past the last page).
constexpr int16_t PAGE_LEAVE = -1;
constexpr int16_t PAGE_SAVE = -2;

// What F2 does in a paged text: an article is saved, a notice never.
constexpr int16_t PAGES_SAVED = 0;
constexpr int16_t PAGES_NOT_SAVED = 1;

// The file name of a save: at most 59 characters and a zero byte.
constexpr int SAVE_NAME_SIZE = 60;

// The output file of the save in progress; null when none is open.
extern FILE* saveFile;

// Writes the key legend under the page just shown and waits for a key that
// chooses the next page, PAGE_LEAVE or PAGE_SAVE.
int16_t pagePrompt(int16_t current, int16_t pageCount);

// Shows the paged text (an article's pages, or a notice's) from its first
// page until the reader leaves it; F2 saves it, when saving says so.
void viewPages(const Article& text, int16_t saving);

// The article viewer: the screen cleared, then the pager, saving.
void viewArticle(const Article& article);

// Saves the whole article: the dialog, every page, the file closed. 0 when
// the whole article reached the file; 1 when the reader aborted, the open
// failed or the writing failed, each already reported in the box.
int saveArticle(const Article& article);

// The "Save this article as" dialog. Returns 0 with saveFile open and the
// name typed in name; 1 when the reader pressed ESC or the file could not
// be opened (that message already shown and acknowledged).
int askSaveFile(char name[SAVE_NAME_SIZE]);

// Appends one page to saveFile with its escape sequences removed and a lone
// carriage return before every 81st byte. 0 when every byte was written,
// 1 when a write failed (nothing more is written then).
int writePageText(Screen page);

// After a save that could not be completed: has the save target take the
// partial file back (removed, or emptied where it cannot be removed; a
// device is left alone), then says so in the dialog box and waits for a key.
void showCannotWrite(const char* name);

// The box of the save dialog and of the notices' pop-up, cleared: red
// border, light gray inside, the inside the active window in black.
void drawDialogBox();

// The notice viewer: the pager, never saving (F2 says so).
void viewNotice(const Article& notice);

// The pop-up saying that the notices cannot be saved; waits for a key.
void showCannotSave();

// The same pop-up for an article when saving is switched off.
void showSavingOff();
