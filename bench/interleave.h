#pragma once

// Timing of two workloads that do the same work, ours and a reference: rounds alternate between
// them (who goes first changes every round), so that load from other work on the machine and
// warming caches fall on both alike. Each round times a batch of calls of each; the figures are
// the medians over the rounds and their spread (10th to 90th percentile), and the ratio is taken
// round by round, ours over the reference.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

namespace bench {

// The machine's load: the 1-minute average of runnable tasks, printed beside figures so that a
// run taken while others work can be told from a real change.
inline double MachineLoad() {
  std::ifstream in("/proc/loadavg");
  double load = 0;
  in >> load;
  return load;
}

// The median of a few values and their whole range.
struct Range {
  double median = 0, low = 0, high = 0;
};
inline Range RangeOf(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

// One workload's per-call times in seconds, one value per round.
struct Series {
  std::vector<double> values;

  double Percentile(double p) const {
    if (values.empty()) return 0;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const size_t at = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
  }
  double Median() const { return Percentile(0.5); }
  double Low() const { return Percentile(0.1); }
  double High() const { return Percentile(0.9); }
};

struct Comparison {
  Series ours;
  Series reference;
  Series ratio;  // ours / reference, round by round
};

// One round of the two sides: ours first in even rounds, the reference first in odd ones.
template <class Ours, class Reference>
void InRoundOrder(int round, Ours&& ours, Reference&& reference) {
  if (round % 2 == 0) {
    ours();
    reference();
  } else {
    reference();
    ours();
  }
}

// Seconds per call of a batch of `calls` calls of work.
inline double TimeBatch(const std::function<void()>& work, int calls) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) work();
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / calls;
}

// Interleaves `rounds` batches of `calls` calls of each workload, after one warm-up call each.
inline Comparison Interleave(const std::function<void()>& ours,
                             const std::function<void()>& reference, int rounds, int calls) {
  ours();
  reference();
  Comparison result;
  for (int round = 0; round < rounds; ++round) {
    double a = 0, b = 0;
    InRoundOrder(
        round, [&] { a = TimeBatch(ours, calls); }, [&] { b = TimeBatch(reference, calls); });
    result.ours.values.push_back(a);
    result.reference.values.push_back(b);
    result.ratio.values.push_back(a / b);
  }
  return result;
}

// Repeats of one workload without a reference: `rounds` batches of `calls` calls.
inline Series Repeat(const std::function<void()>& work, int rounds, int calls) {
  work();
  Series result;
  for (int round = 0; round < rounds; ++round) result.values.push_back(TimeBatch(work, calls));
  return result;
}

// "  <name>  median 12.3 us  (spread 11.9 .. 13.0 us)"
inline void PrintTime(const char* name, const Series& series) {
  std::printf("  %-22s median %9.1f us  (spread %.1f .. %.1f us)\n", name, series.Median() * 1e6,
              series.Low() * 1e6, series.High() * 1e6);
}

// The ratio line with its goal; true when the median ratio meets it.
inline bool PrintRatio(const Series& ratio, double goal) {
  const bool met = ratio.Median() <= goal;
  std::printf(
      "  ratio ours/reference  median %.2f  (spread %.2f .. %.2f)  goal: at most %.2f -> %s\n",
      ratio.Median(), ratio.Low(), ratio.High(), goal, met ? "met" : "NOT met");
  return met;
}

}  // namespace bench
