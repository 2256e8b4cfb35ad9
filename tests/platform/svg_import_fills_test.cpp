// The fills "Import SVG as Elements..." gives against the colours the renderer paints, on one
// table document of style sheet cases: each rectangle of the table is one pixel of rsvg-convert's
// picture, and the imported room made of it must have that pixel's colour.

#include "importing/svg_import.hpp"
#include "platform/png_codec.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace plantora::platform {
namespace {

namespace fs = std::filesystem;

// "&" stands for the case's own group, "#c<row>", so that no case reaches another's rectangles.
struct Case {
  // Rule text for this case. Every '&' is replaced by the case's "#c<row>" scope when the table is
  // built.
  const char* css;
  // The case's child elements. Only the "<rect" openings become table cells; other elements get no
  // position.
  const char* body;
};

// Each entry is one table row. Its rectangles are checked in document order, column 0 first.
const Case kCases[] = {
    // Attribute selectors and their operators.
    {"& rect[data-x]{fill:lime}", R"(<rect data-x=""/><rect/>)"},
    {"& rect[data-x=a]{fill:lime}", R"(<rect data-x="a"/><rect data-x="ab"/>)"},
    {R"(& rect[data-x~="b"]{fill:lime})", R"(<rect data-x="a b c"/><rect data-x="ab"/>)"},
    {"& rect[data-x|=en]{fill:lime}",
     R"(<rect data-x="en-GB"/><rect data-x="en"/><rect data-x="eng"/>)"},
    {"& [data-x^=ab]{fill:lime} & [data-x$=yz]{fill:red} & [data-x*=mm]{fill:blue}",
     R"(<rect data-x="abc"/><rect data-x="xyz"/><rect data-x="ammo"/><rect data-x="b"/>)"},
    {R"(& rect[data-x=AB i]{fill:lime} & rect[data-x="CD"]{fill:red} & [data-x=ef s]{fill:blue})",
     R"(<rect data-x="ab"/><rect data-x="cd"/><rect data-x="CD"/><rect data-x="EF"/>)"},
    {R"(& [data-x^=""], & [data-x*=""], & [data-x~=""], & [data-x$='']{fill:lime})",
     R"(<rect data-x=""/><rect data-x="a"/>)"},
    {R"(& [ data-x = "1" ]{fill:lime} & [*|data-y]{fill:red} & [|data-z]{fill:blue})",
     R"(<rect data-x="1"/><rect data-y=""/><rect data-z=""/>)"},
    // Combinators, and giving up early without missing a match further up.
    {"& > .c{fill:lime}", R"(<rect class="c"/><g><rect class="c"/></g>)"},
    {"& .a + rect{fill:lime}", R"(<rect class="a"/><rect/><rect/>)"},
    {"& .a ~ rect{fill:lime}", R"(<rect/><rect class="a"/><g/><rect/>)"},
    {"& g > rect + rect ~ .x{fill:lime}",
     R"(<g><rect/><rect/><circle/><rect class="x"/></g><g><rect/><rect class="x"/></g>)"},
    {"& .a > .b .c{fill:lime}",
     R"(<g class="a"><g class="b"><g class="b"><rect class="c"/></g></g></g>)"
     R"(<g class="b"><g class="a"><rect class="c"/></g></g>)"},
    {"& .a~.b>rect{fill:lime}", R"(<g class="a"/><g/><g class="b"><rect/></g><g class="b"/>)"},
    // Positions among siblings.
    {"& rect:first-child{fill:lime} & rect:last-child{fill:red}", "<rect/><rect/><rect/>"},
    {"& rect:only-child{fill:lime}", "<g><rect/></g><g><rect/><rect/></g>"},
    {"& rect:first-of-type{fill:lime} & rect:last-of-type{fill:red}",
     R"(<circle r="0"/><rect/><rect/><rect/><circle r="0"/>)"},
    {"& rect:only-of-type{fill:lime}", R"(<g><circle r="0"/><rect/></g><g><rect/><rect/></g>)"},
    {"& rect:nth-child(odd){fill:lime} & rect:nth-child(3n){fill:red}",
     "<rect/><rect/><rect/><rect/><rect/><rect/>"},
    {"& rect:nth-child(-n + 2){fill:lime} & rect:nth-last-child(2){fill:red}",
     "<rect/><rect/><rect/><rect/><rect/>"},
    {"& rect:nth-of-type(2n){fill:lime} & rect:nth-last-of-type(1){fill:red}",
     R"(<rect/><circle r="0"/><rect/><rect/><circle r="0"/><rect/><rect/>)"},
    {"& rect:NTH-CHILD(EVEN){fill:lime} & rect:Last-Child{fill:red}", "<rect/><rect/><rect/>"},
    // :not(), :lang(), :link, :empty, :root.
    {"& rect:not(.a){fill:lime}", R"(<rect class="a"/><rect/>)"},
    {"& rect:not(.a, g > g > rect){fill:lime}", R"(<rect class="a"/><rect/><g><rect/></g>)"},
    {"& rect:not(:not(.a)){fill:lime}", R"(<rect class="a"/><rect/>)"},
    {"& rect:lang(en){fill:lime}",
     R"(<g xml:lang="en-GB"><rect/></g><g xml:lang="fr"><rect/><rect xml:lang="EN"/></g>)"},
    {"& a:link > rect{fill:lime}", R"(<a href="#x"><rect/></a><a><rect/></a>)"},
    {"& g:empty + rect{fill:lime}", "<g></g><rect/><g> </g><rect/><g><!-- --></g><rect/>"},
    {":root > & > rect{fill:lime}", "<rect/><g><rect/></g>"},
    // A selector not understood drops its whole rule.
    {"& rect:hover, & .a{fill:lime}", R"(<rect class="a"/>)"},
    {"& .a::before, & .a{fill:lime} & .b{fill:red}", R"(<rect class="a"/><rect class="b"/>)"},
    {"& #1a, & .a{fill:lime} & .b > > .c, & .b{fill:red}", R"(<rect class="a"/><rect class="b"/>)"},
    // Identifiers with escapes; a comment is no space.
    {R"(& .\31 a{fill:lime} & .b/**/.c{fill:red} & .d/**/ .e{fill:blue})",
     R"(<rect class="1a"/><rect class="b c"/><rect class="b"/><g class="d"><rect class="e"/></g>)"},
    {"& *|rect.a{fill:lime}", R"(<rect class="a"/>)"},
    // The cascade: specificity without carrying, declarations not understood dropped, the
    // attributes, the sheet, the style attribute and !important.
    {"& #r{fill:red} & .a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a"
     ".a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a"
     ".a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a{fill:lime}",
     R"(<rect id="r" class="a"/>)"},
    {"& rect:not(#zz){fill:lime} & rect.a.b{fill:red}", R"(<rect class="a b"/>)"},
    {"& rect{fill:lime;fill:bogus} & .a{fill:red} & .a{fill:nonsense}",
     R"(<rect/><rect class="a"/>)"},
    {"& .a{fill:lime} & rect{fill:red} & .b{fill:red !important}",
     R"(<rect class="a" fill="red"/><rect style="fill:lime"/><rect class="b" style="fill:lime"/>)"
     R"(<rect fill="lime" style="fill:bogus"/><rect class="a" style="fill:blue !important"/>)"},
};

// Each rectangle of row r, column k is the pixel (2k, 2r).
std::string table_document(std::size_t& width, std::size_t& height) {
  // Collects the style sheet text of all cases and the group markup of all rows, which are joined
  // into one document at the end.
  std::string css;
  std::string body;
  // Starts at 2 so the picture is at least two pixels wide, even if no row had a rectangle.
  width = 2;
  for (std::size_t row = 0; row < std::size(kCases); ++row) {
    // The id of this row's group. Prefixing every selector with it keeps a case's rules off the
    // other rows.
    const std::string scope = "#c" + std::to_string(row);
    // Copies the CSS one character at a time, swapping each '&' for the scope. For example, "& .a"
    // in row 3 becomes "#c3 .a".
    for (const char* c = kCases[row].css; *c; ++c) {
      css += *c == '&' ? scope : std::string(1, *c);
    }
    css += "\n";
    std::string cells = kCases[row].body;
    std::size_t column = 0;
    // Finds every "<rect" opening in turn. The search restarts one past the last match, so the
    // text inserted after that match is skipped over, not searched again.
    for (std::size_t at = cells.find("<rect"); at != std::string::npos;
         at = cells.find("<rect", at + 1)) {
      // Cell k of row r covers the single pixel at (2k, 2r). The odd rows and columns between
      // cells stay empty, so neighbouring cells never touch. For example, the third rect of row 4
      // sits at x="4" y="8".
      const std::string place = " x=\"" + std::to_string(2 * column++) + "\" y=\"" +
                                std::to_string(2 * row) + "\" width=\"1\" height=\"1\"";
      // Insertion goes right after the five characters of "<rect", ahead of the element's own
      // attributes. Any x or y the case wrote itself would come later in the tag.
      cells.insert(at + 5, place);
    }
    // The widest row sets the picture width. A row with 3 rects needs columns 0, 2 and 4, which is
    // 6 pixels.
    width = std::max(width, 2 * column);
    body += "<g id=\"c" + std::to_string(row) + "\">" + cells + "</g>\n";
  }
  // Two pixel rows per case, matching the y = 2 * row placement.
  height = 2 * std::size(kCases);
  return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")"
         " width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"><style>" + css +
         "</style>" + body + "</svg>\n";
}

TEST(SvgImportFills, MatchTheRenderersColours) {
  // `command -v` exits non-zero when the tool is not on the PATH, so the test is skipped instead
  // of failing.
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "rsvg-convert is not installed";
  }
  std::size_t width = 0;
  std::size_t height = 0;
  const std::string svg = table_document(width, height);
  // The process id in the directory name keeps runs in parallel processes from overwriting each
  // other's files.
  const fs::path dir = fs::temp_directory_path() / ("plantora-fills-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  { std::ofstream(dir / "table.svg", std::ios::binary) << svg; }
  // Stderr is merged into stdout so any tool message appears in the test output. The assertion
  // message prints the command when it exits non-zero.
  const std::string command = "rsvg-convert " + (dir / "table.svg").string() + " -o " +
                              (dir / "table.png").string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(dir / "table.png", std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The PNG is already in memory here, so the directory can go before decoding, and it is removed
  // even if the decode assertions fail.
  fs::remove_all(dir);
  const auto picture = png_decode_rgba(png);
  ASSERT_TRUE(picture) << picture.error();
  // The rendered size must match the computed table size; otherwise the pixel coordinates below
  // would not line up with the cells.
  ASSERT_EQ(picture->width, width);
  ASSERT_EQ(picture->height, height);

  util::SequenceUuidSource uuids;
  // Imports the same bytes that rsvg-convert drew, so both sides see one and the same style sheet
  // and markup.
  const auto imported = importing::import_svg_bytes(svg, document::Floor("g", "G"), uuids);
  ASSERT_TRUE(imported) << imported.error();
  std::size_t checked = 0;
  for (const drawing::Element& e : imported->elements) {
    // Every imported element is expected to be a rectangle. std::get throws bad_variant_access for
    // any other shape, which fails the test.
    const auto& r = std::get<drawing::Rect>(e.shape.kind);
    const auto x = static_cast<std::size_t>(r.x);
    const auto y = static_cast<std::size_t>(r.y);
    // Cells sit at whole-pixel coordinates, so the imported x and y convert directly to the pixel
    // index, with 4 bytes per RGBA pixel.
    const std::uint8_t* p = &picture->pixels[(y * width + x) * 4];
    const drawing::Color painted{p[0], p[1], p[2], p[3]};
    // Since cells sit at even coordinates, y / 2 recovers the case row and x / 2 the rectangle's
    // column, so a mismatch names the failing CSS.
    SCOPED_TRACE("case " + std::to_string(y / 2) + " (" + kCases[y / 2].css + "), rectangle " +
                 std::to_string(x / 2));
    // The whole colour, alpha included, must equal the painted pixel. A cell the renderer left
    // transparent therefore needs a transparent imported fill.
    EXPECT_EQ(e.style.fill, painted);
    ++checked;
  }
  // The number checked must equal the number of "<rect" openings across all cases. An importer
  // that drops or duplicates a rectangle fails here even when every colour it did produce matched.
  EXPECT_EQ(checked, [] {
    std::size_t n = 0;
    for (const Case& c : kCases) {
      // Advances one character past each match, so consecutive openings are each counted once.
      for (std::string_view b = c.body; b.find("<rect") != std::string_view::npos;
           b.remove_prefix(b.find("<rect") + 1)) {
        ++n;
      }
    }
    return n;
  }());
}

} // namespace
} // namespace plantora::platform
