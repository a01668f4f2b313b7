// The rip's audio judged by the CUETools database, and mended from an entry's parity where
// re-reads left frames in doubt: the second database's part in the secure passes.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ripper/ctdb/ctdb_lookup.h"
#include "ripper/ctdb/ctdb_toc.h"
#include "ripper/ctdb/ctdb_verify.h"
#include "ripper/disc/disc_layout.h"
#include "ripper/net/http_get.h"
#include "ripper/record/rip_summary.h"

namespace pelorin::ripper {

// What a rip asked the database before its passes, for them to judge and mend by.
struct CtdbContext {
  std::optional<ctdb::CtdbToc> toc;  // nothing: the disc has no audio the database can name
  ctdb::CtdbLookup lookup;
  HttpOptions http;                  // for the parity, as the look-up was asked
};

// The disc, as a rip and a verify ask it: nothing when offline or the disc has no audio.
CtdbContext AskCtdb(const DiscLayout& disc, bool offline, const std::string& offlineWords, const std::string& version);
// "found", "not in the database", "not verified: REASON".
std::string LookupWords(const ctdb::CtdbLookup& lookup);

// The path a file's audio is at while the passes work on it.
using FilePath = std::function<std::string(const FileResult&)>;

// The rip's files against every entry the look-up found; the result's id and look-up words
// are the caller's to fill.
CtdbResult JudgeByCtdb(const CtdbContext& context, const std::vector<FileResult>& files, const FilePath& path);

// The disc's audio from the first audio track's start to the last one's end, handed over in
// pieces in order; false when it could not all be read.
using AudioStream = std::function<bool(const std::function<void(std::span<const std::uint8_t>)>&)>;
// The same judgement of audio read from anywhere, e.g. an earlier rip's files.
CtdbResult JudgeAudioByCtdb(const CtdbContext& context, const AudioStream& stream);

// A repair an entry's parity gives and the entry's checksum confirms, planned from the audio
// alone: nothing is written yet.
struct CtdbRepair {
  const ctdb::CtdbEntry* entry = nullptr;  // of the context's look-up
  ctdb::CtdbPlacement placement;
  std::int64_t words = 0;                  // of the whole audio
  std::vector<ctdb::WordFix> fixes;        // in words of the audio, in order
  std::vector<FrameSpan> frames;           // the disc frames they change
  FrameSpan covered;                       // the disc frames whose every sample the checksum covers
};
// The repair of the first entry placed in the audio (the most confident first) whose parity
// mends it to that entry's checksum; nothing when none does, `reason` then saying why the last
// one tried could not (untouched when no entry has a parity to try).
std::optional<CtdbRepair> PlanCtdbRepair(const CtdbContext& context, const AudioStream& stream, std::string& reason);

// A file that holds a run of the audio's words, as the re-reads' mending opens it.
struct MendedFile {
  std::string path;
  std::int64_t streamWord = 0;  // the first word of the audio it holds
  std::int64_t fileWord = 0;    // where that word lies in the file's own audio (a frame's start)
  std::int64_t words = 0;
};
// The repair's changes written into the files that hold them, as the re-reads mend (a WAV in
// place, a FLAC encoded again beside itself); false when a file did not take them.
bool ApplyCtdbRepair(const CtdbRepair& repair, const std::vector<MendedFile>& files);
// Whether the audio now read back gives the entry's checksum.
bool ConfirmCtdbRepair(const CtdbRepair& repair, const AudioStream& stream);
// The result as the repair made it: accurate, with the frames and samples it changed.
void RecordCtdbRepair(const CtdbRepair& repair, CtdbResult& result);

// Mends the files from the parity of an entry placed in them, when the mended audio is then that
// entry's to the last bit of its checksum; otherwise touches nothing. Each file it mended has its
// frames listed in the result, and the frames the checksum now covers leave its unresolved ones.
// True when it mended anything.
bool RepairByCtdb(const CtdbContext& context, std::vector<FileResult>& files, const FilePath& path,
                  CtdbResult& result);

}  // namespace pelorin::ripper
