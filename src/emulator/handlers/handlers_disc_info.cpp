// What the disc says about itself: READ TOC, READ DISC INFORMATION, READ TRACK INFORMATION.
#include <algorithm>
#include <vector>

#include "emulator/disc/cd_text_packs.h"
#include "emulator/handlers/handlers.h"

namespace pelorin::emulator {
namespace {

constexpr std::uint8_t kLeadOutTrack = 0xAA;
constexpr std::uint8_t kAdrPosition = 0x10;  // ADR 1: Q sub-channel encodes the position

void PutTocDescriptor(std::uint8_t* at, std::uint8_t control, std::uint8_t number, std::int32_t lba, bool msf) {
  at[0] = 0;
  at[1] = static_cast<std::uint8_t>(kAdrPosition | control);
  at[2] = number;
  at[3] = 0;
  PutAddress(at + 4, lba, msf);
}

Outcome TableOfContents(const DiscImage& disc, const Command& command, bool msf) {
  const auto& tracks = disc.Tracks();
  const std::uint8_t startingTrack = command.Byte(6);
  if (startingTrack > tracks.back().number && startingTrack != kLeadOutTrack) {
    return Outcome::Fail(sense::kInvalidFieldInCdb);
  }
  std::uint8_t reply[4 + 8 * 100] = {};
  std::size_t at = 4;
  for (const Track& track : tracks) {
    if (startingTrack == kLeadOutTrack || track.number < startingTrack) continue;
    PutTocDescriptor(reply + at, track.Control(), static_cast<std::uint8_t>(track.number), track.start, msf);
    at += 8;
  }
  PutTocDescriptor(reply + at, tracks.back().Control(), kLeadOutTrack, disc.LeadOut(), msf);
  at += 8;
  PutBe16(reply, static_cast<std::uint32_t>(at - 2));  // TOC data length
  reply[2] = static_cast<std::uint8_t>(tracks.front().number);
  reply[3] = static_cast<std::uint8_t>(tracks.back().number);
  return Reply(command, reply, at, command.Be16(7));
}

Outcome SessionInformation(const DiscImage& disc, const Command& command, bool msf) {
  const auto& tracks = disc.Tracks();
  const Track& firstOfLast =
      *std::find_if(tracks.begin(), tracks.end(), [&](const Track& t) { return t.session == disc.Sessions(); });
  std::uint8_t reply[12] = {};
  PutBe16(reply, sizeof reply - 2);
  reply[2] = 1;                                            // first complete session
  reply[3] = static_cast<std::uint8_t>(disc.Sessions());  // last complete session
  PutTocDescriptor(reply + 4, firstOfLast.Control(), static_cast<std::uint8_t>(firstOfLast.number), firstOfLast.start,
                   msf);
  return Reply(command, reply, sizeof reply, command.Be16(7));
}

// Only a recordable disc has an ATIP; the values are those of a common 80-minute blank.
Outcome Atip(const DiscImage& disc, const Command& command) {
  if (!disc.Recordable()) return Outcome::Fail(sense::kInvalidFieldInCdb);
  std::uint8_t reply[28] = {};
  PutBe16(reply, sizeof reply - 2);
  reply[4] = 0x50;  // indicative target writing power
  reply[6] = 0x80;  // always one; CD-R, no sub-type
  reply[8] = 97;    // start time of lead-in, 97:26:66
  reply[9] = 26;
  reply[10] = 66;
  reply[12] = 79;   // last possible start of lead-out, 79:59:74
  reply[13] = 59;
  reply[14] = 74;
  return Reply(command, reply, sizeof reply, command.Be16(7));
}

// The CD-Text of the lead-in. A disc without any answers with the header alone, as drives do.
Outcome CdText(const DiscImage& disc, const Command& command) {
  const std::vector<std::uint8_t> packs = CdTextPacks(disc.Metadata().text, disc.Tracks());
  std::vector<std::uint8_t> reply(4 + packs.size());
  PutBe16(reply.data(), static_cast<std::uint32_t>(reply.size() - 2));  // data length; two reserved bytes follow
  std::copy(packs.begin(), packs.end(), reply.begin() + 4);
  return Reply(command, reply.data(), reply.size(), command.Be16(7));
}

}  // namespace

Outcome ReadToc(DriveState& state, const Command& command) {
  const bool msf = command.Bit(1, 1);
  switch (command.Byte(2) & 0x0F) {
    case 0:
      return TableOfContents(*state.disc, command, msf);
    case 1:
      return SessionInformation(*state.disc, command, msf);
    case 4:
      return Atip(*state.disc, command);
    case 5:
      return CdText(*state.disc, command);
    default:
      return Outcome::Fail(sense::kInvalidFieldInCdb);
  }
}

Outcome ReadDiscInformation(DriveState& state, const Command& command) {
  if ((command.Byte(1) & 0x07) != 0) return Outcome::Fail(sense::kInvalidFieldInCdb);  // only standard disc information
  const DiscImage& disc = *state.disc;
  const auto& tracks = disc.Tracks();
  const Track& firstOfLast =
      *std::find_if(tracks.begin(), tracks.end(), [&](const Track& t) { return t.session == disc.Sessions(); });
  std::uint8_t reply[34] = {};
  PutBe16(reply, sizeof reply - 2);                             // disc information length
  reply[2] = 0x0E;                                              // last session complete, disc complete
  reply[3] = static_cast<std::uint8_t>(tracks.front().number);  // first track on the disc
  reply[4] = static_cast<std::uint8_t>(disc.Sessions());        // number of sessions
  reply[5] = static_cast<std::uint8_t>(firstOfLast.number);     // first track in the last session
  reply[6] = static_cast<std::uint8_t>(tracks.back().number);   // last track in the last session
  reply[8] = 0x00;                                              // disc type: CD-DA or CD-ROM
  PutBe32(reply + 16, 0xFFFFFFFFu);                             // no next session can be started
  PutBe32(reply + 20, 0xFFFFFFFFu);
  return Reply(command, reply, sizeof reply, command.Be16(7));
}

Outcome ReadTrackInformation(DriveState& state, const Command& command) {
  const DiscImage& disc = *state.disc;
  const auto& tracks = disc.Tracks();
  const std::uint32_t number = command.Be32(2);
  const Track* track = nullptr;
  switch (command.Byte(1) & 0x03) {
    case 0: {  // the track holding a logical block address
      const auto lba = static_cast<std::int32_t>(number);
      track = disc.TrackAt(lba);
      if (track == nullptr) return Outcome::Fail(sense::kLbaOutOfRange);
      break;
    }
    case 1: {  // a track number
      const auto found = std::find_if(tracks.begin(), tracks.end(),
                                      [&](const Track& t) { return static_cast<std::uint32_t>(t.number) == number; });
      track = found == tracks.end() ? nullptr : &*found;
      break;
    }
    case 2: {  // the first track of a session
      const auto found = std::find_if(tracks.begin(), tracks.end(),
                                      [&](const Track& t) { return static_cast<std::uint32_t>(t.session) == number; });
      track = found == tracks.end() ? nullptr : &*found;
      break;
    }
    default:
      break;
  }
  if (track == nullptr) return Outcome::Fail(sense::kInvalidFieldInCdb);
  std::uint8_t reply[36] = {};
  PutBe16(reply, sizeof reply - 2);                        // data length
  reply[2] = static_cast<std::uint8_t>(track->number);     // track number, low byte
  reply[3] = static_cast<std::uint8_t>(track->session);    // session number, low byte
  reply[5] = track->Control();                             // track mode
  reply[6] = track->IsAudio() ? 0x0F : 0x01;               // data mode: none for audio, mode 1
  PutBe32(reply + 8, static_cast<std::uint32_t>(track->start));
  PutBe32(reply + 24, static_cast<std::uint32_t>(track->end - track->start));  // track size
  PutBe32(reply + 28, static_cast<std::uint32_t>(track->end - 1));             // last recorded address
  return Reply(command, reply, sizeof reply, command.Be16(7));
}

}  // namespace pelorin::emulator
