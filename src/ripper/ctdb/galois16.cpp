/*
 * Builds the field's power and logarithm tables once, on first use, for all callers to share.
 */
#include "ripper/ctdb/galois16.h"

namespace pelorin::ripper::ctdb {

namespace {
constexpr std::uint32_t kFieldPolynomial = 0x1100B;
}

const Galois16& Galois16::Field() {
  static const Galois16 field;
  return field;
}

Galois16::Galois16() {
  std::uint32_t value = 1;
  for (int power = 0; power < kOrder; ++power) {
    exp_[power] = exp_[power + kOrder] = static_cast<std::uint16_t>(value);
    log_[value] = power;
    value <<= 1;
    // Folds a carry out of 16 bits back in: 0x8000 doubles to 0x10000, which becomes 0x100B.
    if (value & 0x10000) value ^= kFieldPolynomial;
  }
  log_[0] = 0;  // never asked: Mul and Div test for 0 first
}

}  // namespace pelorin::ripper::ctdb
