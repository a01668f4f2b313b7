// `pelorin offset find`: the offset found and what backs it, as text and as JSON.
#pragma once

#include <optional>
#include <string>

#include "ripper/drive_offset.h"

namespace pelorin::cli {

struct OffsetFindReport {
  char drive = 0;
  std::string vendor;
  std::string product;
  ripper::OffsetSearchResult search;     // agreed holds at least one offset, the best first
  std::optional<std::string> remembered; // the file the offset was saved in
};

std::string OffsetFindText(const OffsetFindReport& report);
// {"drive","vendor","product","offset","confidence","agreeing_tracks":[...],"tracks_read":[...],
//  "tracks_needed","reads","other_offsets":[{"offset","tracks","confidence"}],"remembered_in"}
std::string OffsetFindJson(const OffsetFindReport& report);

// "the offsets that 2 of the tracks 2, 3, 4 agree on", for the reason none was found.
std::string NoAgreementText(const ripper::OffsetSearchResult& search, std::int32_t maxOffset);

}  // namespace pelorin::cli
