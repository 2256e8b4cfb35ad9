// Hostile SVG imports: small files that ask the style engine, the walk or the XML tree for far
// more work or memory than their size. Each row is written to a file and imported through
// "Import SVG as Elements..." in a child process, which reports its result; the parent prints
// the wall time and the child's peak memory. A row is meant to end within a few seconds and a few
// hundred megabytes, as elements or as a clear error.
//
//   svg_hostile_bench [--timeout SECONDS] [ROW-NAME ...]

#include "document/floor.hpp"
#include "importing/svg_import.hpp"
#include "util/uuid.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every row's document starts with this fixed 100 by 100 SVG root and ends with kTail, so only the
// content between them changes from row to row.
constexpr const char* kHead =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)";
constexpr const char* kTail = "</svg>\n";

// Reserves s.size() * n bytes up front, so building a row of hundreds of megabytes never regrows
// the string; n of zero gives an empty string.
std::string repeat(std::string_view s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i)
    out += s;
  return out;
}

// The style sheet holds `rules` copies of one rule and the body `rects` empty rects, so matching
// each rule against each element costs rules × rects checks: 50,000 × 50,000 = 2.5 billion for the
// first two rows.
std::string rules_times_rects(std::string_view rule, std::size_t rules, std::size_t rects) {
  return std::string(kHead) + "<style>" + repeat(rule, rules) + "</style>" +
         repeat("<rect/>", rects) + kTail;
}

