#include "ripper/rip_verify.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "cd/frame_sizes.h"
#include "engine/wav_header.h"
#include "platform/file_storage.h"
#include "ripper/accuraterip/accurate_rip_checksums.h"
#include "ripper/accuraterip/accurate_rip_disc_id.h"
#include "ripper/accuraterip/accurate_rip_lookup.h"
#include "ripper/musicbrainz/musicbrainz_disc_id.h"
#include "ripper/output/crc32.h"
#include "ripper/output/temporary_names.h"
#include "ripper/secure/ctdb_pass.h"
#include "ripper/verify/log_toc.h"
#include "ripper/verify/rip_cue.h"
#include "ripper/verify/rip_file_audio.h"

namespace pelorin::ripper {
namespace {

namespace fs = std::filesystem;
using Answer = Result<RipVerification>;

// A sheet or a log is text of a few kilobytes; more is no rip's.
constexpr std::uintmax_t kMaxTextBytes = 1024 * 1024;

// `followLink` only for a path the user named: what the folder holds is never read through a link.
std::optional<std::string> ReadSmallText(const fs::path& path, bool followLink) {
  std::error_code error;
  const auto status = followLink ? fs::status(path, error) : fs::symlink_status(path, error);
  if (error || !fs::is_regular_file(status) || fs::file_size(path, error) > kMaxTextBytes || error) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return text;
}

// A name a sheet may give: one plain name inside the folder, which nothing in it can leave.
bool InsideTheFolder(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("/\\") != std::string::npos) return false;
  return name.find('\0') == std::string::npos;
}

bool IsAudioName(const fs::path& name) {
  const std::string text = name.filename().string();
  const std::string extension = name.extension().string();
  return !text.empty() && text.front() != '.' && (extension == ".wav" || extension == ".flac");
}

// Where the rip's audio is described: its cue sheet, or the folder's files in name order under
// the log's audio tracks.
struct Source {
  fs::path folder;
  fs::path cue;
  CueSheetFiles sheet;
  std::optional<DiscLayout> toc;
  fs::path log;
};

Result<Source> FindSource(const fs::path& target) {
  using Found = Result<Source>;
  std::error_code error;
  const fs::path absolute = fs::absolute(target, error);
  Source source;
  if (fs::is_directory(absolute, error)) {
    source.folder = absolute;
    std::vector<fs::path> cues;
    for (const auto& entry : fs::directory_iterator(absolute, error)) {
      if (entry.path().extension() == ".cue" && entry.is_regular_file() && !entry.is_symlink()) {
        cues.push_back(entry.path());
      }
    }
    std::sort(cues.begin(), cues.end());
    if (fs::exists(absolute / "rip.cue")) {
      source.cue = absolute / "rip.cue";
    } else if (cues.size() == 1) {
      source.cue = cues.front();
    } else if (cues.size() > 1) {
      return Found::Fail(target.string() + ": holds " + std::to_string(cues.size()) +
                         " cue sheets and no rip.cue: name the one to verify");
    }
  } else if (fs::exists(absolute, error)) {
    source.cue = absolute;
    source.folder = absolute.parent_path();
  } else {
    return Found::Fail(target.string() + ": not found");
  }
  // The log of the rip beside its files knows the whole disc: data tracks, tracks not ripped.
  if (const auto log = ReadSmallText(source.folder / "rip.log", false)) {
    source.toc = TocOfRipLog(*log);
    if (source.toc) source.log = source.folder / "rip.log";
  }
  if (!source.cue.empty()) {
    const auto text = ReadSmallText(source.cue, source.cue == fs::absolute(target, error));
    if (!text) return Found::Fail(source.cue.string() + ": cannot be read as a cue sheet");
    auto sheet = ParseCueSheet(*text);
    if (!sheet.Ok()) return Found::Fail(source.cue.string() + ": " + sheet.Error());
    source.sheet = std::move(*sheet);
    for (const std::string& name : source.sheet.files) {
      if (!InsideTheFolder(name)) {
        return Found::Fail(source.cue.string() + ": FILE \"" + name +
                           "\" lies outside the rip's folder; a verify reads only the files of the folder itself");
      }
    }
    return source;
  }
  if (!source.toc) {
    return Found::Fail(target.string() + ": holds no cue sheet, nor a rip log whose table of contents places its files");
  }
  // Without a sheet, the files named in order are the log's audio tracks in order.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(source.folder, error)) {
    if (IsAudioName(entry.path()) && entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::vector<int> audio;
  for (const TrackEntry& track : source.toc->tracks) {
    if (track.audio) audio.push_back(track.number);
  }
  if (names.size() != audio.size()) {
    return Found::Fail(target.string() + ": holds no cue sheet, and " + std::to_string(names.size()) +
                       " WAV or FLAC files for the log's " + std::to_string(audio.size()) + " audio tracks");
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    source.sheet.files.push_back(names[i]);
    source.sheet.tracks.push_back({.number = audio[i], .file = i, .index1 = 0, .pregap = 0, .audio = true});
  }
  return source;
}

struct FileEntry {
  std::string name;
  std::shared_ptr<RipFileAudio> audio;  // null when it cannot be read
  std::string problem;
  std::uint64_t first = 0;              // its first byte in the stream of every file in order
  std::uint64_t end = 0;
};

// A track of the sheet and where its audio lies in the stream of the files.
struct TrackSpan {
  const CueTrack* cue = nullptr;
  std::uint64_t first = 0;
  std::uint64_t end = 0;
};

// The table of contents from the sheet alone: the files hold the disc from its first track's
// pregap on, as a rip writes them; frames before it that no file holds are its PREGAP.
DiscLayout LayoutOfSheet(const std::vector<TrackSpan>& spans) {
  DiscLayout disc;
  const std::int32_t before = spans.front().cue->pregap;
  for (const TrackSpan& span : spans) {
    disc.tracks.push_back({.number = span.cue->number,
                           .start = before + static_cast<std::int32_t>(span.first / kFrameBytes),
                           .length = static_cast<std::int32_t>((span.end - span.first) / kFrameBytes),
                           .audio = span.cue->audio});
  }
  disc.leadOut = before + static_cast<std::int32_t>(spans.back().end / kFrameBytes);
  return disc;
}

// Bytes [first, end) of the stream, read from the files that hold them; fails with the first
// file that cannot give its part.
Result<Done> ReadStream(const std::vector<FileEntry>& files, std::uint64_t first, std::uint64_t end,
                        const std::function<void(std::span<const std::uint8_t>)>& take) {
  for (const FileEntry& file : files) {
    // A file that could not be opened holds nothing, but whatever lay in it is missing. One at
    // the span's first byte is the track's own, which the caller judges, or one before it.
    if (!file.audio && file.first > first && file.first < end) return Result<Done>::Fail(file.problem);
    if (file.end <= first || file.first >= end || file.first == file.end) continue;
    const auto read = file.audio->Read(std::max(first, file.first) - file.first, std::min(end, file.end) - file.first, take);
    if (!read.Ok()) return Result<Done>::Fail(file.name + " " + read.Error());
  }
  return Done{};
}

RipVerdict Judge(const std::vector<VerifiedTrack>& tracks, const CtdbResult& ctdb) {
  std::size_t problems = 0;
  std::size_t notAccurate = 0;
  for (const VerifiedTrack& track : tracks) {
    problems += track.problem.empty() ? 0 : 1;
    notAccurate += track.accurateRip.kind == AccurateRipVerdict::Kind::NotAccurate ? 1 : 0;
  }
  if (problems > 0) {
    return {RipVerdict::Kind::Incomplete, std::to_string(problems) + " of " + std::to_string(tracks.size()) +
                                              " tracks are not whole in the files (missing, damaged, or not the "
                                              "track's length)"};
  }
  // The second database vouches for the whole disc's audio, whatever pressing the first one knows.
  std::size_t accurate = 0;
  for (const VerifiedTrack& track : tracks) accurate += track.accurateRip.kind == AccurateRipVerdict::Kind::Accurate ? 1 : 0;
  std::string why = ctdb.kind == CtdbResult::Kind::Accurate ? std::string() : NotConfirmedText(notAccurate, tracks.size());
  if (why.empty()) why = CtdbUnprovenText(ctdb, accurate == tracks.size());
  return {why.empty() ? RipVerdict::Kind::Proven : RipVerdict::Kind::Unproven, std::move(why)};
}

// Bytes [first, end) of the stream that the CUETools database judges as a whole: from the first
// audio track's INDEX 01 to the last one's end, as the files hold it.
std::optional<std::pair<std::uint64_t, std::uint64_t>> DiscAudioBytes(const std::vector<TrackSpan>& spans) {
  std::optional<std::pair<std::uint64_t, std::uint64_t>> bytes;
  for (const TrackSpan& span : spans) {
    if (!span.cue->audio) continue;
    if (!bytes) bytes.emplace(span.first, span.end);
    bytes->second = span.end;
  }
  return bytes;
}

AudioStream DiscAudio(const std::vector<TrackSpan>& spans, const std::vector<FileEntry>& files) {
  return [bytes = DiscAudioBytes(spans), &files](const std::function<void(std::span<const std::uint8_t>)>& take) {
    return bytes && ReadStream(files, bytes->first, bytes->second, take).Ok();
  };
}

void JudgeByTheSecondDatabase(const CtdbContext& context, const std::vector<TrackSpan>& spans,
                              const std::vector<FileEntry>& files, RipVerification& verification) {
  verification.ctdb = JudgeAudioByCtdb(context, DiscAudio(spans, files));
  verification.ctdb.id = context.toc ? context.toc->id : std::string();
  verification.ctdb.lookup = LookupWords(context.lookup);
}

// What both databases said of the disc, asked once: the files are judged by it as they are, and
// again once mended.
struct Answers {
  AccurateRipLookup accurateRip;
  std::optional<CtdbContext> ctdb;  // nothing when the disc is not known well enough to ask
};

// Every audio track's checksums from the files as they stand, and both databases' words on them.
void JudgeFiles(const std::vector<FileEntry>& files, const std::vector<TrackSpan>& spans, const CueSheetFiles& sheet,
                const Answers& answers, RipVerification& verification) {
  const DiscLayout& disc = verification.disc;
  const AccurateRipLookup& lookup = answers.accurateRip;
  const std::uint64_t at = files.empty() ? 0 : files.back().end;
  verification.tracks.clear();
  const int firstAudio = disc.FirstAudioTrack();
  const int lastAudio = disc.LastAudioTrack();
  for (const TrackSpan& span : spans) {
    if (!span.cue->audio) continue;
    const TrackEntry& entry = *disc.Find(span.cue->number);
    VerifiedTrack track{.number = entry.number,
                        .file = sheet.files[span.cue->file],
                        .frames = static_cast<std::uint32_t>(entry.length),
                        .bytesRead = 0,
                        .crc32 = 0,
                        .accurateRipV1 = {},
                        .accurateRipV2 = {},
                        .accurateRip = {},
                        .otherPressings = {},
                        .problem = {}};
    const std::uint64_t wanted = std::uint64_t{track.frames} * kFrameBytes;
    AccurateRip sums(track.frames * kSamplesPerFrame, entry.number == firstAudio, entry.number == lastAudio);
    Crc32 crc;
    const auto read = ReadStream(files, span.first, span.end, [&](std::span<const std::uint8_t> piece) {
      track.bytesRead += piece.size();
      if (track.bytesRead <= wanted) sums.Add(piece);
      crc.Add(piece);
    });
    track.crc32 = crc.Value();
    if (!files[span.cue->file].audio) {
      track.problem = files[span.cue->file].problem;
    } else if (!read.Ok()) {
      track.problem = read.Error();
    } else if (track.bytesRead != wanted) {
      const std::uint64_t frames = track.bytesRead / kFrameBytes;
      track.problem = track.file + (track.bytesRead < wanted ? " is short: " : " is longer than the track: ") +
                      std::to_string(frames) + " frames" +
                      (track.bytesRead % kFrameBytes != 0 ? " and " + std::to_string(track.bytesRead % kFrameBytes) + " bytes" : "") +
                      " of the track's " + std::to_string(track.frames);
    }
    const int index = AccurateRipTrackIndex(disc, entry.number);
    if (!track.problem.empty()) {
      track.accurateRip = {.kind = AccurateRipVerdict::Kind::NotVerified, .reason = "the files do not hold the whole track"};
    } else {
      track.accurateRipV1 = sums.V1();
      track.accurateRipV2 = sums.V2();
      track.accurateRip = JudgeTrack(lookup, index, sums.V1(), sums.V2());
    }
    if (track.accurateRip.kind == AccurateRipVerdict::Kind::NotAccurate) {
      // The neighbouring tracks' files give the room a rip would read from the disc either side.
      const std::uint64_t room = std::uint64_t{kPressingRoomFrames} * kFrameBytes;
      const std::uint64_t from = span.first >= room ? span.first - room : 0;
      const std::uint64_t to = std::min(span.end + room, at);
      std::vector<std::uint8_t> audio;
      const auto take = [&audio](std::span<const std::uint8_t> piece) { audio.insert(audio.end(), piece.begin(), piece.end()); };
      std::uint64_t start = span.first - from;
      if (!ReadStream(files, from, to, take).Ok()) {
        audio.clear();
        start = 0;
        if (!ReadStream(files, span.first, span.end, take).Ok()) audio.clear();
      }
      const PressingSearch search{.audio = audio,
                                  .trackStart = static_cast<std::int64_t>(start / kSampleBytes),
                                  .trackSamples = track.frames * kSamplesPerFrame,
                                  .firstAudioTrack = entry.number == firstAudio,
                                  .lastAudioTrack = entry.number == lastAudio};
      track.otherPressings = FindOtherPressings(search, lookup, index);
    }
    verification.tracks.push_back(std::move(track));
  }
  if (answers.ctdb) JudgeByTheSecondDatabase(*answers.ctdb, spans, files, verification);
  verification.verdict = Judge(verification.tracks, verification.ctdb);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

// `name`'s bytes into `made`, a new file beside it that nothing else has opened; nothing is left
// at `made` when that fails.
bool CopyAside(const fs::path& folder, const std::string& name, const fs::path& made) {
  const OwnedFile in(platform::OpenPlainFileIn(folder, name));
  if (!in || !platform::CreateNewFile(made)) return false;
  bool copied = false;
  if (OwnedFile out{platform::OpenMadeFile(made)}) {
    std::vector<char> buffer(1 << 20);
    copied = true;
    while (copied) {
      const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
      copied = std::fwrite(buffer.data(), 1, got, out.get()) == got && !std::ferror(in.get());
      if (got < buffer.size()) break;
    }
    copied = std::fclose(out.release()) == 0 && copied;
  }
  std::error_code error;
  if (!copied) fs::remove(made, error);
  return copied;
}

// The files' mended copies while they wait to be confirmed: removed unless they took the
// originals' places.
class MendedCopies {
 public:
  ~MendedCopies() {
    std::error_code error;
    for (const auto& copy : copies_) fs::remove(copy.made, error);
  }
  struct Copy {
    std::size_t file;  // of the verify's files
    fs::path made;
  };
  std::vector<Copy>& List() { return copies_; }
  void Kept() { copies_.clear(); }

 private:
  std::vector<Copy> copies_;
};

std::string Numbers(const std::vector<int>& numbers) {
  std::string text;
  for (const int number : numbers) text += (text.empty() ? "" : ", ") + std::to_string(number);
  return text;
}

// Mends the files from the parity of an entry the CUETools database placed in them, through the
// rip's own repair, on copies: the folder changes only when the copies are confirmed.
VerifyRepair RepairFiles(const fs::path& folder, std::vector<FileEntry> files, const std::vector<TrackSpan>& spans,
                         const CueSheetFiles& sheet, const Answers& answers, RipVerification& verification) {
  VerifyRepair repair;
  if (verification.ctdb.kind == CtdbResult::Kind::Accurate) {
    repair.why = "nothing to repair: the CUETools database confirms the files as they are";
    return repair;
  }
  if (!answers.ctdb || verification.ctdb.kind != CtdbResult::Kind::Differs) {
    repair.why = "only audio the CUETools database finds in its entries can be repaired (" +
                 CtdbVerdictText(verification.ctdb) + ")";
    return repair;
  }
  const CtdbContext& context = *answers.ctdb;
  std::string reason;
  const auto plan = PlanCtdbRepair(context, DiscAudio(spans, files), reason);
  if (!plan) {
    repair.why = reason.empty() ? "no entry found in the files has a parity to mend them from" : reason;
    return repair;
  }

  const auto bytes = *DiscAudioBytes(spans);
  MendedCopies copies;
  std::vector<MendedFile> mended;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const FileEntry& file = files[i];
    const std::uint64_t first = std::max(file.first, bytes.first);
    const std::uint64_t end = std::min(file.end, bytes.second);
    if (!file.audio || first >= end) continue;
    const MendedFile part{.path = {},
                          .streamWord = static_cast<std::int64_t>((first - bytes.first) / 2),
                          .fileWord = static_cast<std::int64_t>((first - file.first) / 2),
                          .words = static_cast<std::int64_t>((end - first) / 2)};
    const bool touched = std::any_of(plan->fixes.begin(), plan->fixes.end(), [&](const ctdb::WordFix& fix) {
      return fix.word >= part.streamWord && fix.word < part.streamWord + part.words;
    });
    if (!touched) continue;
    // The mending finds a WAV file's frames where a rip puts them, after the canonical header.
    if (const auto audioAt = file.audio->WavAudioAt(); audioAt && *audioAt != kWavHeaderBytes) {
      repair.why = file.name + " holds other chunks before its audio than the header a rip writes, and is not mended";
      return repair;
    }
    const fs::path made = TemporaryPath(folder / file.name);
    if (!CopyAside(folder, file.name, made)) {
      repair.why = file.name + " could not be copied beside itself to be mended";
      return repair;
    }
    copies.List().push_back({i, made});
    mended.push_back(part);
    mended.back().path = made.string();
  }
  if (!ApplyCtdbRepair(*plan, mended)) {
    repair.why = "the mended copies could not be written";
    return repair;
  }
  for (const auto& copy : copies.List()) {
    // A mended FLAC file is a new file again: it takes the original's permissions here.
    std::error_code error;
    fs::permissions(copy.made, fs::status(folder / files[copy.file].name, error).permissions(), error);
    auto opened = RipFileAudio::Open(folder, copy.made.filename().string());
    if (error || !opened.Ok() || !platform::SyncFile(copy.made)) {
      repair.why = files[copy.file].name + "'s mended copy cannot be read back";
      return repair;
    }
    files[copy.file].audio = *opened;
  }
  if (!ConfirmCtdbRepair(*plan, DiscAudio(spans, files))) {
    repair.why = "the mended copies do not give entry " + std::to_string(plan->entry->id) + "'s checksum";
    return repair;
  }

  // AccurateRip confirms the mended tracks too wherever it holds the pressing. The CUETools
  // database's word on the copies is the checksum just taken.
  RipVerification mendedVerification = verification;
  JudgeFiles(files, spans, sheet, {.accurateRip = answers.accurateRip, .ctdb = std::nullopt}, mendedVerification);
  std::vector<int> mendedTracks, notAccurate;
  bool pressingKnown = false;
  for (const VerifiedTrack& track : mendedVerification.tracks) {
    pressingKnown = pressingKnown || track.accurateRip.kind == AccurateRipVerdict::Kind::Accurate;
    const TrackEntry& entry = *verification.disc.Find(track.number);
    const bool touched = std::any_of(plan->frames.begin(), plan->frames.end(), [&](const FrameSpan& span) {
      return span.first < entry.start + entry.length && span.end > entry.start;
    });
    if (!touched) continue;
    mendedTracks.push_back(track.number);
    if (track.accurateRip.kind != AccurateRipVerdict::Kind::Accurate) notAccurate.push_back(track.number);
  }
  if (pressingKnown && !notAccurate.empty()) {
    repair.why = "AccurateRip, which confirms other tracks of the files, does not confirm mended track" +
                 std::string(notAccurate.size() == 1 ? " " : "s ") + Numbers(notAccurate);
    return repair;
  }

  for (const auto& copy : copies.List()) {
    std::error_code error;
    fs::rename(copy.made, folder / files[copy.file].name, error);
    if (error) {
      repair.why = files[copy.file].name + " could not take its mended copy's place: " + error.message();
      // What took its place already is confirmed audio; what did not is as it was.
      repair.written = !repair.files.empty();
      return repair;
    }
    repair.files.push_back(files[copy.file].name);
  }
  copies.Kept();
  platform::SyncFolder(folder);

  repair.written = true;
  repair.confirmedBy = "the CUETools database (entry " + std::to_string(plan->entry->id) + ", confidence " +
                       std::to_string(plan->entry->confidence) + " of " + std::to_string(verification.ctdb.total) +
                       ")";
  if (pressingKnown) {
    repair.confirmedBy += " and AccurateRip (track" + std::string(mendedTracks.size() == 1 ? " " : "s ") +
                          Numbers(mendedTracks) + ")";
  }
  mendedVerification.ctdb = verification.ctdb;
  RecordCtdbRepair(*plan, mendedVerification.ctdb);
  mendedVerification.verdict = Judge(mendedVerification.tracks, mendedVerification.ctdb);
  verification = std::move(mendedVerification);
  return repair;
}

}  // namespace

Result<RipVerification> VerifyRip(const VerifyRequest& request) {
  auto found = FindSource(request.target);
  if (!found.Ok()) return Answer::FailAs(found);
  const Source& source = *found;
  const CueSheetFiles& sheet = source.sheet;

  // Each file once, for its length; what cannot be opened is the problem of its tracks.
  std::vector<FileEntry> files;
  std::uint64_t at = 0;
  for (const std::string& name : sheet.files) {
    FileEntry entry;
    entry.name = name;
    auto opened = RipFileAudio::Open(source.folder, name);
    if (opened.Ok()) {
      entry.audio = *opened;
    } else {
      entry.problem = name + " " + opened.Error();
    }
    entry.first = at;
    entry.end = at + (entry.audio ? entry.audio->Bytes() : 0);
    at = entry.end;
    files.push_back(std::move(entry));
  }
  std::vector<TrackSpan> spans;
  for (std::size_t i = 0; i < sheet.tracks.size(); ++i) {
    const CueTrack& track = sheet.tracks[i];
    const std::uint64_t first = files[track.file].first + std::uint64_t(track.index1) * kFrameBytes;
    spans.push_back({.cue = &track, .first = first, .end = at});
    if (i > 0) spans[i - 1].end = std::max(spans[i - 1].first, first);
  }

  RipVerification verification;
  verification.cueSheet = source.cue;
  verification.log = source.log;
  verification.disc = source.toc ? *source.toc : LayoutOfSheet(spans);
  const DiscLayout& disc = verification.disc;
  for (const TrackSpan& span : spans) {
    const TrackEntry* entry = disc.Find(span.cue->number);
    if (entry == nullptr || entry->audio != span.cue->audio) {
      return Answer::Fail((source.cue.empty() ? source.folder : source.cue).string() + ": track " +
                          std::to_string(span.cue->number) + " is not an " + (span.cue->audio ? "audio" : "data") +
                          " track of the table of contents in " + source.log.string());
    }
  }
  if (const auto id = AccurateRipDiscIdOf(disc)) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", id->cddb);
    verification.cddbId = text;
  }
  if (const auto toc = MusicBrainzTocOf(disc)) verification.musicBrainzId = MusicBrainzDiscId(*toc);

  // Without the log's table, a file that cannot be read leaves the disc's addresses unknown.
  bool identified = true;
  std::string unknown;
  for (const FileEntry& file : files) {
    if (!file.audio && !source.toc && identified) {
      identified = false;
      unknown = "the disc's table of contents is not known while " + file.problem;
    }
  }
  AccurateRipLookup lookup;
  if (identified) {
    // Asked once for every track; the second database is asked beside it (JudgeByTheSecondDatabase).
    lookup = AskAccurateRip(disc, std::nullopt, request.version, verification.accurateRipId,
                            verification.accurateRipLookup);
  } else {
    lookup.reason = unknown;
    verification.accurateRipLookup = "not verified: " + unknown;
  }

  Answers answers{.accurateRip = std::move(lookup), .ctdb = std::nullopt};
  if (identified) answers.ctdb = AskCtdb(disc, false, {}, request.version);
  JudgeFiles(files, spans, sheet, answers, verification);
  if (request.repair) verification.repair = RepairFiles(source.folder, files, spans, sheet, answers, verification);
  return verification;
}

}  // namespace pelorin::ripper
