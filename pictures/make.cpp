#include "pictures/make.h"

#include <cstdio>
#include <map>

#include "pictures/art.h"
#include "pictures/contents.h"
#include "pictures/index_page.h"
#include "pictures/output_folder.h"
#include "pictures/png.h"
#include "pictures/walk.h"
#include "pictures/zip.h"

namespace pictures {
namespace {

constexpr DosStamp kPackStamp = {1992, 3, 28, 22, 4, 0};
constexpr const char* kPackComment = "Quorvalis Magazine, Volume 2, Number 4, April 1992: the art, by Lantern";

std::string numbered(std::size_t index, const std::string& name) {
  char number[24];
  std::snprintf(number, sizeof number, "%03zu", index + 1);
  return std::string(number) + "-" + name + ".png";
}

Made failed(const std::string& error) {
  Made made;
  made.error = error;
  return made;
}

}  // namespace

Made makePictures(const std::string& folder, int scale) {
  OutputFolder out(folder);
  if (!out.error().empty()) return failed(out.error());

  std::vector<Shot> shots = issueShots();
  Walked walked = walk(shots);
  if (!walked.error.empty()) return failed(walked.error);
  std::vector<IndexedPicture> pictures;
  std::map<std::string, std::string> fileOfShot;
  std::string tsv = "file\tshows\tkeys\n";
  for (std::size_t i = 0; i < shots.size(); ++i) {
    std::string file = numbered(i, shots[i].name);
    Png png = drawGrid(walked.grids[i], scale);
    if (!png) return failed(file + ": " + png.error);
    if (!out.write(file, png.bytes)) return failed(out.error());
    pictures.push_back({file, shots[i].title});
    fileOfShot[shots[i].name] = file;
    // The cover is the first thing shown: no key reaches it.
    std::string keys = shots[i].keys.empty() ? "none" : keysText(shots[i].keys);
    tsv += file + "\t" + shots[i].title + "\t" + keys + "\n";
  }
  if (!out.write("screens.tsv", tsv)) return failed(out.error());

  std::vector<ArtScreen> art = issueArt();
  std::vector<ZipMember> members{{"FILE_ID.DIZ", fileIdDiz()}};
  std::vector<SheetEntry> sheet;
  for (const ArtScreen& a : art) {
    members.push_back({a.file, artFile(a)});
    sheet.push_back({fileOfShot[a.shot], a.file, a.title});
  }
  for (const ZipMember& m : members)
    if (!out.write("pack/" + m.name, m.bytes)) return failed(out.error());
  std::string zipName = std::string("pack/") + kPackName;
  std::string zipError = writeZip(out.stagedPath(zipName), members, kPackComment, kPackStamp);
  if (!zipError.empty()) return failed("cannot write " + folder + "/" + zipName + ": " + zipError);
  out.record(zipName);

  std::vector<PartStart> parts{{fileOfShot["cover"], "The cover"}, {fileOfShot["pageone"], "PageOne"}};
  for (const Part& part : kParts) {
    std::string first = std::string(1, part.key) + (part.section ? "-menu" : "-page-1");
    parts.push_back({fileOfShot[first], part.name});
  }
  parts.push_back({fileOfShot["closing-poem"], "The closing screens"});
  if (!out.write("index.html", indexPage(pictures, parts, sheet, kPackName))) return failed(out.error());
  if (!out.commit("index.html")) return failed(out.error());
  Made made;
  made.screens = static_cast<int>(shots.size());
  made.artFiles = static_cast<int>(art.size());
  return made;
}

}  // namespace pictures
