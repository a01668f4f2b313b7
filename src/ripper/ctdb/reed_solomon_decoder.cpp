#include "ripper/ctdb/reed_solomon_decoder.h"

#include <algorithm>

#include "ripper/ctdb/galois16.h"

namespace pelorin::ripper::ctdb {

namespace {

using Polynomial = std::vector<std::uint16_t>;  // coefficient of x^i at [i]

std::uint16_t Evaluate(const Galois16& gf, const Polynomial& p, std::uint16_t x) {
  std::uint16_t value = 0;
  for (auto it = p.rbegin(); it != p.rend(); ++it) value = gf.Mul(value, x) ^ *it;
  return value;
}

// The shortest recurrence the syndromes obey: the error locator Λ(x) = Π (1 - X_k x).
Polynomial Locator(const Galois16& gf, std::span<const std::uint16_t> s) {
  Polynomial locator{1}, previous{1};
  int errors = 0, shift = 1;
  std::uint16_t previousDiscrepancy = 1;
  for (std::size_t n = 0; n < s.size(); ++n) {
    std::uint16_t discrepancy = s[n];
    for (int i = 1; i <= errors && i < static_cast<int>(locator.size()); ++i) {
      discrepancy ^= gf.Mul(locator[i], s[n - i]);
    }
    if (discrepancy == 0) {
      ++shift;
      continue;
    }
    const std::uint16_t scale = gf.Div(discrepancy, previousDiscrepancy);
    Polynomial updated = locator;
    if (updated.size() < previous.size() + shift) updated.resize(previous.size() + shift, 0);
    for (std::size_t i = 0; i < previous.size(); ++i) updated[i + shift] ^= gf.Mul(scale, previous[i]);
    if (2 * errors <= static_cast<int>(n)) {
      previous = locator;
      errors = static_cast<int>(n) + 1 - errors;
      previousDiscrepancy = discrepancy;
      shift = 1;
    } else {
      ++shift;
    }
    locator = std::move(updated);
  }
  while (locator.size() > 1 && locator.back() == 0) locator.pop_back();
  if (static_cast<int>(locator.size()) - 1 != errors) return {};
  return locator;
}

}  // namespace

std::optional<std::vector<SymbolError>> DecodeColumn(std::span<const std::uint16_t> syndromes,
                                                     int length, int maxErrors) {
  const Galois16& gf = Galois16::Field();
  if (std::all_of(syndromes.begin(), syndromes.end(), [](std::uint16_t s) { return s == 0; })) {
    return std::vector<SymbolError>{};
  }
  const Polynomial locator = Locator(gf, syndromes);
  const int errors = static_cast<int>(locator.size()) - 1;
  if (errors <= 0 || errors > maxErrors || 2 * errors > static_cast<int>(syndromes.size()) || length <= 0 ||
      length > Galois16::kOrder) {
    return std::nullopt;
  }

  // Chien's search: the symbol of degree p is wrong when Λ(α^-p) = 0. Each term Λ_i α^(-i p)
  // steps by α^-i from one degree to the next.
  std::vector<int> degrees;
  Polynomial terms(locator.begin(), locator.end());
  for (int p = 0; p < length && static_cast<int>(degrees.size()) < errors; ++p) {
    std::uint16_t sum = 0;
    for (std::uint16_t term : terms) sum ^= term;
    if (sum == 0) degrees.push_back(p);
    for (int i = 1; i <= errors; ++i) terms[i] = gf.MulExp(terms[i], -i);
  }
  // Fewer roots inside the column than the locator's degree: the damage is more than the
  // syndromes can describe, and any answer would be a guess.
  if (static_cast<int>(degrees.size()) != errors) return std::nullopt;

  // Forney: with the roots starting at α^0, e = X Ω(X^-1) / Λ'(X^-1), Ω = S Λ mod x^n.
  Polynomial omega(syndromes.size(), 0);
  for (std::size_t i = 0; i < syndromes.size(); ++i) {
    for (std::size_t j = 0; j < locator.size() && i + j < omega.size(); ++j) {
      omega[i + j] ^= gf.Mul(syndromes[i], locator[j]);
    }
  }
  Polynomial derivative(locator.size() > 1 ? locator.size() - 1 : 1, 0);
  for (std::size_t i = 1; i < locator.size(); i += 2) derivative[i - 1] = locator[i];

  std::vector<SymbolError> found;
  for (int p : degrees) {
    const std::uint16_t inverse = gf.Exp(-p);
    const std::uint16_t denominator = Evaluate(gf, derivative, inverse);
    if (denominator == 0) return std::nullopt;
    const std::uint16_t magnitude =
        gf.MulExp(gf.Div(Evaluate(gf, omega, inverse), denominator), p);
    if (magnitude == 0) return std::nullopt;
    found.push_back({length - 1 - p, magnitude});
  }
  std::sort(found.begin(), found.end(),
            [](const SymbolError& a, const SymbolError& b) { return a.index < b.index; });
  return found;
}

}  // namespace pelorin::ripper::ctdb
