/*
 * Plans a rip's further formats and writes them from its settled files. PlanOtherFormats copies
 * the rip's plan for each format and points the copy at that format's folder; WriteOtherFormats
 * then takes the formats one after another, each through a RipOutput of its own. Within a format
 * the order matters: the files are encoded, the output settles, the verdicts are tagged, and only
 * then is each file committed. A file that fails to encode does not stop the others, and its
 * problem is kept under its index, which must mean the same file in the plan, the output and the
 * summary.
 */
#include "ripper/output/other_formats.h"

#include <span>
#include <string>

#include "cd/frame_sizes.h"
#include "ripper/output/file_commit.h"
#include "ripper/output/rip_output.h"
#include "ripper/output/temporary_names.h"
#include "ripper/output/verdict_tags.h"
#include "ripper/secure/pcm_file.h"

namespace pelorin::ripper {

namespace {

// `path`, inside `folder`/`from`, moved to `folder`/`to`.
std::filesystem::path Moved(const std::filesystem::path& path, const std::filesystem::path& folder, AudioFormat from,
                            AudioFormat to) {
  // Worked out on the text of the paths, so nothing needs to exist yet: rip/flac/a.cue gives
  // a.cue, then rip/mp3/a.cue.
  const std::filesystem::path inside = path.lexically_relative(folder / FormatFolder(from));
  return folder / FormatFolder(to) / inside;
}

}  // namespace

// To be called once, and before PlanOtherFormats, which expects the sheets in the primary format's
// folder. A second call would nest them, as in flac/flac/rip.cue.
void SheetsInFormatFolder(RipPlan& plan, AudioFormat format) {
  plan.cueSheet = plan.folder / FormatFolder(format) / plan.cueSheet.lexically_relative(plan.folder);
  plan.playlist = plan.folder / FormatFolder(format) / plan.playlist.lexically_relative(plan.folder);
}

std::vector<OtherFormatPlan> PlanOtherFormats(const RipPlan& plan, AudioFormat primary,
                                              const std::vector<AudioFormat>& formats) {
  const std::string from = std::string(FormatFolder(primary)) + "/";
  const std::string_view extension = FileExtension(primary);
  std::vector<OtherFormatPlan> others;
  for (const AudioFormat format : formats) {
    OtherFormatPlan other{.format = format, .plan = plan};
    other.plan.cueSheet = Moved(plan.cueSheet, plan.folder, primary, format);
    other.plan.playlist = Moved(plan.playlist, plan.folder, primary, format);
    for (PlannedFile& file : other.plan.files) {
      // "flac/01.flac" loses its folder, then its extension, and "01" becomes "mp3/01.mp3".
      std::string rest = file.name.substr(file.name.starts_with(from) ? from.size() : 0);
      if (rest.ends_with(extension)) rest.resize(rest.size() - extension.size());
      file.name = std::string(FormatFolder(format)) + "/" + rest + std::string(FileExtension(format));
      file.path = plan.folder / std::filesystem::path(file.name);
      // The copied plan still names the rip's own working file, so each format's file needs a new
      // one.
      file.working = TemporaryPath(file.path);
      // The audio comes from the settled file, exactly the track's bytes: nothing to drop or pad.
      file.window = ReadWindow{.read = {file.start, file.end},
                               .dropBytes = 0,
                               .zerosBefore = 0,
                               .keepBytes = file.Frames() * static_cast<std::uint32_t>(kFrameBytes),
                               .zerosAfter = 0};
    }
    others.push_back(std::move(other));
  }
  return others;
}

namespace {

// Hands the settled file's audio to the output under the other file's marked name; empty when
// it all went in, else why not.
std::string Encode(RipOutput& output, const std::string& settled, const PlannedFile& file) {
  const auto audio = OpenMendableAudio(settled);
  if (!audio) return "the settled file " + settled + " cannot be read";
  VariantBool ok = kVariantFalse;
  output.CreateFile(MarkedPath(file).string(), &ok);
  if (ok != kVariantTrue) return output.LastError().empty() ? "cannot be created" : output.LastError();
  bool taken = true;
  const bool whole = audio->ReadWhole([&](std::span<const std::uint8_t> piece) {
    // This callback has no way to stop the reader, so after a refused piece the rest is dropped as
    // it comes.
    if (!taken) return;
    output.ProcessData(reinterpret_cast<std::uintptr_t>(piece.data()), static_cast<std::int32_t>(piece.size()), &ok);
    taken = ok == kVariantTrue;
  });
  // Closed before any result is judged, so that a failed read or write does not leave the file
  // open in the output.
  const bool closed = output.CloseFile() == kSOk;
  if (!whole) return "the settled file " + settled + " could not all be read";
  if (!taken || !closed) return "could not be written";
  return {};
}

}  // namespace

std::vector<RipSummary> WriteOtherFormats(std::vector<OtherFormatPlan> others, const DiscTags& tags,
                                          const TagStyle& style, RipSummary& summary) {
  std::vector<RipSummary> summaries;
  for (OtherFormatPlan& other : others) {
    // Create makes the FLAC and MP3 comments from the plan's tags, so these must be in place
    // first.
    other.plan.tags = tags;
    const auto output = RipOutput::Create(other.plan, other.format, style);
    // Each made file stands as the rip's file does, but for what the writing of this one says.
    RipSummary made = summary;
    std::vector<std::string> problems(made.files.size());
    for (std::size_t i = 0; i < made.files.size(); ++i) {
      FileResult& file = made.files[i];
      // Asked of the rip's own summary, because the copy is about to lose its place and name: what
      // the rip's commit left there must not pass for this file's result.
      const bool delivered = Delivered(summary.files[i]);
      file.planned = other.plan.files[i];
      file.place = FilePlace{};
      file.writtenAs.clear();
      if (!delivered) {
        file.progress.reset();  // never made: nothing of it to commit
        problems[i] = "not made: the track's own file is not complete";
        continue;
      }
      problems[i] = Encode(*output, summary.files[i].writtenAs, file.planned);
    }
    // Late write failures and the last checksums are gathered here, so Problem and Checksums are
    // not final before it.
    output->Settle();
    for (std::size_t i = 0; i < made.files.size(); ++i) {
      FileResult& file = made.files[i];
      if (!file.progress) continue;
      if (problems[i].empty() && !output->Problem(i).empty()) problems[i] = output->Problem(i);
      if (!problems[i].empty()) file.writeProblem = problems[i];
      file.frames = static_cast<std::uint32_t>(output->Checksums(i).Bytes() / kFrameBytes);
    }
    // The verdicts are the track's, whichever format holds it.
    if (const auto tagged = TagVerdicts(made, DiscTags{}, other.format, style); !tagged.Ok()) {
      // The tagger's one error stands for the whole format, so it is held against each encoded
      // file that has no problem of its own yet.
      for (std::size_t i = 0; i < made.files.size(); ++i) {
        if (made.files[i].progress && problems[i].empty()) problems[i] = tagged.Error();
      }
    }
    for (std::size_t i = 0; i < made.files.size(); ++i) {
      FileResult& file = made.files[i];
      if (!problems[i].empty()) {
        file.writeProblem = problems[i];
        file.frames = 0;  // so that it keeps no final name
      }
      CommitFile(file);
      OtherFormatFile result{.format = other.format,
                             .writtenAs = file.writtenAs,
                             .made = file.place.kind == FilePlace::Kind::Final,
                             .problem = problems[i]};
      // A file can be written well and still miss its final name; the reason then comes from the
      // commit.
      if (!result.made && result.problem.empty()) result.problem = file.place.problem;
      summary.files[i].otherFormats.push_back(std::move(result));
    }
    summaries.push_back(std::move(made));
  }
  return summaries;
}

}  // namespace pelorin::ripper
