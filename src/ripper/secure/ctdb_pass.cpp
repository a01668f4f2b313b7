/*
 * Judges a rip's audio by the entries a look-up found, and mends it from an entry's parity.
 * AskCtdb comes first; its context serves both steps. Judging streams the audio once for the
 * syndromes, which place entries at a sample shift, then again per distinct shift for the CRC that
 * decides. Repair places the entries anew, tries the fixes on the stream in memory, writes them
 * into the files, reads those back to confirm and then records the outcome. Entries travel as
 * pointers into the context's look-up, so the context must outlive the placements and repairs made
 * from it.
 */
#include "ripper/secure/ctdb_pass.h"

#include <algorithm>
#include <map>

#include "cd/frame_sizes.h"
#include "ripper/ctdb/ctdb_verify.h"
#include "ripper/ctdb/disc_syndromes.h"
#include "ripper/secure/pcm_file.h"

namespace pelorin::ripper {

namespace {

using ctdb::CtdbEntry;
using ctdb::CtdbPlacement;
using ctdb::DiscSyndromes;
using ctdb::WordFix;

// The unit of WordFix positions is a 16-bit word, two bytes of the stream. A CD frame's 2352 bytes
// of audio make 1176 of them.
constexpr std::int64_t kWordsPerFrame = static_cast<std::int64_t>(kFrameBytes) / 2;

// The files that hold the disc's audio from the first audio track's start to the last one's end,
// in order: the database judges that audio as a whole, so a rip of some tracks cannot be judged.
std::optional<std::vector<const FileResult*>> WholeDisc(const ctdb::CtdbToc& toc, const std::vector<FileResult>& files) {
  // Pointers into `files`, not copies: the vector must not grow or move while the tiles are in
  // use, and RepairByCtdb finds its files again by these addresses.
  std::vector<const FileResult*> tiles;
  for (const FileResult& file : files) {
    if (file.planned.wholeTrack && file.planned.end > toc.audioStart && file.planned.start < toc.audioEnd) {
      tiles.push_back(&file);
    }
  }
  std::sort(tiles.begin(), tiles.end(),
            [](const FileResult* a, const FileResult* b) { return a->planned.start < b->planned.start; });
  // Walks the tiles as one unbroken run. With audio [0, 250) and files [0, 100) and [100, 250),
  // `at` goes 0, 100, 250 and the rip is whole. A gap, an overlap, a second copy of a track or a
  // file with fewer frames than planned breaks the chain and gives nothing.
  std::int32_t at = toc.audioStart;
  for (const FileResult* file : tiles) {
    if (file->planned.start != at || file->frames != file->planned.Frames()) return std::nullopt;
    at = file->planned.end;
  }
  if (at != toc.audioEnd) return std::nullopt;
  return tiles;
}

// Every file's audio in turn, handed over in pieces; false when one cannot be read whole.
bool StreamAudio(const std::vector<const FileResult*>& tiles, const FilePath& path,
                 const std::function<void(std::span<const std::uint8_t>)>& take) {
  for (const FileResult* file : tiles) {
    // Opened afresh on each call, so a later pass over the same tiles sees what a repair has since
    // written. On failure `take` may already have had some pieces, so whatever it gathered has to
    // be thrown away.
    const auto audio = OpenMendableAudio(path(*file));
    if (!audio || !audio->ReadWhole(take)) return false;
  }
  return true;
}

struct Placed {
  const CtdbEntry* entry = nullptr;
  CtdbPlacement placement;
};

// The entries found in the rip, the most confident first.
std::vector<Placed> PlaceEntries(const DiscSyndromes& syndromes, const ctdb::CtdbResponse& response) {
  std::vector<Placed> placed;
  for (const CtdbEntry& entry : response.entries) {
    if (const auto placement = ctdb::PlaceEntry(syndromes, entry)) placed.push_back({&entry, *placement});
  }
  // The order decides which match JudgeAudioByCtdb reports and which parity PlanCtdbRepair tries
  // first. Being stable, the sort leaves entries of equal confidence in the order of the response.
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Placed& a, const Placed& b) { return a.entry->confidence > b.entry->confidence; });
  return placed;
}

