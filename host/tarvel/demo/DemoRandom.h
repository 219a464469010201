#pragma once
// Reproducible choices for the demo data. The engine's sequence is fixed by the C++ standard;
// the ranges are drawn here, because the library's distributions differ between implementations.
#include <cstdint>
#include <numeric>
#include <random>
#include <span>

namespace tarvel {

class DemoRandom {
public:
  explicit DemoRandom(unsigned seed) : engine_(seed) {}

  // A whole number in [0, n); n > 0.
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(engine_() % n); }

  // A whole number in [lo, hi].
  std::int64_t between(std::int64_t lo, std::int64_t hi) {
    const std::uint64_t high = engine_(); // two statements: the order of the draws is fixed
    const std::uint64_t low = engine_();
    const std::uint64_t span = static_cast<std::uint64_t>(hi - lo) + 1;
    return lo + static_cast<std::int64_t>(((high << 32) | low) % span);
  }

  bool percent(std::uint32_t p) { return below(100) < p; }

  // The index of a choice, each as likely as its weight.
  std::size_t weighted(std::span<const std::uint32_t> weights) {
    std::uint32_t draw = below(std::accumulate(weights.begin(), weights.end(), 0u));
    std::size_t i = 0;
    while (draw >= weights[i])
      draw -= weights[i++];
    return i;
  }

private:
  std::mt19937 engine_;
};

} // namespace tarvel
