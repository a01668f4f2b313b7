// A disc's catalogue number and its tracks' ISRCs, looked for in the Q sub-channel read from the
// drive. Their frames come at least once in every hundred, at a phase the disc's encoder chose
// and no standard fixes: the phase seen once is tried first elsewhere, and a run of a hundred
// frames whose Q holds without the code shows that the code is not there.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "ripper/disc/pregap_search.h"

namespace pelorin::ripper {

struct CodeLook {
  std::optional<QFrame> frame;  // the first frame found that carries the code
  bool answered = true;         // false: frames that failed their check may have carried it
};

class CodeSearch {
 public:
  // `prefetch`, when given, is told of each run of frames before they are read one by one.
  CodeSearch(const QReader& read, QPrefetch prefetch) : read_(read), prefetch_(std::move(prefetch)) {}

  // `adr` 2 is the catalogue number, 3 an ISRC; [from, end) are the frames of one track from its
  // INDEX 01 on.
  CodeLook Find(int adr, std::int32_t from, std::int32_t end);

 private:
  const QReader& read_;
  QPrefetch prefetch_;
  std::map<int, std::int32_t> phase_;  // by mode: where in each hundred frames of absolute time it was seen
};

}  // namespace pelorin::ripper
