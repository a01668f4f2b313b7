// The repair's input: syndromes of one column as any entry and rip may make them, and a column
// length. Whatever the decoder answers must be an explanation, never a guess: the errors it
// reports, put back into the column, give exactly the syndromes it was handed, each error inside
// the column and at most half the syndromes' count of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ripper/ctdb/galois16.h"
#include "ripper/ctdb/reed_solomon_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelorin::ripper::ctdb;
  if (size < 3) return 0;
  const int length = 1 + ((data[0] | (data[1] << 8)) % 40000);
  const int maxErrors = data[2] % 10;
  std::vector<std::uint16_t> syndromes;
  for (std::size_t i = 3; i + 1 < size && syndromes.size() < 16; i += 2) {
    syndromes.push_back(static_cast<std::uint16_t>(data[i] | (data[i + 1] << 8)));
  }
  const auto errors = DecodeColumn(syndromes, length, maxErrors);
  if (!errors) return 0;
  if (static_cast<int>(errors->size()) > maxErrors || 2 * errors->size() > syndromes.size()) std::abort();
  const Galois16& gf = Galois16::Field();
  for (std::size_t j = 0; j < syndromes.size(); ++j) {
    std::uint16_t value = 0;
    for (const auto& e : *errors) {
      if (e.index < 0 || e.index >= length || e.difference == 0) std::abort();
      value ^= gf.MulExp(e.difference, static_cast<int>(j) * (length - 1 - e.index));
    }
    if (value != syndromes[j]) std::abort();
  }
  return 0;
}
