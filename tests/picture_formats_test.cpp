// SPDX-License-Identifier: MIT
// The picture formats runica-convert reads are one table (convert/pictures/picture_formats.h):
// every other place that names them, the manual, the man pages, --help, the desktop
// entry's MIME types, the AppStream metainfo's media types and the web page's file
// choosers, says what the table holds.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "convert/pictures/picture_formats.h"
#include "support/convert_run.h"

namespace {

using TestSupport::ScratchDir;

std::string SourceFile(const std::string& name) {
  const std::string path = std::string(RUNICA_TESTS_DIR) + "/../" + name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> TableNames() {
  std::set<std::string> names;
  for (const Convert::PictureFormat& format : Convert::PictureFormats()) names.emplace(format.name);
  return names;
}

// Every list of upper-case names in `text` ("PNG, GIF, BMP or JPEG", "PNG, GIF, BMP, JPEG"),
// lines joined, that names four or more of the table's formats: a list of the formats
// (shorter lists, "BMP, PCX and TGA by decoders of its own", say something of a few).
std::vector<std::string> FormatLists(std::string text) {
  text = std::regex_replace(text, std::regex("\\s+"), " ");
  const std::regex list("\\b[A-Z][A-Z0-9]+(, [A-Z][A-Z0-9]+)+(,? (or|and) [A-Z][A-Z0-9]+)?\\b");
  const std::regex name("[A-Z][A-Z0-9]+");
  const std::set<std::string> table = TableNames();
  std::vector<std::string> lists;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), list); it != std::sregex_iterator(); ++it) {
    const std::string found = it->str();
    int known = 0;
    for (auto n = std::sregex_iterator(found.begin(), found.end(), name); n != std::sregex_iterator(); ++n) {
      known += table.count(n->str()) != 0 ? 1 : 0;
    }
    if (known >= 4) lists.push_back(found);
  }
  return lists;
}

std::set<std::string> Split(const std::string& text, char separator) {
  std::set<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) {
    if (!part.empty()) parts.insert(part);
  }
  return parts;
}

TEST(PictureFormats, EveryListOfThemInTheManualsAndHelpIsTheTables) {
  EXPECT_EQ(Convert::PictureFormatList(), "PNG, GIF, BMP, PCX, TGA or JPEG");
  ScratchDir dir;
  const TestSupport::ConvertRun help = TestSupport::RunConvert(dir, {"--help"});
  ASSERT_EQ(help.exitCode, 0) << help.err;
  const struct {
    std::string where, text;
  } places[] = {
      {"README.md", SourceFile("README.md")},
      {"docs/runica.1", SourceFile("docs/runica.1")},
      {"docs/runica-convert.1", SourceFile("docs/runica-convert.1")},
      {"runica-convert --help", help.out},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.where);
    const std::vector<std::string> lists = FormatLists(place.text);
    EXPECT_FALSE(lists.empty()) << "no list of the picture formats";
    for (const std::string& found : lists) EXPECT_EQ(found, Convert::PictureFormatList());
  }
  // A format without a signature is read by its name: the man page gives each ending.
  const std::string man = SourceFile("docs/runica-convert.1");
  for (const Convert::PictureFormat& format : Convert::PictureFormats()) {
    if (format.hasSignature != nullptr) continue;
    for (const std::string_view extension : format.extensions) {
      EXPECT_TRUE(std::regex_search(man, std::regex("\\" + std::string(extension) + "\\b")))
          << "docs/runica-convert.1 does not say that a " << format.name << " may be named *" << extension;
    }
  }
}

TEST(PictureFormats, DesktopEntryMetainfoAndWebPageTakeWhatTheTableReads) {
  std::set<std::string> types, accepted{".cel"};  // the page takes a CEL as it is, as runica does
  for (const Convert::PictureFormat& format : Convert::PictureFormats()) {
    types.emplace(format.mimeType);
    accepted.emplace(format.mimeType);
    for (const std::string_view extension : format.extensions) accepted.emplace(extension);
  }

  const std::string desktop = SourceFile("data/io.github.runica.Runica.desktop");
  std::smatch mime;
  ASSERT_TRUE(std::regex_search(desktop, mime, std::regex("\nMimeType=([^\n]*)\n")));
  EXPECT_EQ(Split(mime[1], ';'), types);
  const std::string metainfo = SourceFile("data/io.github.runica.Runica.metainfo.xml");
  std::set<std::string> provided;
  const std::regex mediatype("<mediatype>([^<]*)</mediatype>");
  for (auto it = std::sregex_iterator(metainfo.begin(), metainfo.end(), mediatype); it != std::sregex_iterator(); ++it) {
    provided.insert((*it)[1]);
  }
  EXPECT_EQ(provided, types) << "the AppStream metainfo's media types";

  const std::string page = SourceFile("platform/web/runica.html");
  for (const char* id : {"picture", "sheet"}) {
    SCOPED_TRACE(id);
    std::smatch input;
    ASSERT_TRUE(std::regex_search(page, input, std::regex("<input id=\"" + std::string(id) + "\"[^>]*>")));
    const std::string tag = input.str();
    std::smatch accept;
    ASSERT_TRUE(std::regex_search(tag, accept, std::regex("accept=\"([^\"]*)\""))) << tag;
    EXPECT_EQ(Split(accept[1], ','), accepted) << tag;
  }
}

}  // namespace
