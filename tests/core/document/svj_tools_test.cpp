// Outside tools read what we write, and we read what outside tools write.
#include "document/floors_json.hpp"
#include "document/svj.hpp"
#include "document/tar_reader.hpp"
#include "exporting/floor_svg.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace plantora::document::svj {
namespace {

namespace fs = std::filesystem;

bool have(const char* tool) {
  // command -v exits with status zero only when the shell finds the tool; all output is thrown
  // away.
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command (of our own making: fixed text and paths in our temporary folder).
std::pair<int, std::string> run(const std::string& command) {
  std::string out;
  // stderr is merged into the captured text so failures show the tool's own message.
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p)
    return {-1, ""};
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
    out.append(buf, n);
  const int status = ::pclose(p);
  // -1 stands for a failed popen or a child that did not exit normally, kept apart from the tool's
  // own exit codes.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string quoted(const fs::path& p) {
  // Single quotes make the temporary path one shell word even with spaces in it.
  return "'" + p.string() + "'";
}

void write(const fs::path& p, const std::string& bytes) {
  // Parent folders are made first, so nested member names such as the long SVG path can be
  // written.
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class SvjTools : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and test name give each test its own folder; anything left from an earlier
    // run is removed first.
    dir_ = fs::temp_directory_path() /
           ("svj_tools_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Two floors, one with a nested id, elements of every kind and an id that needs escaping.
  static Project sample() {
    Project p = Project::make_default();
    // A floor id with a slash is stored as a nested member, floors/north/upper.svg.
    Floor upper("north/upper", "Upper");
    drawing::Element room;
    // The id holds a quote, markup characters and a control byte, so the exported SVG must escape
    // it.
    room.id = std::string("odd \"<&>\x01 id");
    room.shape = drawing::Rect{10, 10, 100, 50};
    room.style.fill = drawing::Color{30, 30, 58, 200};
    room.rotation = 0.5f;
    upper.elements.push_back(room);
    drawing::Element line;
    line.id = "line_1";
    line.shape = drawing::Line{{0, 0}, {50, 50}};
    upper.elements.push_back(line);
    drawing::Element path;
    path.id = "path_1";
    path.shape =
        drawing::Path{{drawing::MoveTo{{0, 0}}, drawing::QuadTo{{1, 2}, {3, 4}}, drawing::Close{}}};
    upper.elements.push_back(path);
    drawing::Element poly;
    poly.id = "room_2";
    poly.shape = drawing::Polygon{{{0, 0}, {5, 0}, {5, 5}}};
    upper.elements.push_back(poly);
    p.floors_mut().push_back(upper);
    return p;
  }

  fs::path dir_;
};

TEST_F(SvjTools, TarToolsListOurArchive) {
  Project p = sample();
  const util::TestWallClock clock;
  const fs::path file = dir_ / "p.svj";
  ASSERT_TRUE(save_project(p, file, clock));
  const std::string pictures[] = {exporting::floor_to_svg(p.floors()[0]),
                                  exporting::floor_to_svg(p.floors()[1])};
  // The expected members in the order the writer puts them out, with sizes taken from the same
  // serialisers the writer uses.
  const std::pair<std::string, std::size_t> members[] = {
      {"config.json", p.config().to_json_pretty()->size()},
      {"floors/ground.svg", pictures[0].size()},
      {"floors/north/upper.svg", pictures[1].size()},
      {"floors.json", floors_to_json(p.floors()).size()},
      {"metadata.json", SvjMetadata::make_default(clock).to_json().size()},
      {"project.json", ProjectInfo{p.name, 0}.to_json().size()},
  };
  std::string listing;
  for (const auto& [name, size] : members)
    listing += name + " " + std::to_string(size) + "\n";

  int tools = 0;
  if (have("tar")) {
    ++tools;
    // A fixed locale and UTC fix the shape of the listing and the shown time; with --warning=all,
    // any "tar:" line means GNU tar found something to object to.
    const auto [rc, out] = run("LC_ALL=C TZ=UTC tar --warning=all -tvf " + quoted(file));
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out.find("tar:"), std::string::npos) << out;
    // "-rw-r--r-- 0/0  75 2023-11-14 22:13 project.json"
    EXPECT_NE(out.find("-rw-r--r-- 0/0"), std::string::npos) << out;
    EXPECT_NE(out.find("2023-11-14 22:13 project.json"), std::string::npos) << out;
    for (const auto& [name, size] : members)
      EXPECT_NE(out.find(" " + std::to_string(size) + " 2023-11-14 22:13 " + name + "\n"),
                std::string::npos)
          << name << "\n"
          << out;
  }
  if (have("bsdtar")) {
    ++tools;
    const auto [rc, out] = run("LC_ALL=C TZ=UTC bsdtar -tvf " + quoted(file));
    EXPECT_EQ(rc, 0) << out;
    for (const auto& [name, size] : members)
      EXPECT_NE(out.find(" " + std::to_string(size) + " Nov 14  2023 " + name + "\n"),
                std::string::npos)
          << name << "\n"
          << out;
  }
  if (have("python3")) {
    ++tools;
    const auto [rc, out] =
        run("python3 -c 'import sys, tarfile\n"
            "with tarfile.open(sys.argv[1]) as t:\n"
            "    for m in t.getmembers(): print(m.name, m.size)\n"
            "    assert all(m.isfile() and m.mtime == 1700000000 for m in t.getmembers())\n"
            "    assert t.extractfile(\"project.json\").read().startswith(b\"{\")' " +
            quoted(file));
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out, listing);
  }
  // The test is skipped only when none of the three tools exists; each tool found adds its own
  // checks.
  if (tools == 0)
    GTEST_SKIP() << "no tar tool on this machine";
}

