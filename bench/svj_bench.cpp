// Saving and opening projects of 10,000 and 1,000,000 elements, with the peak memory each adds
// to what the process holds already, against libarchive doing the same work in the same run:
// - the whole save and open, where libarchive writes and reads the same members (it must hold
//   each member whole, since a header carries the size);
// - the tar writer alone: the same member bytes into a fresh memory buffer.
#include "bench_floor.hpp"
#include "document/floors_json.hpp"
#include "document/svj.hpp"
#include "exporting/floor_svg.hpp"
#include "ratio_reporter.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace plantora;
using namespace plantora::document;

// Resident and peak resident memory of the process in bytes, from /proc.
std::uint64_t status_bytes(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line)) {
    if (line.starts_with(key))
      return std::stoull(line.substr(key.size())) * 1024;
  }
  return 0;
}

// Starts a new peak at the present resident size; returns that size.
std::uint64_t reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
  return status_bytes("VmRSS");
}

double megabytes(std::uint64_t bytes) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

struct Sized {
  Project project;
  double project_mb = 0;
};

// One project per size, kept for the whole run; its own memory is measured as it is built.
const Sized& sized(int elements) {
  static std::map<int, std::unique_ptr<Sized>> made;
  auto& slot = made[elements];
  if (!slot) {
    const std::uint64_t before = reset_peak();
    slot = std::make_unique<Sized>();
    slot->project = Project::make_default();
    bench_floor::fill(slot->project.floors_mut()[0], elements);
    slot->project.sync_config_from_floors();
    slot->project_mb = megabytes(status_bytes("VmRSS") - before);
  }
  return *slot;
}

std::filesystem::path temp_file(std::string_view what, int elements) {
  return std::filesystem::temp_directory_path() /
         ("plantora_svj_bench_" + std::to_string(::getpid()) + "_" + std::string(what) + "_" +
          std::to_string(elements) + ".svj");
}

// A saved file of each size, for the open benchmarks.
const std::filesystem::path& saved_file(int elements) {
  static std::map<int, std::filesystem::path> files;
  auto& path = files[elements];
  if (path.empty()) {
    path = temp_file("open", elements);
    Project p = sized(elements).project;
    (void)svj::save_project(p, path, util::SystemWallClock());
  }
  return path;
}

// Peak memory over a benchmark's iterations beyond what the process held when they began.
class PeakMemory {
public:
  PeakMemory() : base_(reset_peak()) {}
  void report(benchmark::State& state, int elements) const {
    state.counters["extra_MB"] = megabytes(status_bytes("VmHWM") - base_);
    state.counters["project_MB"] = sized(elements).project_mb;
  }

private:
  std::uint64_t base_;
};

void report_file(benchmark::State& state, const std::filesystem::path& path) {
  std::error_code ec;
  state.counters["file_MB"] = megabytes(std::filesystem::file_size(path, ec));
}

// Saves of one size, with the peak memory they add and the file they make.
template <class Save> void measure_save(benchmark::State& state, std::string_view what, Save save) {
  const int elements = static_cast<int>(state.range(0));
  Project p = sized(elements).project;
  const util::SystemWallClock clock;
  const auto path = temp_file(what, elements);
  const PeakMemory peak;
  for (auto _ : state)
    save(p, path, clock);
  peak.report(state, elements);
  report_file(state, path);
  std::filesystem::remove(path);
}

void BM_Save(benchmark::State& state) {
  measure_save(state, "save", [&](Project& p, const auto& path, const auto& clock) {
    if (!svj::save_project(p, path, clock))
      state.SkipWithError("save failed");
  });
}

// The members of a save, one at a time, handed on whole.
template <class Take> void each_member(Project& p, const util::WallClock& clock, Take take) {
  p.sync_config_from_floors();
  take("config.json", *p.config().to_json_pretty());
  for (const Floor& floor : p.floors())
    take("floors/" + floor.id + ".svg", exporting::floor_to_svg(floor));
  take("floors.json", floors_to_json(p.floors()));
  take("metadata.json", svj::SvjMetadata::make_default(clock).to_json());
  take("project.json", svj::ProjectInfo{p.name, p.selected_floor_index}.to_json());
}

void write_libarchive_entry(struct archive* a, struct archive_entry* e, const std::string& name,
                            std::string_view bytes, std::time_t now) {
  archive_entry_clear(e);
  archive_entry_set_pathname(e, name.c_str());
  archive_entry_set_size(e, static_cast<la_int64_t>(bytes.size()));
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_perm(e, 0644);
  archive_entry_set_mtime(e, now, 0);
  archive_write_header(a, e);
  archive_write_data(a, bytes.data(), bytes.size());
}

struct archive* new_libarchive_writer() {
  struct archive* a = archive_write_new();
  archive_write_set_format_gnutar(a);
  archive_write_set_bytes_per_block(a, 0);
  return a;
}

// The same save with libarchive writing the members to a file, flushed to disk as ours is.
void BM_SaveLibarchive(benchmark::State& state) {
  measure_save(state, "libarchive", [](Project& p, const auto& path, const auto& clock) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    struct archive* a = new_libarchive_writer();
    archive_write_open_fd(a, fd);
    struct archive_entry* e = archive_entry_new();
    const std::time_t now = std::time(nullptr);
    each_member(p, clock, [&](const std::string& name, const std::string& bytes) {
      write_libarchive_entry(a, e, name, bytes, now);
    });
    archive_entry_free(e);
    archive_write_close(a);
    archive_write_free(a);
    ::fsync(fd);
    ::close(fd);
  });
}