// The region's CRC at `shift`, the fixes (sorted by word) applied to the audio as it streams.
std::optional<std::uint32_t> CrcOf(const AudioStream& stream, std::int64_t words, std::int32_t shift,
                                   const std::vector<WordFix>& fixes = {}) {
  ctdb::RegionCrc crc(words, shift);
  std::int64_t at = 0;  // bytes of the stream so far
  // Moves forward only, across pieces as well as within one; that is why the fixes must be sorted.
  auto next = fixes.begin();
  std::vector<std::uint8_t> patched;
  const bool read = stream([&](std::span<const std::uint8_t> pcm) {
    const std::int64_t end = at + static_cast<std::int64_t>(pcm.size());
    // A piece that ends before the next fix goes on uncopied. The stream's bytes are read-only, so
    // a piece with fixes is changed in `patched` instead.
    if (next == fixes.end() || 2 * next->word >= end) {
      crc.Add(pcm);
    } else {
      patched.assign(pcm.begin(), pcm.end());
      for (; next != fixes.end() && 2 * next->word + 1 < end; ++next) {
        // The fix's place within this piece, which must therefore begin on a word boundary. Word
        // 1000 lies at stream byte 2000; in a piece that starts at byte 1024 that is byte 976. A
        // difference of 0x0102 then flips 0x02 in the low byte, which comes first, and 0x01 in the
        // high one.
        const auto byte = static_cast<std::size_t>(2 * next->word - at);
        patched[byte] ^= static_cast<std::uint8_t>(next->difference & 0xFF);
        patched[byte + 1] ^= static_cast<std::uint8_t>(next->difference >> 8);
      }
      crc.Add(patched);
    }
    at = end;
  });
  if (!read) return std::nullopt;
  return crc.Value();
}

// Counts just the entries whose table of contents is the disc's own, to the letter. Entries under
// another table add nothing here, though they are still placed and compared.
int TotalConfidence(const ctdb::CtdbToc& toc, const ctdb::CtdbResponse& response) {
  int total = 0;
  for (const CtdbEntry& entry : response.entries) total += entry.toc == toc.text ? entry.confidence : 0;
  return total;
}

// Sets the reason and leaves the other fields, the kind among them, at CtdbResult's defaults.
CtdbResult NotVerified(std::string reason) {
  CtdbResult result;
  result.reason = std::move(reason);
  return result;
}

// The disc frames whose every sample the region at `shift` covers, [first, end).
FrameSpan CoveredFrames(const ctdb::CtdbToc& toc, std::int64_t words, std::int32_t shift) {
  const ctdb::ByteRange region = ctdb::RegionBytes(words, 2 * shift);
  // Rounded up here and down for the end, so that a frame the region covers in part is left out. A
  // region from byte 100 to byte 7000 touches frames 0 to 2 but covers just frame 1 whole: [1, 2).
  const std::int64_t first = (region.offset + kFrameBytes - 1) / kFrameBytes;
  const std::int64_t end = (region.offset + region.length) / kFrameBytes;
  return {toc.audioStart + static_cast<std::int32_t>(first), toc.audioStart + static_cast<std::int32_t>(end)};
}

// `spans` without the frames of `covered`.
std::vector<FrameSpan> Without(const std::vector<FrameSpan>& spans, FrameSpan covered) {
  // A span may lose an end, vanish or fall in two: [10, 20) without [12, 15) leaves [10, 12) and
  // [15, 20). One that lies clear of `covered` comes through unchanged.
  std::vector<FrameSpan> left;
  for (const FrameSpan& span : spans) {
    if (span.first < covered.first) left.push_back({span.first, std::min(span.end, covered.first)});
    if (span.end > covered.end) left.push_back({std::max(span.first, covered.end), span.end});
  }
  return left;
}

// Each track's CRC against those of the entries placed in the rip that give them, each at its
// own shift: where the whole disc differs, the tracks that still match are told from the one
// that does not.
std::vector<CtdbTrack> TrackMatches(const ctdb::CtdbToc& toc, const std::vector<Placed>& placed,
                                    const std::map<std::int32_t, ctdb::RegionCrc>& crcs) {
  const std::size_t count = toc.audioTracks.size();
  std::vector<CtdbTrack> tracks;
  for (const Placed& p : placed) {
    // CRCs are compared by position, so an entry with another number of tracks cannot take part.
    // If that rules out all of them, the list stays empty.
    if (p.entry->trackCrcs.size() != count) continue;
    // `at` needs a CRC for the shift of each placed entry. JudgeAudioByCtdb has them all by the
    // time it calls this, since it gets here only after trying the whole list.
    const auto& rip = crcs.at(p.placement.shiftSamples).Tracks();
    if (tracks.empty()) {
      // The CRC shown for a track is the one at the shift of the first entry used, the most
      // confident. Confidence is then summed over entries at their own shifts: two that match
      // track 2 with 40 and 5 give it 45.
      for (std::size_t i = 0; i < count; ++i) tracks.push_back({toc.audioTracks[i].number, rip[i], 0});
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (rip[i] == p.entry->trackCrcs[i]) tracks[i].confidence += p.entry->confidence;
    }
  }
  return tracks;
}

}  // namespace

