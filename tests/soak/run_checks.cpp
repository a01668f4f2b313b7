#include "run_checks.h"

#include <algorithm>
#include <cstring>

#include "engine/extraction_types.h"
#include "event_grammar.h"
#include "support/file_contents.h"

namespace pelorin::soak {
namespace {

constexpr std::int32_t kFrame = 2352;
constexpr std::int32_t kAudioTestFrame = 1500;
constexpr std::int32_t kAudioTestFrames = 12;

bool IsReadOpcode(std::uint8_t opcode) {
  return opcode == 0xBE || opcode == 0x28 || opcode == 0xD4 || opcode == 0xD5 || opcode == 0xD8;
}

bool Overlaps(std::int32_t first, std::int32_t end, std::int32_t otherFirst, std::int32_t otherEnd) {
  return first < otherEnd && otherFirst < end;
}

std::int32_t FrameCount(std::int32_t start, std::int32_t end) { return end > start ? end - start : 0; }

// Why a file's reads may fail, and why its overlap may not match, as the plan and the host's
// actions make them possible.
struct Causes {
  bool readsMayFail = false;
  bool dataMayShift = false;  // jitter, or a transfer cut short behind a good status
  // What no overlap can see: a transfer cut short behind a good status, a slip in a file's
  // first read (nothing to measure it against), and slips near digital silence, which two
  // identical reads may place wrongly.
  bool damageMayHide = false;
};

Causes CausesFor(const RunPlan& plan, const emulator::DiscImage& disc, const HostRecord& host, const FileEvents& file) {
  const std::int32_t start = file.startFrame;
  const std::int32_t end = start + FrameCount(start, file.endFrame);
  Causes causes;
  causes.readsMayFail = start < end && (start < 0 || end > disc.LeadOut());
  for (const auto& error : plan.faults.readErrors) {
    causes.readsMayFail |= Overlaps(start, end, error.firstFrame, error.endFrame);
  }
  for (const auto& command : plan.faults.failingCommands) causes.readsMayFail |= IsReadOpcode(command.opcode);
  causes.readsMayFail |= host.trayOpenedAt && *host.trayOpenedAt < file.endIndex;
  for (const auto& jitter : plan.faults.jitter) {
    if (!Overlaps(start, end, jitter.firstFrame, jitter.endFrame)) continue;
    causes.dataMayShift = true;
    causes.damageMayHide |= start >= jitter.firstFrame && start < jitter.endFrame;
    for (const auto& track : disc.Tracks()) {
      constexpr std::int32_t kLongestBlock = 27;
      causes.damageMayHide |= track.pregapStart < track.start &&
                              Overlaps(track.pregapStart - kLongestBlock, track.start + kLongestBlock,
                                       jitter.firstFrame, jitter.endFrame);
    }
  }
  for (const auto& transfer : plan.faults.shortTransfers) {
    causes.dataMayShift |= IsReadOpcode(transfer.opcode);
    causes.damageMayHide |= IsReadOpcode(transfer.opcode);
  }
  return causes;
}

// The frames the drive's audio read test reads: up to 12 of the audio that runs on from the first
// audio track, 1500 frames in where it is long enough, and ten frames (as far as a read offset
// takes a read) clear of its ends where it is long enough for that.
std::pair<std::int32_t, std::int32_t> AudioTestFrames(const emulator::DiscImage& disc) {
  constexpr std::int32_t kOffsetReach = 10;
  const auto& tracks = disc.Tracks();
  const auto lengthOf = [&](std::size_t t) {
    const std::int32_t next = t + 1 < tracks.size() ? tracks[t + 1].start : disc.LeadOut();
    return next - tracks[t].start;
  };
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    if (!tracks[t].IsAudio() || lengthOf(t) <= 0) continue;
    std::int32_t audio = lengthOf(t);
    for (std::size_t n = t + 1; n < tracks.size() && tracks[n].IsAudio() && lengthOf(n) > 0; ++n) audio += lengthOf(n);
    const std::int32_t frames = std::min(kAudioTestFrames, audio);
    const std::int32_t latest = audio - frames - kOffsetReach;
    const std::int32_t offset =
        latest >= kOffsetReach ? std::clamp(kAudioTestFrame, kOffsetReach, latest) : (audio - frames) / 2;
    const std::int32_t first = tracks[t].start + offset;
    return {first, first + frames};
  }
  return {kAudioTestFrame, kAudioTestFrame + kAudioTestFrames};
}

// Whether the run could have chosen a read command at all; when it must have, a start failure
// is a fault of the code.
bool RunMustPrepare(const RunPlan& plan, const emulator::DiscImage& disc, const HostRecord& host) {
  if (!plan.profileReadsAudio || host.trayOpenedAt) return false;
  // TEST UNIT READY and READ TOC come first, START STOP and PREVENT ALLOW may move the tray.
  for (const auto& command : plan.faults.failingCommands) {
    if (IsReadOpcode(command.opcode) || command.opcode == 0x00 || command.opcode == 0x43 || command.opcode == 0x15 ||
        command.opcode == 0x55) {
      return false;
    }
  }
  const auto [first, end] = AudioTestFrames(disc);
  for (const auto& error : plan.faults.readErrors) {
    if (Overlaps(first, end, error.firstFrame, error.endFrame)) return false;
  }
  return plan.faults.shortTransfers.empty();
}

std::vector<std::uint8_t> DiscBytes(const emulator::DiscImage& disc, std::int32_t start, std::int32_t stop) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(FrameCount(start, stop)) * kFrame);
  if (!disc.ReadStream(static_cast<std::int64_t>(start) * kFrame, bytes.data(), bytes.size())) bytes.clear();
  return bytes;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// The data of a canonical 16-bit stereo 44.1 kHz PCM file, or null with the reason.
