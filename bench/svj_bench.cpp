// Saving and opening projects of 10,000 and 1,000,000 elements against libarchive doing the same
// work in the same run, with the heap each adds at its peak beyond what the process held:
// - the save with every member made whole first, as libarchive needs it (a tar header carries
//   the member's size): both sides make the same member texts and write them into a file that
//   is then flushed to disk, so only the tar writers differ;
// - the program's own save, which streams each member as it is produced and writes the file
//   atomically, against the held save of the same writer: what streaming costs and spares;
// - the open, where libarchive reads the same file and the same parsers follow;
// - the tar writer alone: the same member bytes into a fresh memory buffer.
// The repetitions of all of them are interleaved at random, so both sides of each ratio meet the
// same moments of a machine that other work shares. The heap is what goes through operator new:
// every member text and the program's own buffers; libarchive's small buffers of its own are not
// in it.
#include "bench_floor.hpp"
#include "document/floors_json.hpp"
#include "document/svj.hpp"
#include "exporting/floor_svg.hpp"
#include "ratio_reporter.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Bytes live on the heap through operator new, and the most since the last reset.
std::atomic<std::int64_t> heap_now{0};
std::atomic<std::int64_t> heap_peak{0};

void heap_add(std::int64_t bytes) {
  const std::int64_t now = heap_now.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  std::int64_t peak = heap_peak.load(std::memory_order_relaxed);
  while (now > peak && !heap_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

} // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr)
    throw std::bad_alloc();
  heap_add(static_cast<std::int64_t>(malloc_usable_size(p)));
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr)
    return;
  heap_add(-static_cast<std::int64_t>(malloc_usable_size(p)));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}

namespace {

using namespace plantora;
using namespace plantora::document;

// Starts a new peak at the present heap; returns it.
std::int64_t reset_peak() {
  const std::int64_t now = heap_now.load();
  heap_peak.store(now);
  return now;
}

double megabytes(std::int64_t bytes) {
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
    const std::int64_t before = heap_now.load();
    slot = std::make_unique<Sized>();
    slot->project = Project::make_default();
    bench_floor::fill(slot->project.floors_mut()[0], elements);
    slot->project.sync_config_from_floors();
    slot->project_mb = megabytes(heap_now.load() - before);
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

// Peak heap over a benchmark's iterations beyond what the process held when they began.
class PeakMemory {
public:
  PeakMemory() : base_(reset_peak()) {}
  void report(benchmark::State& state, int elements) const {
    state.counters["extra_MB"] = megabytes(heap_peak.load() - base_);
    state.counters["project_MB"] = sized(elements).project_mb;
  }

private:
  std::int64_t base_;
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

// The program's own save: members streamed, the file written atomically.
void BM_Save(benchmark::State& state) {
  measure_save(state, "save", [&](Project& p, const auto& path, const auto& clock) {
    if (!svj::save_project(p, path, clock))
      state.SkipWithError("save failed");
  });
}

// The members of a save, one at a time, each made whole and handed on.
template <class Take> void each_member(Project& p, const util::WallClock& clock, Take take) {
  p.sync_config_from_floors();
  take("config.json", *p.config().to_json_pretty());
  for (const Floor& floor : p.floors())
    take("floors/" + floor.id + ".svg", exporting::floor_to_svg(floor));
  take("floors.json", floors_to_json(p.floors()));
  take("metadata.json", svj::SvjMetadata::make_default(clock).to_json());
  take("project.json", svj::ProjectInfo{p.name, p.selected_floor_index}.to_json());
}

// The held save of both sides: the file made anew, the members written by `write` as `each_member`
// makes them, then the file flushed and closed.
template <class Write>
bool save_held(Project& p, const std::filesystem::path& path, const util::WallClock& clock,
               Write write) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return false;
  const bool written = write(fd, [&](auto take) { each_member(p, clock, take); });
  const bool flushed = ::fsync(fd) == 0;
  return ::close(fd) == 0 && written && flushed;
}

void BM_SaveHeld(benchmark::State& state) {
  measure_save(state, "held", [&](Project& p, const auto& path, const auto& clock) {
    const bool ok = save_held(p, path, clock, [&](int fd, auto members) {
      tar::FileSink sink(fd);
      tar::TarWriter archive(clock, sink);
      members([&](const std::string& name, const std::string& bytes) {
        (void)archive.add(name, bytes);
      });
      return archive.finish().has_value();
    });
    if (!ok)
      state.SkipWithError("save failed");
  });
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

void BM_SaveHeldLibarchive(benchmark::State& state) {
  measure_save(state, "libarchive", [&](Project& p, const auto& path, const auto& clock) {
    const bool ok = save_held(p, path, clock, [&](int fd, auto members) {
      struct archive* a = new_libarchive_writer();
      archive_write_open_fd(a, fd);
      struct archive_entry* e = archive_entry_new();
      const std::time_t now = std::time(nullptr);
      members([&](const std::string& name, const std::string& bytes) {
        write_libarchive_entry(a, e, name, bytes, now);
      });
      archive_entry_free(e);
      const bool closed = archive_write_close(a) == ARCHIVE_OK;
      archive_write_free(a);
      return closed;
    });
    if (!ok)
      state.SkipWithError("save failed");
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
BENCHMARK(BM_SaveHeld)->Apply(sizes);
BENCHMARK(BM_SaveHeldLibarchive)->Apply(sizes);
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
  RatioReporter reporter;
  plantora::bench::run_interleaved(argc, argv, reporter, 3);
  for (const char* n : {"10000", "1000000"}) {
    const std::string arg = std::string("/elements:") + n;
    const std::string size = std::string(n) + " elements";
    print_ratio(reporter, ("save, members held on both sides, " + size).c_str(),
                "BM_SaveHeld" + arg, "BM_SaveHeldLibarchive" + arg);
    print_ratio(reporter, ("open, " + size).c_str(), "BM_Open" + arg, "BM_OpenLibarchive" + arg);
    if (const auto r = reporter.ratio("BM_Save" + arg, "BM_SaveHeld" + arg))
      std::printf("save, %s: streamed and atomic / held = %.2f\n", size.c_str(), *r);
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
