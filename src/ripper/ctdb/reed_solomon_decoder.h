// Decodes one column of the database's Reed-Solomon code from its syndromes alone: where the
// symbols are wrong and by how much. The code's roots are α^0 .. α^(n-1); a column of `length`
// symbols is the polynomial whose first symbol is the coefficient of x^(length-1).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pelorin::ripper::ctdb {

struct SymbolError {
  int index = 0;                // 0 is the column's first symbol
  std::uint16_t difference = 0;  // what the symbol holds xor what it should hold
};

// The errors that `syndromes` (E(α^j) for j = 0 .. n-1) describe: none for syndromes all 0, at
// most min(n/2, maxErrors) of them, or nothing when more symbols are wrong than that (then the
// column cannot be mended, and a wrong guess is never offered). A locator of too high a degree
// is refused before the costly search for its roots.
std::optional<std::vector<SymbolError>> DecodeColumn(std::span<const std::uint16_t> syndromes,
                                                     int length, int maxErrors);

}  // namespace pelorin::ripper::ctdb