TEST_F(SvjTools, FloorPicturesAreWellFormedAndRender) {
  if (!have("xmllint") || !have("rsvg-convert"))
    GTEST_SKIP() << "xmllint or rsvg-convert missing";
  Project p = sample();
  // The room with the awkward id is copied onto the ground floor and given an id of control bytes
  // and markup characters, with its length spelled out so the string is exactly those six bytes.
  p.floors_mut()[0].elements.push_back(p.floors_mut()[1].elements[0]);
  p.floors_mut()[0].elements.back().id = std::string("\x02\x1f\x7f\"&<", 6);
  for (std::size_t i = 0; i < p.floors().size(); ++i) {
    const fs::path svg = dir_ / ("floor" + std::to_string(i) + ".svg");
    write(svg, exporting::floor_to_svg(p.floors()[i]));
    const auto [lint_rc, lint] = run("xmllint --noout " + quoted(svg));
    EXPECT_EQ(lint_rc, 0) << lint;
    // xmllint must print nothing, warnings included, not just exit with zero.
    EXPECT_EQ(lint, "");
    const fs::path png = dir_ / ("floor" + std::to_string(i) + ".png");
    const auto [rc, out] = run("rsvg-convert -o " + quoted(png) + " " + quoted(svg));
    EXPECT_EQ(rc, 0) << out;
    // A converted picture must start with the PNG signature, so the renderer really drew
    // something.
    EXPECT_TRUE(read(png).starts_with("\x89PNG"));
  }
}

// The members a reader finds, with their full names, in order.
std::vector<std::string> names_in(const fs::path& file) {
  std::vector<std::string> names;
  auto src = tar::FileSource::open(file);
  EXPECT_TRUE(src);
  // The name callback records each name and returns false; the content callback does nothing, so
  // only names and their order are gathered.
  const tar::MemberVisitor visit{[&](std::string_view n) {
                                   names.emplace_back(n);
                                   return false;
                                 },
                                 [](std::string_view, std::string&&) {}};
  const auto r = tar::read_members(*src, visit);
  EXPECT_TRUE(r) << r.error();
  return names;
}