void BM_Open(benchmark::State& state) {
  const int elements = static_cast<int>(state.range(0));
  const auto& path = saved_file(elements);
  const PeakMemory peak;
  for (auto _ : state) {
    auto read = svj::load_project(path);
    if (!read)
      state.SkipWithError("open failed");
    benchmark::DoNotOptimize(read);
  }
  peak.report(state, elements);
}

// The same open with libarchive reading the file: the three members kept, the others read
// through, then the same parsers.
void BM_OpenLibarchive(benchmark::State& state) {
  const int elements = static_cast<int>(state.range(0));
  const auto& path = saved_file(elements);
  const PeakMemory peak;
  std::vector<char> buf(64 * 1024);
  for (auto _ : state) {
    struct archive* a = archive_read_new();
    archive_read_support_format_tar(a);
    archive_read_open_filename(a, path.c_str(), 64 * 1024);
    std::map<std::string, std::string> kept;
    struct archive_entry* e = nullptr;
    while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
      const std::string name = archive_entry_pathname(e);
      const bool keep = name == "config.json" || name == "floors.json" || name == "project.json";
      std::string* text = keep ? &kept[name] : nullptr;
      if (text)
        text->reserve(static_cast<std::size_t>(archive_entry_size(e)));
      for (la_ssize_t n; (n = archive_read_data(a, buf.data(), buf.size())) > 0;) {
        if (text)
          text->append(buf.data(), static_cast<std::size_t>(n));
      }
    }
    archive_read_free(a);
    auto config = FloorPlanConfig::from_json(kept["config.json"]);
    auto floors = svj::parse_floors_json(kept["floors.json"]);
    auto info = svj::parse_project_json(kept["project.json"]);
    if (!config || !floors || !info)
      state.SkipWithError("open failed");
    benchmark::DoNotOptimize(floors);
  }
  peak.report(state, elements);
}

// The members of a 10,000-element save, made once, for the two tar writers.
const std::vector<std::pair<std::string, std::string>>& members() {
  static const auto m = [] {
    Project p = sized(10'000).project;
    std::vector<std::pair<std::string, std::string>> out;
    each_member(p, util::SystemWallClock(), [&](const std::string& name, std::string&& bytes) {
      out.emplace_back(name, std::move(bytes));
    });
    return out;
  }();
  return m;
}

std::size_t archive_size() {
  std::size_t total = 2 * tar::block_size;
  for (const auto& [name, bytes] : members())
    total += tar::block_size + tar::padded_size(bytes.size());
  return total;
}

// Both tar writers copy the same members into a fresh buffer of the archive's size.
void BM_TarWriteOurs(benchmark::State& state) {
  const util::SystemWallClock clock;
  const std::size_t total = archive_size();
  for (auto _ : state) {
    tar::StringSink sink;
    sink.bytes.reserve(total);
    tar::TarWriter w(clock, sink);
    for (const auto& [name, bytes] : members())
      (void)w.add(name, bytes);
    (void)w.finish();
    benchmark::DoNotOptimize(sink.bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}

void BM_TarWriteLibarchive(benchmark::State& state) {
  const std::size_t total = archive_size();
  for (auto _ : state) {
    // libarchive asks for room beyond the archive for its last block.
    const std::unique_ptr<char[]> buffer(new char[total + 16 * 1024]);
    struct archive* a = new_libarchive_writer();
    std::size_t used = 0;
    archive_write_open_memory(a, buffer.get(), total + 16 * 1024, &used);
    struct archive_entry* e = archive_entry_new();
    const std::time_t now = std::time(nullptr);
    for (const auto& [name, bytes] : members())
      write_libarchive_entry(a, e, name, bytes, now);
    archive_entry_free(e);
    archive_write_close(a);
    archive_write_free(a);
    benchmark::DoNotOptimize(used);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgName("elements")->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Save)->Apply(sizes);
BENCHMARK(BM_SaveLibarchive)->Apply(sizes);
BENCHMARK(BM_Open)->Apply(sizes);
BENCHMARK(BM_OpenLibarchive)->Apply(sizes);
BENCHMARK(BM_TarWriteOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TarWriteLibarchive)->Unit(benchmark::kMicrosecond);

using plantora::bench::RatioReporter;

void print_ratio(const RatioReporter& reporter, const char* what, const std::string& ours,
                 const std::string& reference) {
  if (const auto r = reporter.ratio(ours, reference))
    std::printf("%s: ours / libarchive = %.2f\n", what, *r);
}

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* n : {"10000", "1000000"}) {
    const std::string arg = std::string("/elements:") + n;
    print_ratio(reporter, ("save, " + std::string(n) + " elements").c_str(), "BM_Save" + arg,
                "BM_SaveLibarchive" + arg);
    print_ratio(reporter, ("open, " + std::string(n) + " elements").c_str(), "BM_Open" + arg,
                "BM_OpenLibarchive" + arg);
  }
  print_ratio(reporter, "tar writer, same bytes into memory", "BM_TarWriteOurs",
              "BM_TarWriteLibarchive");
  for (const int n : {10'000, 1'000'000}) {
    std::error_code ec;
    std::filesystem::remove(temp_file("open", n), ec);
  }
  benchmark::Shutdown();
  return 0;
}
