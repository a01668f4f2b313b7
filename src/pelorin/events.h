// SPDX-License-Identifier: MIT
// The control's events as a C++ host receives them: the five extraction events of its event
// interface, with the interface's names and arguments. A host derives from PelorinEvents,
// overrides what it wants and connects it with PelorinHost::Connect; the events arrive on the
// host's thread while it pumps.
#pragma once

#include <cstdint>
#include <string>

namespace pelorin {

// Every event does nothing unless overridden.
class PelorinEvents {
 public:
  virtual ~PelorinEvents() = default;
  virtual void ExtractionStart() {}
  virtual void ExtractionEnd() {}
  // Status is one of eExtractStatus (pelorin/constants.h), or kRetryLimitExceeded.
  virtual void ExtractionStatus(std::int32_t /*Status*/, std::int32_t /*CurrentFrame*/) {}
  virtual void ExtractingFileStart(const std::string& /*FileName*/, std::int32_t /*StartFrame*/,
                                   std::int32_t /*EndFrame*/, std::int32_t /*QueueID*/) {}
  virtual void ExtractingFileEnd() {}
};

}  // namespace pelorin
