// Reading piped lines: the time goes with the bytes, not with their square, and memory
// stays near the longest line the bound lets through.
//
//   LongPipedLine/N     one line of N bytes written in 4 KiB pieces into a pipe, taken whole
//                       (N up to the 1 MiB bound); the fitted complexity should be O(N)
//   LinePastTheBound/N  a line of N bytes without an end: the 106 report comes at the
//                       bound, so the time stays that of reading 1 MiB whatever N is
//   ManyShortLines/N    N bytes of short scripted lines, taken one by one
// Each reports the peak resident memory of the process so far (peak_rss_MiB).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <string>
#include <thread>

#include "services/console/console.hpp"
#include "services/console/console_binding.hpp"
#include "services/real/fault.hpp"

namespace {

constexpr std::size_t kPiece = 4096;

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Writes `size` bytes of blanks, then `ending`, in 4 KiB pieces into the pipe, until all
// is written or the reader goes away; then closes its end.
void write_line(int fd, std::size_t size, std::string ending) {
  const std::string blanks(kPiece, ' ');
  for (std::size_t at = 0; at < size;) {
    const std::size_t piece = std::min(kPiece, size - at);
    const ssize_t put = ::write(fd, blanks.data(), piece);
    if (put <= 0) break;
    at += static_cast<std::size_t>(put);
  }
  if (!ending.empty()) (void)!::write(fd, ending.data(), ending.size());
  ::close(fd);
}

void LongPipedLine(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  for ([[maybe_unused]] auto _ : state) {
    int fds[2];
    if (::pipe(fds) != 0) state.SkipWithError("no pipe");
    std::thread writer(write_line, fds[1], size - 2, std::string("7\n"));
    const auto source = numlab::make_stream_source(fds[0], false);
    const auto line = source->take_line(numlab::WaitOptions{});
    benchmark::DoNotOptimize(line);
    if (!line || line->size() != size - 1) state.SkipWithError("the line was not read whole");
    writer.join();
    ::close(fds[0]);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.SetComplexityN(state.range(0));
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(LongPipedLine)->RangeMultiplier(2)->Range(64 << 10, 1 << 20)->Complexity(benchmark::oN);

void LinePastTheBound(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::signal(SIGPIPE, SIG_IGN);  // the writer meets a reader that has gone
  for ([[maybe_unused]] auto _ : state) {
    int fds[2];
    if (::pipe(fds) != 0) state.SkipWithError("no pipe");
    std::thread writer(write_line, fds[1], size, std::string());
    const auto source = numlab::make_stream_source(fds[0], false);
    bool reported = false;
    try {
      (void)source->take_line(numlab::WaitOptions{});
    } catch (const numlab::Fault& fault) {
      reported = fault.code() == numlab::fault_code::kInvalidNumber;
    }
    ::close(fds[0]);
    writer.join();
    if (!reported) state.SkipWithError("no report past the bound");
  }
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(LinePastTheBound)->RangeMultiplier(8)->Range(4 << 20, 1 << 30);

void ManyShortLines(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::string text;
  while (text.size() < size) text += "20 1.4\n";
  for ([[maybe_unused]] auto _ : state) {
    const auto source = numlab::make_text_source(text, false);
    std::size_t lines = 0;
    while (source->take_line(numlab::WaitOptions{})) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(ManyShortLines)->RangeMultiplier(4)->Range(1 << 20, 16 << 20)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
