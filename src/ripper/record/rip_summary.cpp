#include "ripper/record/rip_summary.h"

namespace pelorin::ripper {

bool RipSummary::AllComplete() const {
  if (runFailure || files.empty()) return false;
  for (const auto& file : files) {
    if (!file.Complete()) return false;
  }
  return true;
}

}  // namespace pelorin::ripper
