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

constexpr std::int64_t kWordsPerFrame = static_cast<std::int64_t>(kFrameBytes) / 2;

// The files that hold the disc's audio from the first audio track's start to the last one's end,
// in order: the database judges that audio as a whole, so a rip of some tracks cannot be judged.
std::optional<std::vector<const FileResult*>> WholeDisc(const ctdb::CtdbToc& toc, const std::vector<FileResult>& files) {
  std::vector<const FileResult*> tiles;
  for (const FileResult& file : files) {
    if (file.planned.wholeTrack && file.planned.end > toc.audioStart && file.planned.start < toc.audioEnd) {
      tiles.push_back(&file);
    }
  }
  std::sort(tiles.begin(), tiles.end(),
            [](const FileResult* a, const FileResult* b) { return a->planned.start < b->planned.start; });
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
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Placed& a, const Placed& b) { return a.entry->confidence > b.entry->confidence; });
  return placed;
}

// The region's CRC at `shift`, the fixes (sorted by word) applied to the audio as it streams.
std::optional<std::uint32_t> CrcOf(const std::vector<const FileResult*>& tiles, const FilePath& path,
                                   std::int64_t words, std::int32_t shift, const std::vector<WordFix>& fixes = {}) {
  ctdb::RegionCrc crc(words, shift);
  std::int64_t at = 0;  // bytes of the stream so far
  auto next = fixes.begin();
  std::vector<std::uint8_t> patched;
  const bool read = StreamAudio(tiles, path, [&](std::span<const std::uint8_t> pcm) {
    const std::int64_t end = at + static_cast<std::int64_t>(pcm.size());
    if (next == fixes.end() || 2 * next->word >= end) {
      crc.Add(pcm);
    } else {
      patched.assign(pcm.begin(), pcm.end());
      for (; next != fixes.end() && 2 * next->word + 1 < end; ++next) {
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

int TotalConfidence(const ctdb::CtdbToc& toc, const ctdb::CtdbResponse& response) {
  int total = 0;
  for (const CtdbEntry& entry : response.entries) total += entry.toc == toc.text ? entry.confidence : 0;
  return total;
}

CtdbResult NotVerified(std::string reason) {
  CtdbResult result;
  result.reason = std::move(reason);
  return result;
}

// The disc frames whose every sample the region at `shift` covers, [first, end).
FrameSpan CoveredFrames(const ctdb::CtdbToc& toc, std::int64_t words, std::int32_t shift) {
  const ctdb::ByteRange region = ctdb::RegionBytes(words, 2 * shift);
  const std::int64_t first = (region.offset + kFrameBytes - 1) / kFrameBytes;
  const std::int64_t end = (region.offset + region.length) / kFrameBytes;
  return {toc.audioStart + static_cast<std::int32_t>(first), toc.audioStart + static_cast<std::int32_t>(end)};
}

// `spans` without the frames of `covered`.
std::vector<FrameSpan> Without(const std::vector<FrameSpan>& spans, FrameSpan covered) {
  std::vector<FrameSpan> left;
  for (const FrameSpan& span : spans) {
    if (span.first < covered.first) left.push_back({span.first, std::min(span.end, covered.first)});
    if (span.end > covered.end) left.push_back({std::max(span.first, covered.end), span.end});
  }
  return left;
}

}  // namespace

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

std::string LookupWords(const ctdb::CtdbLookup& lookup) {
  using State = ctdb::CtdbLookup::State;
  return lookup.state == State::Found           ? "found"
         : lookup.state == State::NotInDatabase ? "not in the database"
                                                : "not verified: " + lookup.reason;
}

CtdbResult JudgeByCtdb(const CtdbContext& context, const std::vector<FileResult>& files, const FilePath& path) {
  if (!context.toc) return JudgeAudioByCtdb(context, {});
  const auto tiles = WholeDisc(*context.toc, files);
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
  if (bytes != std::int64_t{context.toc->audioEnd - context.toc->audioStart} * kFrameBytes) {
    return NotVerified("the files do not hold the disc's whole audio");
  }
  const DiscSyndromes syndromes = std::move(accumulator).Finish();
  if (syndromes.Rows() < 1) return NotVerified("the disc is too short for the database");

  CtdbResult result;
  result.total = TotalConfidence(*context.toc, context.lookup.response);
  const auto placed = PlaceEntries(syndromes, context.lookup.response);
  std::map<std::int32_t, std::uint32_t> crcs;
  for (const Placed& p : placed) {
    const std::int32_t shift = p.placement.shiftSamples;
    if (!crcs.contains(shift)) {
      ctdb::RegionCrc crc(syndromes.Words(), shift);
      if (!stream([&](std::span<const std::uint8_t> pcm) { crc.Add(pcm); })) {
        return NotVerified("the files could not be read back");
      }
      crcs[shift] = crc.Value();
    }
    if (crcs[shift] == p.entry->crc) {
      result.kind = CtdbResult::Kind::Accurate;
      result.confidence = p.entry->confidence;
      result.shift = shift;
      return result;
    }
  }
  if (placed.empty()) {
    return NotVerified("no entry of the database is this audio at any offset within " +
                       std::to_string(ctdb::kMaxShiftSamples) + " samples");
  }
  result.kind = CtdbResult::Kind::Differs;
  result.shift = placed.front().placement.shiftSamples;
  result.reason = "differs from the " + std::to_string(placed.size()) + " entr" + (placed.size() == 1 ? "y" : "ies") +
                  " found in it";
  return result;
}

bool RepairByCtdb(const CtdbContext& context, std::vector<FileResult>& files, const FilePath& path,
                  CtdbResult& result) {
  if (!context.toc || context.lookup.state != ctdb::CtdbLookup::State::Found) return false;
  const auto tiles = WholeDisc(*context.toc, files);
  if (!tiles) return false;
  ctdb::SyndromeAccumulator accumulator;
  if (!StreamAudio(*tiles, path, [&](std::span<const std::uint8_t> pcm) { accumulator.Add(pcm); })) return false;
  const DiscSyndromes syndromes = std::move(accumulator).Finish();
  if (syndromes.Rows() < 1) return false;

  for (const Placed& p : PlaceEntries(syndromes, context.lookup.response)) {
    if (p.entry->parityPath.empty()) continue;
    const auto parity = ctdb::FetchCtdbParity(*p.entry, context.http);
    if (!parity.Ok()) {
      result.reason = "parity of entry " + std::to_string(p.entry->id) + ": " + parity.Error();
      continue;
    }
    const auto fixes = ctdb::PlanRepair(syndromes, *parity, p.placement);
    if (!fixes.Ok()) {
      result.reason = "entry " + std::to_string(p.entry->id) + " cannot mend the rip: " + fixes.Error();
      continue;
    }
    // The checksum decides before any file is touched: a repair the entry does not confirm is
    // not one.
    const std::int32_t shift = p.placement.shiftSamples;
    const auto mended = CrcOf(*tiles, path, syndromes.Words(), shift, *fixes);
    if (!mended || *mended != p.entry->crc) {
      result.reason = "entry " + std::to_string(p.entry->id) + "'s repair does not give its checksum";
      continue;
    }

    // Each file takes its frames' changes, read, changed and replaced whole.
    std::vector<FrameSpan> repaired;
    std::int64_t fileWord = 0;
    auto next = fixes->begin();
    for (const FileResult* tile : *tiles) {
      const std::int64_t fileWords = static_cast<std::int64_t>(tile->planned.Frames()) * kWordsPerFrame;
      std::map<std::int32_t, std::vector<WordFix>> byFrame;
      for (; next != fixes->end() && next->word < fileWord + fileWords; ++next) {
        byFrame[static_cast<std::int32_t>((next->word - fileWord) / kWordsPerFrame)].push_back(*next);
      }
      if (!byFrame.empty()) {
        const auto audio = OpenMendableAudio(path(*tile));
        if (!audio) return false;
        for (const auto& [frame, changes] : byFrame) {
          std::vector<std::uint8_t> bytes = audio->Read(frame, 1);
          if (bytes.size() != kFrameBytes) return false;
          for (const WordFix& fix : changes) {
            const auto at = static_cast<std::size_t>(2 * ((fix.word - fileWord) % kWordsPerFrame));
            bytes[at] ^= static_cast<std::uint8_t>(fix.difference & 0xFF);
            bytes[at + 1] ^= static_cast<std::uint8_t>(fix.difference >> 8);
          }
          if (!audio->Replace(frame, bytes)) return false;
          const std::int32_t discFrame = tile->planned.start + frame;
          if (!repaired.empty() && repaired.back().end == discFrame) {
            repaired.back().end = discFrame + 1;
          } else {
            repaired.push_back({discFrame, discFrame + 1});
          }
        }
        if (!audio->Finish()) return false;
      }
      fileWord += fileWords;
    }

    const auto confirmed = CrcOf(*tiles, path, syndromes.Words(), shift);
    if (!confirmed || *confirmed != p.entry->crc) {
      result.reason = "the files did not keep entry " + std::to_string(p.entry->id) + "'s repair";
      return false;
    }
    result.kind = CtdbResult::Kind::Accurate;
    result.reason.clear();
    result.confidence = p.entry->confidence;
    result.shift = shift;
    result.repaired = std::move(repaired);
    result.repairedSamples = static_cast<std::int64_t>(fixes->size());
    const FrameSpan covered = CoveredFrames(*context.toc, syndromes.Words(), shift);
    for (FileResult& file : files) {
      if (std::find(tiles->begin(), tiles->end(), &file) == tiles->end()) continue;
      file.secure.unresolved = Without(file.secure.unresolved, covered);
      if (file.secure.unresolved.empty() && file.secure.tested) file.secure.settled = true;
    }
    return true;
  }
  return false;
}

}  // namespace pelorin::ripper