// Without a table of contents, or offline, nothing is asked: the look-up keeps its default state
// and gains a reason, which the judgement passes on. The User-Agent is set before the look-up
// because the same HTTP options serve it and the later parity fetch.
CtdbContext AskCtdb(const DiscLayout& disc, bool offline, const std::string& offlineWords, const std::string& version) {
  CtdbContext context;
  context.toc = ctdb::CtdbTocOf(disc);
  context.http.userAgent = "pelorin/" + version;
  if (!context.toc) {
    context.lookup.reason = "the disc has no audio track";
  } else if (offline) {
    context.lookup.reason = "offline (" + offlineWords + ")";
  } else {
    context.lookup = ctdb::LookUpCtdb(*context.toc, context.http);
  }
  return context;
}

// A state other than the two named reads as "not verified", with the look-up's reason.
std::string LookupWords(const ctdb::CtdbLookup& lookup) {
  using State = ctdb::CtdbLookup::State;
  return lookup.state == State::Found           ? "found"
         : lookup.state == State::NotInDatabase ? "not in the database"
                                                : "not verified: " + lookup.reason;
}

CtdbResult JudgeByCtdb(const CtdbContext& context, const std::vector<FileResult>& files, const FilePath& path) {
  // The empty stream would throw if called; it is not, because JudgeAudioByCtdb returns on a
  // missing table of contents before it reads.
  if (!context.toc) return JudgeAudioByCtdb(context, {});
  const auto tiles = WholeDisc(*context.toc, files);
  // Said only when there are entries to judge by. Otherwise JudgeAudioByCtdb gives the look-up's
  // own reason, and does so before it would call the stream below, which fails without tiles.
  if (!tiles && context.lookup.state == ctdb::CtdbLookup::State::Found) {
    return NotVerified("the database judges the whole disc, and this rip is not all of its audio");
  }
  return JudgeAudioByCtdb(context, [&](const std::function<void(std::span<const std::uint8_t>)>& take) {
    return tiles && StreamAudio(*tiles, path, take);
  });
}

CtdbResult JudgeAudioByCtdb(const CtdbContext& context, const AudioStream& stream) {
  using State = ctdb::CtdbLookup::State;
  if (!context.toc) return NotVerified("the disc has no audio the database can name");
  if (context.lookup.state == State::NotInDatabase) return NotVerified("not in the database");
  if (context.lookup.state != State::Found) return NotVerified(context.lookup.reason);

  ctdb::SyndromeAccumulator accumulator;
  std::int64_t bytes = 0;
  if (!stream([&](std::span<const std::uint8_t> pcm) {
        accumulator.Add(pcm);
        bytes += static_cast<std::int64_t>(pcm.size());
      })) {
    return NotVerified("the files could not be read back");
  }
  // Fixes are placed and tracks split by position from the audio's start, so audio of another
  // length is turned away before any entry is placed.
  if (bytes != std::int64_t{context.toc->audioEnd - context.toc->audioStart} * kFrameBytes) {
    return NotVerified("the files do not hold the disc's whole audio");
  }
  const DiscSyndromes syndromes = std::move(accumulator).Finish();
  if (syndromes.Rows() < 1) return NotVerified("the disc is too short for the database");

  CtdbResult result;
  result.total = TotalConfidence(*context.toc, context.lookup.response);
  const auto placed = PlaceEntries(syndromes, context.lookup.response);
  // The inner boundaries only, in words from the audio's start; the first track needs none. Tracks
  // that begin 0, 1000 and 2500 frames in give 1176000 and 2940000.
  std::vector<std::int64_t> trackStarts;
  for (std::size_t i = 1; i < context.toc->audioTracks.size(); ++i) {
    trackStarts.push_back(std::int64_t{context.toc->audioTracks[i].start - context.toc->audioStart} * kWordsPerFrame);
  }
  // Keyed by shift, so that entries placed at the same one share a single pass over the audio.
  std::map<std::int32_t, ctdb::RegionCrc> crcs;
  for (const Placed& p : placed) {
    const std::int32_t shift = p.placement.shiftSamples;
    if (!crcs.contains(shift)) {
      ctdb::RegionCrc crc(syndromes.Words(), shift, trackStarts);
      if (!stream([&](std::span<const std::uint8_t> pcm) { crc.Add(pcm); })) {
        return NotVerified("the files could not be read back");
      }
      crcs.emplace(shift, crc);
    }
    // The first match ends the search, and with the list in order of confidence it is the
    // strongest. The confidence reported is that one entry's, not a sum over all that agree.
    if (crcs.at(shift).Value() == p.entry->crc) {
      result.kind = CtdbResult::Kind::Accurate;
      result.confidence = p.entry->confidence;
      result.shift = shift;
      return result;
    }
  }
  const std::string within = " at any offset within " + std::to_string(ctdb::kMaxShiftSamples) + " samples";
  if (placed.empty() && context.lookup.response.entries.empty()) {
    return NotVerified("the database holds no entry for the disc");
  }
  // Entries for this table of contents that none of the rip's audio lines up with are audio
  // other than this: another pressing, or damage past what their parity finds. That weighs
  // against the rip as a checksum that differs does; it is never a "not verified".
  if (placed.empty()) {
    result.kind = CtdbResult::Kind::Differs;
    result.reason = "matches none of the " + std::to_string(context.lookup.response.entries.size()) + " entr" +
                    (context.lookup.response.entries.size() == 1 ? "y" : "ies") + " found in it" + within;
    return result;
  }
  // Entries line up with the audio but none gives its CRC. The shift reported is the most
  // confident entry's, while the tracks are compared at each entry's own.
  result.kind = CtdbResult::Kind::Differs;
  result.shift = placed.front().placement.shiftSamples;
  result.tracks = TrackMatches(*context.toc, placed, crcs);
  result.reason = "differs from the " + std::to_string(placed.size()) + " entr" + (placed.size() == 1 ? "y" : "ies") +
                  " found in it";
  return result;
}