std::optional<std::vector<std::uint8_t>> WavData(const std::filesystem::path& path, std::string& why) {
  const auto bytes = testing::ReadWholeFile(path.string());
  const auto is = [&](std::size_t at, const char* text) { return std::memcmp(&bytes[at], text, 4) == 0; };
  if (bytes.size() < 44) {
    why = "shorter than a header (" + std::to_string(bytes.size()) + " bytes)";
    return std::nullopt;
  }
  const std::uint32_t dataSize = Le32(bytes, 40);
  if (!is(0, "RIFF") || !is(8, "WAVE") || !is(12, "fmt ") || !is(36, "data") || Le32(bytes, 16) != 16 ||
      Le16(bytes, 20) != 1 || Le16(bytes, 22) != 2 || Le32(bytes, 24) != 44100 || Le32(bytes, 28) != 176400 ||
      Le16(bytes, 32) != 4 || Le16(bytes, 34) != 16) {
    why = "not a canonical PCM header";
    return std::nullopt;
  }
  if (Le32(bytes, 4) != dataSize + 36 || bytes.size() != 44 + std::size_t{dataSize}) {
    why = "header sizes " + std::to_string(Le32(bytes, 4)) + "/" + std::to_string(dataSize) + " for " +
          std::to_string(bytes.size()) + " bytes";
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(bytes.begin() + 44, bytes.end());
}

class Checker {
 public:
  Checker(const RunPlan& plan, const emulator::DiscImage& disc, const HostRecord& host)
      : plan_(plan), disc_(disc), host_(host) {}

  RunVerdict Check(const std::vector<Event>& events) {
    const auto runs = ReadRuns(events, !host_.walkedAway, problems_);
    if (host_.walkedAway ? runs.size() > host_.runSettings.size() : runs.size() != host_.runSettings.size()) {
      Problem(std::to_string(host_.runSettings.size()) + " runs started, " + std::to_string(runs.size()) + " seen");
    }
    for (const auto& run : runs) {
      for (const auto& file : run.files) {
        if (!file.Has(FileCreateError) && DestinationOf(file.file) == Destination::Folder) lastWriter_[file.file] = &file;
      }
    }
    std::size_t fileNumber = 0;
    for (std::size_t r = 0; r < runs.size() && r < host_.runSettings.size(); ++r) {
      CheckRunEvents(r, runs[r]);
      for (std::size_t f = 0; f < runs[r].files.size(); ++f, ++fileNumber) {
        // Without the end of the soak's last run, only files that ended in the only run are final.
        if (host_.walkedAway && (runs[r].files[f].endIndex == 0 || host_.runSettings.size() > 1)) continue;
        const bool cancelledHere = runs[r].cancelledAt && f + 1 == runs[r].files.size();
        CheckFile(runs[r].files[f], host_.runSettings[r], cancelledHere ? runs[r].cancelledAt : std::nullopt,
                  fileNumber);
      }
    }
    if (host_.encoder != nullptr) {
      CheckEncoderCalls(fileNumber);
    } else {
      CheckFolder();
    }
    return {std::move(problems_), matched_};
  }

 private:
  void Problem(const std::string& what) { problems_.push_back(what); }

  void CheckRunEvents(std::size_t r, const RunEvents& run) {
    const std::string name = "run " + std::to_string(r + 1) + ": ";
    if (run.startFailure && (*run.startFailure != InitDriveError || RunMustPrepare(plan_, disc_, host_))) {
      Problem(name + "failed to start with status " + std::to_string(*run.startFailure));
    }
    if (run.cancelledAt) {
      const bool asked = std::any_of(host_.cancelCalls.begin(), host_.cancelCalls.end(),
                                     [&](std::size_t call) { return call > host_.runCalls[r]; });
      if (!asked) Problem(name + "cancelled though nobody cancelled it");
    }
    for (const auto& file : run.files) {
      const bool queued = std::any_of(host_.queued.begin(), host_.queued.end(), [&](const AnnouncedEntry& e) {
        return e.file == file.file && e.startFrame == file.startFrame && e.endFrame == file.endFrame &&
               e.queueId == file.queueId;
      });
      if (!queued) {
        Problem(name + "announced " + file.file + " [" + std::to_string(file.startFrame) + "," +
                std::to_string(file.endFrame) + ") id " + std::to_string(file.queueId) + ", which nobody queued");
      }
    }
  }

  Destination DestinationOf(const std::string& file) const {
    const auto found = host_.destinations.find(file);
    return found == host_.destinations.end() ? Destination::Folder : found->second;
  }

  void CheckFile(const FileEvents& file, const Settings& settings, std::optional<std::int32_t> cancelledAt,
                 std::size_t fileNumber) {
    const std::string name = file.file + " [" + std::to_string(file.startFrame) + "," +
                             std::to_string(file.endFrame) + "): ";
    const Causes causes = CausesFor(plan_, disc_, host_, file);
    const EncodedFile* encoded = nullptr;
    if (host_.encoder != nullptr && fileNumber < host_.encoder->Files().size()) {
      encoded = &host_.encoder->Files()[fileNumber];
    }
    const Destination destination = DestinationOf(file.file);

    // Each status must have a cause in the plan or in what the host did.
    for (const auto& [code, frame] : file.statuses) {
      const bool readFailure = code == ReadFailed || code == SpeedAdjusted || code == RetryRead ||
                               code == RetryFailed || code == kRetryLimitExceeded;
      const bool jitter = code == JitterDetected || code == JitterCorrected || code == JitterError;
      if ((readFailure && !causes.readsMayFail) ||
          (jitter && !causes.dataMayShift && !causes.readsMayFail) || code == BufferInitError ||
          code == InitDriveError || code == Cancelled) {
        Problem(name + "status " + std::to_string(code) + " at " + std::to_string(frame) + " without a cause");
      }
    }
    const bool encoderRefusedCreate = host_.encoder != nullptr && (encoded == nullptr || !encoded->created);
    const bool createMustFail = destination == Destination::MissingFolder || encoderRefusedCreate;
    if (file.Has(FileCreateError) != createMustFail) {
      Problem(name + (createMustFail ? "no FileCreateError" : "FileCreateError") + " for a file that " +
              (createMustFail ? "cannot be created" : "can be created"));
    }
    if (file.Has(FileCreateError)) {
      if (file.statuses.size() != 1 || file.statuses[0] != std::pair<std::int32_t, std::int32_t>{FileCreateError, 0}) {
        Problem(name + "more than FileCreateError at 0 for a file never created");
      }
      return;
    }
    const bool writeRefused = destination == Destination::DevFull || (encoded != nullptr && encoded->refusedData);
    if (file.Has(FileWriteError) && !writeRefused) Problem(name + "FileWriteError for writes that were taken");
    if (encoded != nullptr && encoded->refusedData != file.Has(FileWriteError)) {
      Problem(name + "the encoder refused data but no FileWriteError was reported");
    }
    if (file.Has(FileCloseError) != (encoded != nullptr && encoded->refusedClose)) {
      Problem(name + "FileCloseError does not match what the sink answered");
    }
    for (std::size_t i = 0; i < file.statuses.size(); ++i) {
      if (file.statuses[i].first != FileAborted) continue;
      const std::int32_t before = i == 0 ? -1 : file.statuses[i - 1].first;
      if (before != kRetryLimitExceeded && before != FileWriteError) Problem(name + "FileAborted without its reason");
    }

    // Progress: ReadingData never goes back, and the loop's own ReadingData closes the file.
    std::int32_t last = file.startFrame;
    std::optional<std::int32_t> finalProgress;
    for (const auto& [code, frame] : file.statuses) {
      if (code != ReadingData) continue;
      if (frame < last) Problem(name + "ReadingData went back to " + std::to_string(frame));
      last = frame;
      finalProgress = frame;
    }
    auto tail = file.statuses;
    if (!tail.empty() && tail.back().first == FileCloseError) tail.pop_back();
    if (tail.empty() || tail.back().first != ReadingData) Problem(name + "the file did not end with ReadingData");
    const bool aborted = file.Has(FileAborted);
    const std::int32_t length = FrameCount(file.startFrame, file.endFrame);
    if (!aborted && !cancelledAt && finalProgress != file.startFrame + length) {
      Problem(name + "a complete file ended at " + std::to_string(finalProgress.value_or(-1)));
    }
    if (writeRefused && !aborted && !cancelledAt && length > 0) {
      Problem(name + "writes that failed were reported as a complete file");
    }

    // The audio: exactly the disc's for a file no fault reached, whole frames for the others.
    std::optional<std::vector<std::uint8_t>> audio;
    if (encoded != nullptr) {
      audio = encoded->audio;
    } else if (destination == Destination::Folder && IsLastWriterOf(file)) {
      std::string why;
      audio = WavData(file.file, why);  // an invalid file is the folder check's to report
    }
    if (!audio) return;
    const std::int32_t overlap = std::clamp<std::int32_t>(settings.jitterOverLap, 0, settings.blocks - 1);
    const bool complete = !aborted && !cancelledAt;
    const std::size_t rangeBytes = static_cast<std::size_t>(length) * kFrame;
    if (complete ? audio->size() != rangeBytes : audio->size() % 4 != 0 || audio->size() > rangeBytes) {
      Problem(name + std::to_string(audio->size()) + " bytes of audio for " + std::to_string(length) + " frames");
    }
    // Jitter checked on every block: a complete file is the disc's, or it says it is not. A run
    // reads the mode afresh for every block, so a change during the run must check them too.
    const auto checksEveryBlock = [](std::int32_t mode) { return mode != None && mode != OnError; };
    const bool settingsMayChange = std::any_of(plan_.actions.begin(), plan_.actions.end(), [](const TimedAction& a) {
      return a.action == HostAction::ChangeSettings;
    });
    const bool everyBlockChecked = checksEveryBlock(settings.jitterMode) && overlap > 0 &&
                                   (!settingsMayChange || checksEveryBlock(plan_.changedSettings.jitterMode));
    if (complete && everyBlockChecked && !causes.damageMayHide && !file.Has(RetryFailed) && !file.Has(JitterError)) {
      if (*audio != DiscBytes(disc_, file.startFrame, file.startFrame + length)) {
        Problem(name + "reported complete with every block checked, but differs from the disc");
      } else if (causes.dataMayShift) {
        ++matched_;
      }
    }
    if (causes.dataMayShift || file.Has(RetryFailed)) return;
    // A file that stops early holds everything before the block that would have come next,
    // and that block's re-read overlap too, which the block before had already written.
    const std::int32_t end = file.startFrame + length;
    std::int32_t stop = end;
    if (file.Has(FileWriteError)) {
      const std::int32_t failed = FrameOf(file, FileWriteError);
      stop = failed == file.startFrame ? failed : std::min(end, failed + overlap);
    }
    if (cancelledAt) stop = std::min(end, *cancelledAt + overlap);
    const std::vector<std::uint8_t> expected = DiscBytes(disc_, file.startFrame, stop);
    if (*audio != expected) {
      Problem(name + "audio differs from the disc: " + std::to_string(audio->size()) + " bytes, " +
              std::to_string(expected.size()) + " expected up to frame " + std::to_string(stop));
    } else {
      ++matched_;
    }
  }

  static std::int32_t FrameOf(const FileEvents& file, std::int32_t code) {
    for (const auto& [c, frame] : file.statuses) {
      if (c == code) return frame;
    }
    return file.startFrame;
  }

  // A later entry of the same name rewrote the file; only the last one's audio is on disk.
  bool IsLastWriterOf(const FileEvents& file) const {
    const auto found = lastWriter_.find(file.file);
    return found != lastWriter_.end() && found->second == &file;
  }

  void CheckEncoderCalls(std::size_t files) {
    if (host_.encoder->CallsWithoutFile() != 0) Problem("the encoder got data or a close without a file");
    const std::size_t expected = plan_.encoderAttached ? files : 0;
    if (host_.encoder->Files().size() != expected) {
      Problem("the encoder saw " + std::to_string(host_.encoder->Files().size()) + " files, " +
              std::to_string(expected) + " expected");
    }
    std::error_code error;
    if (!std::filesystem::is_empty(host_.folder, error)) Problem("a run in place wrote files of its own");
  }

  void CheckFolder() {
    std::error_code error;
    for (const auto& item : std::filesystem::recursive_directory_iterator(host_.folder, error)) {
      const std::string file = item.path().string();
      const bool queued = std::any_of(host_.queued.begin(), host_.queued.end(),
                                      [&](const AnnouncedEntry& entry) { return entry.file == file; });
      if (!queued || (!host_.walkedAway && !lastWriter_.count(file))) Problem("a file nobody announced: " + file);
      std::string why;
      if (!WavData(file, why)) Problem(file + " is not a valid WAV file: " + why);
    }
    for (const auto& [file, events] : lastWriter_) {
      if (host_.encoder == nullptr && !std::filesystem::exists(file)) Problem(file + " was created but is gone");
    }
  }

  const RunPlan& plan_;
  const emulator::DiscImage& disc_;
  const HostRecord& host_;
  std::vector<std::string> problems_;
  std::size_t matched_ = 0;
  std::map<std::string, const FileEvents*> lastWriter_;
};

}  // namespace

RunVerdict CheckRun(const RunPlan& plan, const emulator::DiscImage& disc, const HostRecord& host,
                    const std::vector<Event>& events) {
  return Checker(plan, disc, host).Check(events);
}

}  // namespace pelorin::soak
