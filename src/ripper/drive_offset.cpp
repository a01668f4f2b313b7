#include "ripper/drive_offset.h"

#include "control/pelorin_ctrl.h"
#include "ripper/accuraterip/accurate_rip_lookup.h"

namespace pelorin::ripper {
namespace {

OffsetFindOutcome NotFound(OffsetNotFound::Kind kind, std::string reason = {}) {
  return {.failure = OffsetNotFound{.kind = kind, .reason = std::move(reason)}, .found = {}};
}

}  // namespace

OffsetFindOutcome FindDriveOffset(CPelorinCtrl& control, const DiscLayout& disc, std::int32_t maxOffset,
                                  const Warn& warn) {
  using Kind = OffsetNotFound::Kind;
  const auto id = AccurateRipDiscIdOf(disc);
  if (!id) return NotFound(Kind::NoAudio);
  const AccurateRipLookup lookup = LookUpAccurateRip(*id, HttpOptions{});
  switch (lookup.state) {
    case AccurateRipLookup::State::Found: break;
    case AccurateRipLookup::State::NotInDatabase: return NotFound(Kind::NotInDatabase);
    case AccurateRipLookup::State::NotVerified: return NotFound(Kind::NotAsked, lookup.reason);
  }
  if (control.OpenedDrive() == nullptr) return NotFound(Kind::NoDrive);
  auto search = SearchDriveOffset(*control.OpenedDrive(), disc, lookup.response, maxOffset);
  if (!search.Ok()) return NotFound(Kind::SearchFailed, search.Error());
  OffsetFindOutcome outcome;
  outcome.found.search = std::move(*search);
  if (outcome.found.search.agreed.empty()) return outcome;
  outcome.found.model = OpenDriveModel(control);
  outcome.found.remembered = RememberOffset(outcome.found.model, outcome.found.search.agreed.front().offset, warn);
  return outcome;
}

}  // namespace pelorin::ripper