// Reads the stream once for the syndromes and once more for each entry whose parity yields fixes.
// The early returns leave `reason` as the caller had it.
std::optional<CtdbRepair> PlanCtdbRepair(const CtdbContext& context, const AudioStream& stream, std::string& reason) {
  if (!context.toc || context.lookup.state != ctdb::CtdbLookup::State::Found) return std::nullopt;
  ctdb::SyndromeAccumulator accumulator;
  if (!stream([&](std::span<const std::uint8_t> pcm) { accumulator.Add(pcm); })) return std::nullopt;
  const DiscSyndromes syndromes = std::move(accumulator).Finish();
  if (syndromes.Rows() < 1) return std::nullopt;

  for (const Placed& p : PlaceEntries(syndromes, context.lookup.response)) {
    // Passed over without a word in `reason`, since nothing was tried. The failures below
    // overwrite it and go on to the next entry.
    if (p.entry->parityPath.empty()) continue;
    const auto parity = ctdb::FetchCtdbParity(*p.entry, context.http);
    if (!parity.Ok()) {
      reason = "parity of entry " + std::to_string(p.entry->id) + ": " + parity.Error();
      continue;
    }
    auto fixes = ctdb::PlanRepair(syndromes, *parity, p.placement);
    if (!fixes.Ok()) {
      reason = "entry " + std::to_string(p.entry->id) + " cannot mend the rip: " + fixes.Error();
      continue;
    }
    // The checksum decides before any file is touched: a repair the entry does not confirm is
    // not one.
    const auto mended = CrcOf(stream, syndromes.Words(), p.placement.shiftSamples, *fixes);
    if (!mended || *mended != p.entry->crc) {
      reason = "entry " + std::to_string(p.entry->id) + "'s repair does not give its checksum";
      continue;
    }
    CtdbRepair repair{.entry = p.entry, .placement = p.placement, .words = syndromes.Words(), .fixes = std::move(*fixes),
                      .frames = {}, .covered = CoveredFrames(*context.toc, syndromes.Words(), p.placement.shiftSamples)};
    // Joins the sorted fixes into runs of frames. With 1176 words to a frame and audio from frame
    // 0, words 10, 1200, 1300 and 5000 fall in frames 0, 1, 1 and 4: the second extends the run,
    // the third is already inside it, and the result is [0, 2) and [4, 5).
    for (const WordFix& fix : repair.fixes) {
      const std::int32_t frame = context.toc->audioStart + static_cast<std::int32_t>(fix.word / kWordsPerFrame);
      if (!repair.frames.empty() && repair.frames.back().end > frame) continue;
      if (!repair.frames.empty() && repair.frames.back().end == frame) {
        repair.frames.back().end = frame + 1;
      } else {
        repair.frames.push_back({frame, frame + 1});
      }
    }
    return repair;
  }
  return std::nullopt;
}

