// `pelorin verify`: an earlier rip's tracks as the database judges them, as text and as JSON,
// in the words and columns of a rip's summary.
#pragma once

#include <string>

#include "ripper/rip_verify.h"

namespace pelorin::cli {

std::string VerifyText(const ripper::RipVerification& verification);
// {"verify":{"cue_sheet":...,"log":...,"disc":{cddb_id, musicbrainz_id, accuraterip_id,
// accuraterip_lookup, leadout},"tracks":[{number, file, frames, frames_read, crc32,
// accuraterip_v1, accuraterip_v2, accuraterip{...as a rip's}, complete, problem}],
// "ctdb":{...as a rip's},"repair":null|{written, files, confirmed_by, why},
// "verdict":"proven|unproven|incomplete","why":...}}
std::string VerifyJson(const ripper::RipVerification& verification);

}  // namespace pelorin::cli