// 250,000 copies of "rect," followed by "rect{fill:red}" make a single rule of 250,001 selectors,
// each of which matches every one of the 10,000 rects.
std::string selector_list() {
  return std::string(kHead) + "<style>" + repeat("rect,", 250'000) + "rect{fill:red}</style>" +
         repeat("<rect/>", 10'000) + kTail;
}

// The class tokens cycle through c0 to c99, so the attribute holds 50,000 tokens but only 100
// distinct names, and the one class the rule names, "a", comes last.
std::string class_list() {
  std::string classes;
  for (int i = 0; i < 50'000; ++i)
    classes += "c" + std::to_string(i % 100) + " ";
  return std::string(kHead) + "<style>.a{fill:red}</style><rect class=\"" + classes +
         "a\" width=\"1\" height=\"1\"/>" + kTail;
}

// No q element exists, so none of the 20,000 "q rect" rules ever matches, while every rect sits
// 200 groups deep for a descendant check to climb through.
std::string deep_descendants() {
  return std::string(kHead) + "<style>" + repeat("q rect{fill:red}", 20'000) + "</style>" +
         repeat("<g>", 200) + repeat(R"(<rect width="1" height="1"/>)", 20'000) +
         repeat("</g>", 200) + kTail;
}

// 3,999 copies of "g," plus "g{" give 4,000 selectors that share one block of 10,000 declarations,
// applied to 100 groups.
std::string declaration_block() {
  return std::string(kHead) + "<style>" + repeat("g,", 3'999) + "g{" + repeat("fill:red;", 10'000) +
         "}</style>" + repeat("<g/>", 100) + kTail;
}

// 62,500,000 copies of the four-byte "<g/>" make 250,000,000 bytes, the 250 MB of its row.
std::string flat_groups() {
  return std::string(kHead) + repeat("<g/>", 62'500'000) + kTail;
}

std::string many_attributes() {
  std::string attrs;
  for (int i = 0; i < 60'000; ++i)
    attrs += " a" + std::to_string(i) + "=\"\"";
  return std::string(kHead) + "<rect" + attrs + "/>" + kTail;
}

// One element brought back by <use> a million times: its own text is read again for each copy.
std::string fan_out(std::string_view element) {
  // Level 0 is the given element, which must carry id l0; each level from 1 to 6 is a group of ten
  // uses of the level below, so the final use of l6 reaches 10^6 copies of l0.
  std::string s = std::string(kHead) + "<defs>" + std::string(element);
  for (int level = 1; level <= 6; ++level) {
    s += "<g id=\"l" + std::to_string(level) + "\">" +
         repeat("<use href=\"#l" + std::to_string(level - 1) + "\"/>", 10) + "</g>";
  }
  return s + "</defs><use href=\"#l6\"/>" + kTail;
}

// 10,000 copies of the nine-byte "fill:red;" give the 90,000-byte style attribute of its row.
std::string long_style_copies() {
  return fan_out("<rect id=\"l0\" width=\"1\" height=\"1\" style=\"" + repeat("fill:red;", 10'000) +
                 "\"/>");
}

std::string many_attribute_copies() {
  std::string attrs;
  for (int i = 0; i < 10'000; ++i)
    attrs += " a" + std::to_string(i) + "=\"\"";
  return fan_out("<rect id=\"l0\" width=\"1\" height=\"1\"" + attrs + "/>");
}

// "M0 0" followed by 100,000 spaces: path data that is nearly all whitespace.
std::string long_path_copies() {
  return fan_out("<path id=\"l0\" d=\"M0 0" + repeat(" ", 100'000) + "\"/>");
}

// nth-child and last-of-type both depend on a rect's place among 100,000 siblings in one group.
std::string sibling_positions() {
  return std::string(kHead) + "<style>rect:nth-child(2n){fill:red} rect:last-of-type{fill:blue}" +
         "</style><g>" + repeat(R"(<rect width="1" height="1"/>)", 100'000) + "</g>" + kTail;
}

// There is no circle, so the rule never matches, yet each rect's check may look at all of its
// earlier siblings.
std::string later_siblings() {
  return std::string(kHead) + "<style>circle ~ rect{fill:red}</style><g>" +
         repeat(R"(<rect width="1" height="1"/>)", 100'000) + "</g>" + kTail;
}

// A drawing at the node cap with a usual style sheet, for comparison.
std::string plain_at_cap() {
  // 1,000 groups of 998 rects give 998,000 rects, styled by class, descendant, child and attribute
  // selectors.
  std::string s = std::string(kHead) +
                  "<style>.room{fill:#e9c46a;stroke:#264653} g.wing .room{fill-opacity:.8}"
                  " g > rect:first-child{stroke-width:2} [data-kind=hall]{fill:teal}</style>";
  for (int g = 0; g < 1000; ++g) {
    s += "<g class=\"wing\">";
    for (int i = 0; i < 998; ++i)
      s += R"(<rect class="room" x="1" y="2" width="3" height="4"/>)";
    s += "</g>";
  }
  return s + kTail;
}

// name is what the command line selects a row by, what is printed on the line under its result,
// and make builds the text only when the row runs.
struct Row {
  const char* name;
  const char* what;
  std::function<std::string()> make;
};

// A function-local static, so the table is built on the first call; rows that are not selected
// never build their text.
const std::vector<Row>& rows() {
  static const std::vector<Row> r = {
      {"rules-x-rects", "50,000 rect{fill:red} rules x 50,000 <rect/>",
       [] { return rules_times_rects("rect{fill:red}", 50'000, 50'000); }},
      {"universal-rules", "50,000 *{fill:red} rules x 50,000 <rect/>",
       [] { return rules_times_rects("*{fill:red}", 50'000, 50'000); }},
      {"selector-list", "one rule of 250,001 rect selectors x 10,000 <rect/>", selector_list},
      {"class-list", "one .a rule, one element of 50,000 classes", class_list},
      {"deep-descendants", "20,000 q rect rules x 20,000 rects in 200 groups", deep_descendants},
      {"declaration-block", "4,000 g selectors sharing 10,000 declarations", declaration_block},
      {"flat-groups", "250 MB of <g/>", flat_groups},
      {"many-attributes", "one element of 60,000 attributes", many_attributes},
      {"long-style-copies", "a 90 KB style attribute used 10^6 times", long_style_copies},
      {"attribute-copies", "10,000 attributes used 10^6 times", many_attribute_copies},
      {"long-path-copies", "100 KB of path data used 10^6 times", long_path_copies},
      {"sibling-positions", "nth-child and last-of-type over 100,000 siblings", sibling_positions},
      {"later-siblings", "circle ~ rect over 100,000 siblings", later_siblings},
      {"plain-at-cap", "998,000 styled rects in 1,000 groups (not hostile)", plain_at_cap},
  };
  return r;
}

// Runs in the forked child, whose stdout is the pipe; the explicit flush is needed because the
// child leaves through std::_Exit, which does not flush stdio.
void run_child(const std::filesystem::path& file) {
  plantora::util::SequenceUuidSource uuids;
  const auto r =
      plantora::importing::import_svg_file(file, plantora::document::Floor("g", "G"), uuids);
  if (r)
    std::printf("%s", r->status().c_str());
  else
    std::printf("%s", r.error().c_str());
  std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
  double timeout = 60.0;
  std::vector<std::string> wanted;
  // "--timeout SECONDS" sets the limit; every other argument names a row, and a name matching no
  // row selects nothing.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc)
      timeout = std::atof(argv[++i]);
    else
      wanted.emplace_back(argv[i]);
  }
  // The directory name carries the process id, so two runs at once do not share files.
  const auto dir =
      std::filesystem::temp_directory_path() / ("plantora-hostile-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::printf("%-20s %9s %9s %9s  %s\n", "row", "size", "seconds", "peak MB", "result");
  for (const Row& row : rows()) {
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), row.name) == wanted.end())
      continue;
    const auto file = dir / (std::string(row.name) + ".svg");
    std::size_t size = 0;
    {
      // The text goes out of scope before the fork, so only the written file carries it into the
      // child.
      const std::string text = row.make();
      size = text.size();
      std::ofstream(file, std::ios::binary) << text;
    }
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0)
      return 1;
    // Flushed before the fork, otherwise the child's flush in run_child would send the parent's
    // pending lines into the pipe and into this row's result.
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(pipe_fds[1], STDOUT_FILENO);
      ::close(pipe_fds[0]);
      run_child(file);
      std::_Exit(0);
    }
    ::close(pipe_fds[1]);
    int status = 0;
    rusage usage{};
    bool timed_out = false;
    // Polls every 10 ms without blocking; on timeout the child is killed and then reaped with a
    // blocking wait4, which still fills usage, so ru_maxrss is reported for stopped rows too.
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >
          timeout) {
        ::kill(pid, SIGKILL);
        ::wait4(pid, &status, 0, &usage);
        timed_out = true;
        break;
      }
      ::usleep(10'000);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string result;
    char buf[512];
    // Reads until end of file, which comes once the child has exited, since the parent closed its
    // own write end.
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;)
      result.append(buf, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    // A timeout or a signal replaces whatever the child managed to print.
    if (timed_out)
      result = "still running, stopped";
    else if (!WIFEXITED(status))
      result = "ended by signal " + std::to_string(WTERMSIG(status));
    // size divided by 1e6 gives decimal megabytes; ru_maxrss is taken as kilobytes, so dividing by
    // 1024 gives the peak MB column.
    std::printf("%-20s %8.2fM %9.2f %9.0f  %s\n", row.name, static_cast<double>(size) / 1e6,
                seconds, static_cast<double>(usage.ru_maxrss) / 1024.0, result.c_str());
    std::printf("%-20s %s\n", "", row.what);
    std::fflush(stdout);
    // Each row's file is removed before the next is written, so at most one row's file is on disk
    // at a time.
    std::filesystem::remove(file);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
