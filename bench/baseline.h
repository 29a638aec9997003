// The same-run baseline the benchmark figures are quoted against: a memset of
// the bytes of the frame (or buffer) the measured work produces.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

inline void memset_bytes(benchmark::State& state, size_t n) {
  std::vector<uint8_t> buf(n, 1);
  int v = 0;
  for (auto _ : state) {
    std::memset(buf.data(), v++ & 0xFF, n);
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