// Differences are XORed into the audio, so applying the same repair twice would take it out again.
bool ApplyCtdbRepair(const CtdbRepair& repair, const std::vector<MendedFile>& files) {
  // Each file takes its frames' changes through the re-reads' mending: read, changed, replaced.
  for (const MendedFile& file : files) {
    std::map<std::int64_t, std::vector<WordFix>> byFrame;  // the file's frames, by index in its audio
    const auto first = std::lower_bound(repair.fixes.begin(), repair.fixes.end(), file.streamWord,
                                        [](const WordFix& fix, std::int64_t word) { return fix.word < word; });
    for (auto fix = first; fix != repair.fixes.end() && fix->word < file.streamWord + file.words; ++fix) {
      // From the audio's words to the file's own. For a file with streamWord 2352 and fileWord
      // 1176, word 2400 becomes 1224, which is word 48 of the file's frame 1.
      const std::int64_t word = fix->word - file.streamWord + file.fileWord;
      byFrame[word / kWordsPerFrame].push_back({word % kWordsPerFrame, fix->difference});
    }
    // A file without changes is not even opened.
    if (byFrame.empty()) continue;
    const auto audio = OpenMendableAudio(file.path);
    if (!audio) return false;
    for (const auto& [frame, changes] : byFrame) {
      std::vector<std::uint8_t> bytes = audio->Read(static_cast<std::int32_t>(frame), 1);
      // A short read would leave changes pointing past the buffer, so it ends the repair.
      if (bytes.size() != kFrameBytes) return false;
      for (const WordFix& change : changes) {
        const auto at = static_cast<std::size_t>(2 * change.word);
        bytes[at] ^= static_cast<std::uint8_t>(change.difference & 0xFF);
        bytes[at + 1] ^= static_cast<std::uint8_t>(change.difference >> 8);
      }
      if (!audio->Replace(static_cast<std::int32_t>(frame), bytes)) return false;
    }
    if (!audio->Finish()) return false;
  }
  return true;
}

// No fixes are passed, unlike in the plan: the stream has to read the written files, or the CRC
// would be of the old audio. A failed read counts as unconfirmed.
bool ConfirmCtdbRepair(const CtdbRepair& repair, const AudioStream& stream) {
  const auto crc = CrcOf(stream, repair.words, repair.placement.shiftSamples);
  return crc && *crc == repair.entry->crc;
}

// Drops the reason and the track matches because they describe the audio before mending; `total`
// stays as judged. The sample count is the number of fixes, one for each 16-bit word changed.
void RecordCtdbRepair(const CtdbRepair& repair, CtdbResult& result) {
  result.kind = CtdbResult::Kind::Accurate;
  result.reason.clear();
  result.confidence = repair.entry->confidence;
  result.shift = repair.placement.shiftSamples;
  result.repaired = repair.frames;
  result.repairedSamples = static_cast<std::int64_t>(repair.fixes.size());
  result.tracks.clear();
}

bool RepairByCtdb(const CtdbContext& context, std::vector<FileResult>& files, const FilePath& path,
                  CtdbResult& result) {
  if (!context.toc) return false;
  const auto tiles = WholeDisc(*context.toc, files);
  if (!tiles) return false;
  const AudioStream stream = [&](const std::function<void(std::span<const std::uint8_t>)>& take) {
    return StreamAudio(*tiles, path, take);
  };
  const auto repair = PlanCtdbRepair(context, stream, result.reason);
  if (!repair) return false;
  std::vector<MendedFile> mended;
  std::int64_t word = 0;
  for (const FileResult* tile : *tiles) {
    const std::int64_t words = static_cast<std::int64_t>(tile->planned.Frames()) * kWordsPerFrame;
    // Each tile fills its file from the first word, hence fileWord 0, and starts in the stream
    // where the one before ended: after a tile of 100 frames the next begins at word 117600.
    mended.push_back({.path = path(*tile), .streamWord = word, .fileWord = 0, .words = words});
    word += words;
  }
  if (!ApplyCtdbRepair(*repair, mended)) return false;
  if (!ConfirmCtdbRepair(*repair, stream)) {
    result.reason = "the files did not keep entry " + std::to_string(repair->entry->id) + "'s repair";
    return false;
  }
  RecordCtdbRepair(*repair, result);
  for (FileResult& file : files) {
    if (std::find(tiles->begin(), tiles->end(), &file) == tiles->end()) continue;
    // Frames outside the checksum's region, as a shift can leave at the disc's edges, stay
    // unresolved. A file is settled only once none remain and it had been tested.
    file.secure.unresolved = Without(file.secure.unresolved, repair->covered);
    if (file.secure.unresolved.empty() && file.secure.tested) file.secure.settled = true;
  }
  return true;
}

}  // namespace pelorin::ripper
