#include "ripper/accuraterip/accurate_rip_verdict.h"

namespace pelorin::ripper {
namespace {

using Kind = AccurateRipVerdict::Kind;

// Confidence of the entries for the track that carry this checksum, over every pressing.
int ConfidenceOf(const AccurateRipResponse& response, std::size_t track, std::uint32_t checksum) {
  int sum = 0;
  for (const auto& pressing : response.pressings) {
    if (track < pressing.tracks.size() && pressing.tracks[track].confidence > 0 &&
        pressing.tracks[track].crc == checksum) {
      sum += pressing.tracks[track].confidence;
    }
  }
  return sum;
}

}  // namespace

AccurateRipVerdict JudgeTrack(const AccurateRipLookup& lookup, int trackIndex, std::uint32_t v1, std::uint32_t v2) {
  AccurateRipVerdict verdict;
  switch (lookup.state) {
    case AccurateRipLookup::State::NotVerified:
      verdict.kind = Kind::NotVerified;
      verdict.reason = lookup.reason.empty() ? "no look-up was made" : lookup.reason;
      return verdict;
    case AccurateRipLookup::State::NotInDatabase:
      verdict.kind = Kind::NotInDatabase;
      return verdict;
    case AccurateRipLookup::State::Found:
      break;
  }
  verdict.kind = Kind::NotInDatabase;
  if (trackIndex < 0) return verdict;
  const auto track = static_cast<std::size_t>(trackIndex);
  for (const auto& pressing : lookup.response.pressings) {
    if (track < pressing.tracks.size()) verdict.totalConfidence += pressing.tracks[track].confidence;
  }
  // An entry of confidence 0 is the database's placeholder for a track nobody submitted (a data
  // track, a track too short to check); its checksum, often 0, proves nothing.
  if (verdict.totalConfidence == 0) return verdict;
  if (const int v2Confidence = ConfidenceOf(lookup.response, track, v2); v2Confidence > 0) {
    verdict.kind = Kind::Accurate;
    verdict.version = 2;
    verdict.confidence = v2Confidence;
  } else if (const int v1Confidence = ConfidenceOf(lookup.response, track, v1); v1Confidence > 0) {
    verdict.kind = Kind::Accurate;
    verdict.version = 1;
    verdict.confidence = v1Confidence;
  } else {
    verdict.kind = Kind::NotAccurate;
  }
  return verdict;
}

std::string VerdictText(const AccurateRipVerdict& verdict) {
  switch (verdict.kind) {
    case Kind::Accurate:
      return "accurately ripped (v" + std::to_string(verdict.version) + ", confidence " +
             std::to_string(verdict.confidence) + " of " + std::to_string(verdict.totalConfidence) + ")";
    case Kind::NotAccurate:
      return "not accurate (" + std::to_string(verdict.totalConfidence) +
             (verdict.totalConfidence == 1 ? " submission)" : " submissions)");
    case Kind::NotInDatabase:
      return "not in the database";
    case Kind::NotVerified:
      break;
  }
  return "not verified: " + (verdict.reason.empty() ? std::string("no reason given") : verdict.reason);
}

std::string NotConfirmedText(std::size_t notAccurate, std::size_t tracks) {
  if (notAccurate == 0) return {};
  return std::to_string(notAccurate) + " of " + std::to_string(tracks) +
         " tracks do not match the AccurateRip database (another pressing, or damage that reads the same "
         "every time)";
}

}  // namespace pelorin::ripper
