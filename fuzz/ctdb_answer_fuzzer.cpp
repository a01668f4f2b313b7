// The CUETools database's answer as any server might send it. What the parser accepts must hold
// what an entry can be used for: a first column of at most the syndromes the arithmetic keeps,
// and a table of contents of digits, ':' and '-' only, fit to compare and to show.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ripper/ctdb/ctdb_response.h"
#include "ripper/ctdb/disc_syndromes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelorin::ripper::ctdb;
  const auto response = ParseCtdbResponse(std::span(data, size));
  if (!response.Ok()) {
    if (response.Error().empty()) std::abort();
    return 0;
  }
  for (const auto& entry : response->entries) {
    if (entry.firstColumn.empty() || entry.firstColumn.size() > static_cast<std::size_t>(kMaxParityWords)) std::abort();
    if (entry.confidence < 0 || entry.toc.find_first_not_of("0123456789:-") != std::string::npos) std::abort();
  }
  return 0;
}
