// pelorin drive analyze: a few reads of the disc in the drive, what they show of the drive, and
// that remembered for its model, where later rips take it from.
#include <string>

#include "cli/commands.h"
#include "cli/drive_session.h"
#include "cli/json_writer.h"
#include "cli/output.h"
#include "ripper/drive_analyze.h"

namespace pelorin::cli {
namespace {

using ripper::DriveTraits;

// The word for the "finding" key of the JSON. The switch has no default, so a compiler can warn
// when an enumerator is added without a word; Unknown and any value outside the enumerators leave
// by the last return.
std::string_view CacheKey(DriveTraits::Cache cache) {
  switch (cache) {
    case DriveTraits::Cache::None: return "none";
    case DriveTraits::Cache::Keeps: return "keeps";
    case DriveTraits::Cache::Unknown: break;
  }
  return "unknown";
}

// The report for people. Each finding is followed in brackets by the account of how it was
// reached; the two edges share one account, so it stands on a line of its own below them.
std::string Text(char letter, const ripper::DriveAnalyzeOutcome& outcome) {
  const DriveTraits& traits = outcome.analysis.traits;
  std::string text = "drive " + std::string(1, letter) + ": " + outcome.model.vendor + " " + outcome.model.product + "\n";
  text += "  cache:     " + ripper::CacheWords(traits) + " (" + outcome.analysis.cacheHow + ")\n";
  text += "  lead-in:   " + ripper::EdgeWords(traits.leadIn) + "\n";
  text += "  lead-out:  " + ripper::EdgeWords(traits.leadOut) + "\n";
  text += "             (" + outcome.analysis.edgesHow + ")\n";
  text += "  C2:        " + ripper::C2Words(traits.c2) + " (" + outcome.analysis.c2How + ")\n";
  text += outcome.remembered ? "remembered in " + *outcome.remembered + "\n" : std::string("not remembered\n");
  return text;
}

// The same findings as Text, for programs: the findings are short names instead of phrases, and a
// value that is not there is written as null, so the keys are the same for each outcome.
std::string Json(char letter, const ripper::DriveAnalyzeOutcome& outcome) {
  const DriveTraits& traits = outcome.analysis.traits;
  JsonWriter json;
  json.BeginObject().Key("drive").String(std::string(1, letter));
  json.Key("vendor").String(outcome.model.vendor).Key("product").String(outcome.model.product);
  json.Key("cache").BeginObject().Key("finding").String(CacheKey(traits.cache)).Key("frames");
  // The key "frames" is already written, so each branch must write exactly one value. A size
  // counts only for a drive that keeps what it read, and a count of 0 is given as null.
  if (traits.cache == DriveTraits::Cache::Keeps && traits.cacheFrames > 0) {
    json.Number(traits.cacheFrames);
  } else {
    json.Null();
  }
  json.Key("how").String(outcome.analysis.cacheHow).EndObject();
  json.Key("lead_in").String(ripper::EdgeName(traits.leadIn)).Key("lead_out").String(ripper::EdgeName(traits.leadOut));
  json.Key("edges_how").String(outcome.analysis.edgesHow);
  json.Key("c2").BeginObject().Key("finding").String(ripper::C2Name(traits.c2)).Key("how").String(outcome.analysis.c2How).EndObject();
  json.Key("remembered");
  if (outcome.remembered) {
    json.String(*outcome.remembered);
  } else {
    json.Null();
  }
  json.EndObject();
  return json.Text();
}

}  // namespace

ExitStatus RunDriveAnalyze(const CommandLine& line) {
  // The references taken below point into `opened`, so it has to live until the function returns.
  auto opened = OpenDiscSession(line);
  if (!opened.disc) return opened.failure;
  DriveSession& session = *opened.session;
  const ripper::DiscLayout& disc = *opened.disc;
  const ripper::DriveAnalyzeOutcome outcome = ripper::AnalyzeOpenDrive(session.Control(), disc, Warn);
  // Nothing is printed to standard output before this switch: only the outcome None goes on to the
  // report.
  switch (outcome.failure) {
    case ripper::DriveAnalyzeOutcome::Failure::NoDrive: return Fail(ExitStatus::NoDrive, "the drive could not be opened");
    case ripper::DriveAnalyzeOutcome::Failure::NoAudio:
      return Fail(ExitStatus::Usage, "drive analyze: the disc has no audio tracks");
    case ripper::DriveAnalyzeOutcome::Failure::None: break;
  }
  // Text ends its own last line; the JSON has no line end until one is added here.
  WriteOut(line.json ? Json(session.letter, outcome) + "\n" : Text(session.letter, outcome));
  return ExitStatus::Success;
}

}  // namespace pelorin::cli
