#pragma once
// A console reporter that keeps each benchmark's figure, so a program can print its ratios
// against the reference measured in the same run, whatever flags it runs with.
//
// A figure is the median time per iteration, in seconds, over the repetitions: taken from the
// repetitions themselves when they are reported, else from the "median" row (with
// --benchmark_report_aggregates_only); the mean, stddev and cv rows never stand for a time. A
// benchmark is known by its name and arguments, without the settings that the runner appends
// ("/repeats:N", "/iterations:N", "/min_time:T", "/real_time", "/manual_time").

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plantora::bench {

// The name a benchmark is known by here.
inline std::string figure_name(const benchmark::BenchmarkReporter::Run& run) {
  benchmark::BenchmarkName name;
  name.function_name = run.run_name.function_name;
  name.args = run.run_name.args;
  name.threads = run.run_name.threads;
  return name.str();
}

class RatioFigures {
public:
  struct Figure {
    double cpu_seconds = 0.0;
    double real_seconds = 0.0;
    bool wall_clock = false; // timed by real or manual time rather than the CPU
  };

  void add(const benchmark::BenchmarkReporter::Run& run) {
    if (run.error_occurred)
      return;
    Samples& s = samples_[figure_name(run)];
    s.wall_clock = !run.run_name.time_type.empty();
    const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
    const double cpu = run.GetAdjustedCPUTime() / unit;
    const double real = run.GetAdjustedRealTime() / unit;
    if (run.run_type == benchmark::BenchmarkReporter::Run::RT_Iteration) {
      s.cpu.push_back(cpu);
      s.real.push_back(real);
    } else if (run.aggregate_name == "median" &&
               run.aggregate_unit == benchmark::StatisticUnit::kTime) {
      s.median = Figure{cpu, real, s.wall_clock};
    }
  }

  std::optional<Figure> figure(std::string_view name) const {
    const auto it = samples_.find(name);
    if (it == samples_.end())
      return std::nullopt;
    const Samples& s = it->second;
    if (s.cpu.empty())
      return s.median;
    return Figure{median(s.cpu), median(s.real), s.wall_clock};
  }

  // ours / reference on one clock: the wall clock when either is timed by it (a reference that
  // runs another program spends its time outside this process), else the CPU.
  std::optional<double> ratio(std::string_view ours, std::string_view reference) const {
    const auto o = figure(ours);
    const auto r = figure(reference);
    if (!o || !r)
      return std::nullopt;
    const bool wall = o->wall_clock || r->wall_clock;
    const double top = wall ? o->real_seconds : o->cpu_seconds;
    const double bottom = wall ? r->real_seconds : r->cpu_seconds;
    if (!(top > 0.0) || !(bottom > 0.0))
      return std::nullopt;
    return top / bottom;
  }

private:
  struct Samples {
    std::vector<double> cpu, real;
    std::optional<Figure> median;
    bool wall_clock = false;
  };

  static double median(std::vector<double> v) {
    std::ranges::sort(v);
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
  }

  std::map<std::string, Samples, std::less<>> samples_;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      figures.add(run);
    ConsoleReporter::ReportRuns(runs);
  }

  std::optional<double> ratio(std::string_view ours, std::string_view reference) const {
    return figures.ratio(ours, reference);
  }

  // Prints "{label}: {ours / reference}" when both ran.
  void print_ratio(const char* label, std::string_view ours, std::string_view reference) const {
    if (const auto r = ratio(ours, reference))
      std::printf("%s: %.3f\n", label, *r);
  }

  RatioFigures figures;
};

// Runs the registered benchmarks through `reporter`. Unless the command line says otherwise, each
// runs `repetitions` times and the repetitions of all of them are interleaved at random, so the
// two sides of a ratio meet the same moments of a busy machine rather than a block each.
inline void run_interleaved(int argc, char** argv, RatioReporter& reporter, int repetitions) {
  std::string count = "--benchmark_repetitions=" + std::to_string(repetitions);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  // Later flags win, so the caller's own come after these.
  std::vector<char*> args{argv[0], count.data(), interleave.data()};
  args.insert(args.end(), argv + 1, argv + argc);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks(&reporter);
}

} // namespace plantora::bench
