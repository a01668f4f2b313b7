// Arithmetic in GF(2^16) with the field polynomial x^16 + x^12 + x^3 + x + 1 (0x1100B) and the
// generator α = x, the field the CUETools database's parity is computed in.
#pragma once

#include <array>
#include <cstdint>

namespace pelorin::ripper::ctdb {

class Galois16 {
 public:
  static constexpr int kOrder = 65535;  // the multiplicative group's order: α^kOrder = 1

  static const Galois16& Field();

  std::uint16_t Exp(int power) const { return exp_[Reduce(power)]; }
  // The power of α that `value` is; `value` must not be 0.
  int Log(std::uint16_t value) const { return log_[value]; }
  std::uint16_t Mul(std::uint16_t a, std::uint16_t b) const {
    return (a == 0 || b == 0) ? 0 : exp_[log_[a] + log_[b]];
  }
  // a / b for b other than 0.
  std::uint16_t Div(std::uint16_t a, std::uint16_t b) const {
    return a == 0 ? 0 : exp_[log_[a] + kOrder - log_[b]];
  }
  // a · α^power, for any power (negative too).
  std::uint16_t MulExp(std::uint16_t a, int power) const {
    return a == 0 ? 0 : exp_[log_[a] + Reduce(power)];
  }

  static int Reduce(int power) {
    int r = power % kOrder;
    return r < 0 ? r + kOrder : r;
  }

 private:
  Galois16();
  // Twice the group's order, so that a sum of two logarithms needs no reduction.
  std::array<std::uint16_t, 2 * kOrder> exp_{};
  std::array<std::int32_t, kOrder + 1> log_{};
};

}  // namespace pelorin::ripper::ctdb
