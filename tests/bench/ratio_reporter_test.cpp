// The benchmarks' ratios compare like with like: the same statistic on the same clock, whatever
// flags the benchmark program runs with.
#include "ratio_reporter.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace plantora::bench {
namespace {

// Manual times make the figures exact: "ours" takes 2 ms, the reference 4 ms, but the second
// repetition of each is 100 ms slower, so that a mean would give another ratio.
void timed(benchmark::State& state, double seconds, int* calls) {
  for (auto _ : state)
    state.SetIterationTime(seconds + (++*calls == 2 ? 0.1 : 0.0));
}

// "Ours" and "Reference" alone, counting their runs.
void register_pair(int& ours, int& reference) {
  benchmark::ClearRegisteredBenchmarks();
  benchmark::RegisterBenchmark("Ours", timed, 0.002, &ours)->UseManualTime()->Iterations(1);
  benchmark::RegisterBenchmark("Reference", timed, 0.004, &reference)
      ->UseManualTime()
      ->Iterations(1);
}

std::optional<double> ratio_with(std::vector<std::string> flags) {
  int ours = 0, reference = 0;
  register_pair(ours, reference);
  flags.insert(flags.begin(),
               {"bench", "--benchmark_repetitions=1", "--benchmark_report_aggregates_only=false",
                "--benchmark_display_aggregates_only=false"});
  std::vector<char*> argv;
  for (std::string& f : flags)
    argv.push_back(f.data());
  int argc = static_cast<int>(argv.size());
  benchmark::Initialize(&argc, argv.data());
  RatioReporter reporter;
  std::ostringstream out, err;
  reporter.SetOutputStream(&out);
  reporter.SetErrorStream(&err);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::ClearRegisteredBenchmarks();
  return reporter.ratio("Ours", "Reference");
}

TEST(RatioReporter, SameRatioWhateverTheFlags) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--benchmark_repetitions=3"},
      {"--benchmark_repetitions=6"},
      {"--benchmark_repetitions=3", "--benchmark_display_aggregates_only=true"},
      {"--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"},
      {"--benchmark_repetitions=4", "--benchmark_enable_random_interleaving=true"},
  };
  for (const auto& flags : cases) {
    SCOPED_TRACE(flags.empty() ? std::string("no flags") : flags.front());
    const auto r = ratio_with(flags);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(*r, 0.5);
  }
}

// The interleaved run repeats every benchmark as asked unless the command line says otherwise,
// and its ratio is still that of the medians.
TEST(RatioReporter, InterleavedRunsRepeatAsAskedOrAsTold) {
  for (const auto& [flag, runs] :
       std::vector<std::pair<std::string, int>>{{"", 5}, {"--benchmark_repetitions=3", 3}}) {
    SCOPED_TRACE(flag);
    int ours = 0, reference = 0;
    register_pair(ours, reference);
    std::string name = "bench";
    std::vector<char*> argv{name.data()};
    std::string given = flag;
    if (!given.empty())
      argv.push_back(given.data());
    RatioReporter reporter;
    std::ostringstream out, err;
    reporter.SetOutputStream(&out);
    reporter.SetErrorStream(&err);
    run_interleaved(static_cast<int>(argv.size()), argv.data(), reporter, 5);
    benchmark::ClearRegisteredBenchmarks();
    EXPECT_EQ(ours, runs);
    EXPECT_EQ(reference, runs);
    ASSERT_TRUE(reporter.ratio("Ours", "Reference"));
    EXPECT_DOUBLE_EQ(*reporter.ratio("Ours", "Reference"), 0.5);
  }
}

benchmark::BenchmarkReporter::Run run(std::string name, double cpu, double real,
                                      benchmark::TimeUnit unit, std::string time_type = "") {
  benchmark::BenchmarkReporter::Run r;
  r.run_name.function_name = std::move(name);
  r.run_name.time_type = std::move(time_type);
  r.iterations = 10;
  r.time_unit = unit;
  r.cpu_accumulated_time = cpu * 10; // seconds for all iterations
  r.real_accumulated_time = real * 10;
  return r;
}

TEST(RatioReporter, UnitsClocksAndFailures) {
  RatioFigures f;
  f.add(run("A", 0.002, 0.003, benchmark::kMillisecond));
  f.add(run("B", 0.004, 0.005, benchmark::kMicrosecond)); // shown in other units
  // A whole other program: little CPU in this process, the wall clock tells.
  f.add(run("Process", 0.0001, 0.010, benchmark::kMillisecond, "real_time"));
  auto failed = run("Failed", 1, 1, benchmark::kSecond);
  failed.error_occurred = true;
  f.add(failed);

  EXPECT_DOUBLE_EQ(*f.ratio("A", "B"), 0.5);       // CPU against CPU
  EXPECT_DOUBLE_EQ(*f.ratio("A", "Process"), 0.3); // wall against wall
  EXPECT_DOUBLE_EQ(*f.ratio("Process", "B"), 0.010 / 0.005);
  EXPECT_FALSE(f.ratio("A", "Failed"));
  EXPECT_FALSE(f.ratio("A", "Missing"));
}

} // namespace
} // namespace plantora::bench
