#include "pictures/index_page.h"

namespace pictures {

std::string htmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  return out;
}

namespace {

const char* const kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Quorvalis Magazine, Volume 2, Number 4, April 1992: every screen</title>
<style>
body { background: #000; color: #AAA; font-family: monospace; margin: 2em; }
h1, h2 { color: #FFF; font-weight: normal; }
a { color: #5FF; }
img { image-rendering: pixelated; display: block; }
.screen { margin: 0 0 2em 0; }
.screen img { width: 640px; height: 400px; }
.sheet { display: flex; flex-wrap: wrap; gap: 1em; }
.sheet figure { margin: 0; width: 160px; }
.sheet img { width: 160px; height: 100px; }
figcaption { margin-top: 0.3em; }
</style>
</head>
<body>
<h1>Quorvalis Magazine, Volume 2, Number 4, April 1992</h1>
)";

}  // namespace

std::string indexPage(const std::vector<IndexedPicture>& pictures, const std::vector<PartStart>& parts,
                      const std::vector<SheetEntry>& sheet, const std::string& packFile) {
  std::string html = kHead;
  html += "<p>Every screen as the reader shows it, in reading order (<a href=\"screens.tsv\">screens.tsv</a> lists "
          "the keys that reach each one), then <a href=\"#art\">the art</a>.</p>\n<p>";
  for (std::size_t i = 0; i < parts.size(); ++i)
    html += std::string(i ? " &middot; " : "") + "<a href=\"#" + htmlEscaped(parts[i].picture) + "\">" +
            htmlEscaped(parts[i].name) + "</a>";
  html += "</p>\n";
  html += "<h2 id=\"screens\">The screens</h2>\n";
  for (const IndexedPicture& p : pictures) {
    std::string file = htmlEscaped(p.file), title = htmlEscaped(p.title);
    html += "<figure class=\"screen\" id=\"" + file + "\"><a href=\"" + file + "\"><img src=\"" + file +
            "\" alt=\"" + title + "\"></a><figcaption>" + file.substr(0, 3) + ". " + title +
            "</figcaption></figure>\n";
  }
  html += "<h2 id=\"art\">The art</h2>\n<p>The " + std::to_string(sheet.size()) +
          " art screens as ANSI files with SAUCE records, in <a href=\"pack/\">pack/</a> with its <a "
          "href=\"pack/FILE_ID.DIZ\">FILE_ID.DIZ</a>, and zipped as <a href=\"pack/" +
          htmlEscaped(packFile) + "\">" + htmlEscaped(packFile) + "</a>.</p>\n<div class=\"sheet\">\n";
  for (const SheetEntry& e : sheet) {
    std::string picture = htmlEscaped(e.picture), art = htmlEscaped(e.artFile), title = htmlEscaped(e.title);
    html += "<figure><a href=\"#" + picture + "\"><img src=\"" + picture + "\" alt=\"" + title +
            "\"></a><figcaption><a href=\"pack/" + art + "\">" + art + "</a><br>" + title + "</figcaption></figure>\n";
  }
  html += "</div>\n</body>\n</html>\n";
  return html;
}

}  // namespace pictures