TEST_F(SvjTools, ReadsArchivesOfGnuTarAndBsdtar) {
  const bool gnu = have("tar");
  const bool bsd = have("bsdtar");
  if (!gnu && !bsd)
    GTEST_SKIP() << "no tar tool on this machine";
  Project p = sample();
  p.name = "Made elsewhere";
  p.selected_floor_index = 1;
  const fs::path src = dir_ / "src";
  write(src / "config.json", *p.config().to_json_pretty());
  write(src / "floors.json", floors_to_json(p.floors()));
  write(src / "project.json", ProjectInfo{p.name, 1}.to_json());
  // Longer than the name field, with a non-ASCII component; splittable for a ustar prefix.
  const std::string long_name =
      "floors/" + std::string(60, 'd') + "\xC3\xA9/" + std::string(80, 'e') + ".svg";
  write(src / long_name, exporting::floor_to_svg(p.floors()[0]));
  const std::string files = "config.json floors.json '" + long_name + "' project.json";

  struct Tool {
    bool present;
    std::string command; // {out} is replaced
  };
  // Three formats for each tool, so long names come through as GNU long-name records, ustar
  // prefixes and pax path records.
  const Tool tools[] = {
      {gnu, "tar --format=gnu -cf {out} -C " + quoted(src) + " " + files},
      {gnu, "tar --format=ustar -cf {out} -C " + quoted(src) + " " + files},
      {gnu, "tar --format=pax -cf {out} -C " + quoted(src) + " " + files},
      {bsd, "bsdtar --format=gnutar -cf {out} -C " + quoted(src) + " " + files},
      {bsd, "bsdtar --format=ustar -cf {out} -C " + quoted(src) + " " + files},
      {bsd, "bsdtar --format=pax -cf {out} -C " + quoted(src) + " " + files},
  };
  int n = 0;
  for (const Tool& t : tools) {
    if (!t.present)
      continue;
    // n counts only the commands that run, so output files are numbered without gaps.
    const fs::path out = dir_ / ("made" + std::to_string(n++) + ".tar");
    std::string command = t.command;
    command.replace(command.find("{out}"), 5, quoted(out));
    SCOPED_TRACE(command);
    const auto [rc, text] = run(command);
    ASSERT_EQ(rc, 0) << text;
    const auto names = names_in(out);
    // Every form must give the members in command order with the long name whole.
    EXPECT_EQ(names,
              (std::vector<std::string>{"config.json", "floors.json", long_name, "project.json"}));
    const auto read = load_project(out);
    ASSERT_TRUE(read) << read.error().to_string();
    EXPECT_EQ(read->name, "Made elsewhere");
    EXPECT_EQ(read->floors(), p.floors());
    EXPECT_EQ(read->config(), p.config());
    EXPECT_EQ(read->selected_floor_index, 1u);
  }

  // "./config.json" is not "config.json".
  const fs::path dotted = dir_ / "dotted.tar";
  // Whichever tool is present stores the names with a leading "./", which the reader does not
  // treat as the plain names.
  const auto [rc, text] = run(std::string(gnu ? "tar" : "bsdtar") + " -cf " + quoted(dotted) +
                              " -C " + quoted(src) + " ./config.json ./floors.json ./project.json");
  ASSERT_EQ(rc, 0) << text;
  const auto read = load_project(dotted);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().to_string(), "Missing file in archive: config.json");
}

// A real file with a hole of 1 GiB, stored the ways GNU tar stores holes.
TEST_F(SvjTools, SparseArchivesOfGnuTarAreRefused) {
  // Only GNU tar has the -S option and sparse versions used below.
  if (!have("tar"))
    GTEST_SKIP() << "no GNU tar on this machine";
  const Project p = Project::make_default();
  const fs::path src = dir_ / "src";
  write(src / "config.json", *p.config().to_json_pretty());
  write(src / "floors.json", floors_to_json(p.floors()));
  write(src / "project.json", ProjectInfo{p.name, 0}.to_json());
  {
    std::ofstream notes(src / "notes.txt", std::ios::binary);
    // Writing after a seek leaves a hole of 2^30 bytes before the 14 bytes of text.
    notes.seekp(std::int64_t{1} << 30);
    notes << "after the hole";
  }
  const std::string files = "config.json floors.json notes.txt project.json";
  // The old GNU form and the three pax sparse versions GNU tar can write.
  for (const std::string form :
       {"--format=gnu", "--format=pax --sparse-version=0.0", "--format=pax --sparse-version=0.1",
        "--format=pax --sparse-version=1.0"}) {
    SCOPED_TRACE(form);
    const fs::path out = dir_ / "sparse.tar";
    const auto [rc, text] =
        run("tar -S " + form + " -cf " + quoted(out) + " -C " + quoted(src) + " " + files);
    ASSERT_EQ(rc, 0) << text;
    // An archive under 1 MiB shows the hole was stored as a map, so the refusal below is really
    // about sparse members.
    ASSERT_LT(fs::file_size(out), std::uintmax_t{1} << 20) << "the hole was stored";
    const auto start = std::chrono::steady_clock::now();
    const auto read = load_project(out);
    // Refusing within one second shows the hole is not expanded before the error.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().to_string(), "I/O error: sparse archive members are not supported");
  }
}

} // namespace
} // namespace plantora::document::svj
