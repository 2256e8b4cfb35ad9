// Saving and opening a project of 10,000 elements, with libarchive writing the same members in
// the same run as the reference for the tar writer.
#include "bench_floor.hpp"
#include "document/floors_json.hpp"
#include "document/svj.hpp"
#include "exporting/floor_svg.hpp"
#include "ratio_reporter.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace plantora;
using namespace plantora::document;

Project make_project() {
  Project p = Project::make_default();
  bench_floor::fill(p.floors_mut()[0]);
  p.sync_config_from_floors();
  return p;
}

const Project& project() {
  static const Project p = make_project();
  return p;
}

const std::string& archive_bytes() {
  static const std::string bytes = [] {
    Project p = project();
    return *svj::save_project_to_bytes(p, util::SystemWallClock());
  }();
  return bytes;
}

// The members of a save, made once, for the two tar writers.
const std::vector<std::pair<std::string, std::string>>& members() {
  static const auto m = [] {
    const Project& p = project();
    std::vector<std::pair<std::string, std::string>> out;
    out.emplace_back("config.json", *p.config().to_json_pretty());
    out.emplace_back("floors/ground.svg", exporting::floor_to_svg(p.floors()[0]));
    out.emplace_back("floors.json", floors_to_json(p.floors()));
    out.emplace_back("metadata.json",
                     svj::SvjMetadata::make_default(util::SystemWallClock()).to_json());
    out.emplace_back("project.json", svj::ProjectInfo{p.name, 0}.to_json());
    return out;
  }();
  return m;
}

std::filesystem::path temp_file() {
  return std::filesystem::temp_directory_path() /
         ("plantora_svj_bench_" + std::to_string(::getpid()) + ".svj");
}

void BM_SaveProjectToBytes(benchmark::State& state) {
  Project p = project();
  const util::SystemWallClock clock;
  for (auto _ : state)
    benchmark::DoNotOptimize(svj::save_project_to_bytes(p, clock));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive_bytes().size()));
}

// Includes the flush to disk of the atomic writer.
void BM_SaveProject(benchmark::State& state) {
  Project p = project();
  const util::SystemWallClock clock;
  const auto path = temp_file();
  for (auto _ : state) {
    if (!svj::save_project(p, path, clock))
      state.SkipWithError("save failed");
  }
  std::filesystem::remove(path);
}

void BM_LoadProjectFromBytes(benchmark::State& state) {
  for (auto _ : state) {
    auto p = svj::load_project_from_bytes(archive_bytes());
    if (!p)
      state.SkipWithError("open failed");
    benchmark::DoNotOptimize(p);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive_bytes().size()));
}

void BM_LoadProject(benchmark::State& state) {
  const auto path = temp_file();
  Project p = project();
  (void)svj::save_project(p, path, util::SystemWallClock());
  for (auto _ : state) {
    auto read = svj::load_project(path);
    if (!read)
      state.SkipWithError("open failed");
    benchmark::DoNotOptimize(read);
  }
  std::filesystem::remove(path);
}

// Our writer holding every member, finished.
tar::TarWriter written(const util::WallClock& clock) {
  tar::TarWriter w(clock);
  for (const auto& [name, bytes] : members())
    (void)w.add(name, bytes);
  w.finish();
  return w;
}

void BM_TarWriteOurs(benchmark::State& state) {
  const util::SystemWallClock clock;
  for (auto _ : state) {
    const tar::TarWriter w = written(clock);
    benchmark::DoNotOptimize(w.pieces().data());
  }
}

// The pieces, as a save writes them; the one copy into a string is measured beside it.
void BM_TarWriteOursAsString(benchmark::State& state) {
  const util::SystemWallClock clock;
  for (auto _ : state) {
    const tar::TarWriter w = written(clock);
    benchmark::DoNotOptimize(w.bytes());
  }
}

// libarchive into a fresh memory buffer of the final size (as ours makes a fresh string), GNU
// headers, no compression.
void BM_TarWriteLibarchive(benchmark::State& state) {
  std::size_t total = 2 * tar::block_size;
  for (const auto& [name, bytes] : members())
    total += tar::block_size + tar::padded_size(bytes.size());
  const std::time_t now = std::time(nullptr);
  for (auto _ : state) {
    const std::unique_ptr<char[]> buffer(new char[total + 16 * 1024]);
    struct archive* a = archive_write_new();
    archive_write_set_format_gnutar(a);
    archive_write_set_bytes_per_block(a, 0);
    std::size_t used = 0;
    archive_write_open_memory(a, buffer.get(), total + 16 * 1024, &used);
    struct archive_entry* e = archive_entry_new();
    for (const auto& [name, bytes] : members()) {
      archive_entry_clear(e);
      archive_entry_set_pathname(e, name.c_str());
      archive_entry_set_size(e, static_cast<la_int64_t>(bytes.size()));
      archive_entry_set_filetype(e, AE_IFREG);
      archive_entry_set_perm(e, 0644);
      archive_entry_set_mtime(e, now, 0);
      archive_write_header(a, e);
      archive_write_data(a, bytes.data(), bytes.size());
    }
    archive_entry_free(e);
    archive_write_close(a);
    archive_write_free(a);
    benchmark::DoNotOptimize(used);
  }
}

BENCHMARK(BM_SaveProjectToBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProjectFromBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TarWriteOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TarWriteOursAsString)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TarWriteLibarchive)->Unit(benchmark::kMicrosecond);

using plantora::bench::RatioReporter;

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("archive: %zu bytes, %zu elements\n", archive_bytes().size(),
              project().floors()[0].elements.size());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto ours = reporter.times.find("BM_TarWriteOurs");
  const auto reference = reporter.times.find("BM_TarWriteLibarchive");
  if (ours != reporter.times.end() && reference != reporter.times.end())
    std::printf("tar writer: ours / libarchive = %.2f\n", ours->second / reference->second);
  benchmark::Shutdown();
  return 0;
}
