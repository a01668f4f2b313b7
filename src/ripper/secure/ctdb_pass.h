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

// Mends the files from the parity of an entry placed in them, when the mended audio is then that
// entry's to the last bit of its checksum; otherwise touches nothing. Each file it mended has its
// frames listed in the result, and the frames the checksum now covers leave its unresolved ones.
// True when it mended anything.
bool RepairByCtdb(const CtdbContext& context, std::vector<FileResult>& files, const FilePath& path,
                  CtdbResult& result);

}  // namespace pelorin::ripper
