/*
 * Turns the text of a CUE sheet into a disc image in two passes. The first reads the sheet line by
 * line, splits each line into tokens and hands them to a command handler, which records tracks
 * with positions counted in frames of their file. The second, run once the whole sheet is read,
 * converts those positions to disc addresses, because where a track ends depends on the track
 * after it. The first step to fail leaves its message in a shared string and ends the parse.
 * Results are moved out, so a parser serves one sheet.
 */
#include "emulator/disc/cue_sheet.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "cd/frame_sizes.h"
#include "emulator/disc/bin_file.h"
#include "emulator/disc/cd_text_packs.h"
#include "emulator/disc/small_text_file.h"

namespace pelorin::emulator {
namespace {

// The TooLarge message in ReadSheet spells this limit out as 1 MiB, so the two have to change
// together.
constexpr std::size_t kMaxSheetBytes = 1 << 20;

// One FILE line. Its place in files_ is the index that tracks and file segments refer to, so
// entries are never removed or reordered.
struct CueFile {
  std::string name;  // as the sheet wrote it
  std::unique_ptr<BinFile> bin;
  std::int32_t frames = 0;
};

// INDEX 02 and later: file frames, as the sheet gives them.
struct CueIndex {
  int number = 0;
  std::int32_t position = 0;
  // Kept so that Resolve can name the right line when it compares the position with the file's
  // length.
  int line = 0;
};

// A TRACK as the sheet describes it, filled in by the commands after it. Positions are still
// relative to the file; Resolve makes a Track with disc addresses from it.
struct CueTrack {
  int number = 0;
  TrackMode mode = TrackMode::Audio;
  int line = 0;
  int fileIndex = 0;
  std::int32_t index0 = -1;  // file frames; -1 when the sheet gives none
  std::int32_t index1 = -1;
  int index1Line = 0;
  // Starting at -1 lets INDEX 00 pass the test for rising numbers, and tells PREGAP that no INDEX
  // has been seen yet.
  int lastIndexNumber = -1;
  std::vector<CueIndex> laterIndexes;
  // Silence that is in no file, unlike the stretch from INDEX 00 to INDEX 01, which is read from
  // the file.
  std::int32_t pregap = 0;
  std::int32_t postgap = 0;
  bool copyPermitted = false;
  bool preEmphasis = false;
  bool fourChannel = false;
  std::string isrc;
  TextFields text;
};

std::string Upper(std::string_view text) {
  std::string result(text);
  // The cast to unsigned char is needed: toupper is undefined for the negative values that bytes
  // above 0x7F have where char is signed.
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// The whole text has to be one decimal number: "07" gives 7, while "7x", "+7" and "" give nothing.
// A minus sign is accepted, so callers check the lower bound themselves.
std::optional<int> ParseNumber(std::string_view text) {
  int value = 0;
  const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (code != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// "mm:ss:ff" to frames.
std::optional<std::int32_t> ParseTime(std::string_view text) {
  const auto first = text.find(':');
  // Without a first colon this search starts at npos and finds nothing either.
  const auto second = text.find(':', first == std::string_view::npos ? first : first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
  const auto minutes = ParseNumber(text.substr(0, first));
  const auto seconds = ParseNumber(text.substr(first + 1, second - first - 1));
  // A third colon would end up in this last part, where ParseNumber refuses it.
  const auto frames = ParseNumber(text.substr(second + 1));
  if (!minutes || !seconds || !frames || *minutes < 0 || *minutes > 999 || *seconds < 0 || *seconds > 59 ||
      *frames < 0 || *frames > 74) {
    return std::nullopt;
  }
  // With 75 frames to a second, "02:10:05" is (2 * 60 + 10) * 75 + 5 = 9755. The largest time
  // accepted, 999:59:74, is 4499999 frames and fits 32 bits easily.
  return (*minutes * 60 + *seconds) * kFramesPerSecond + *frames;
}

// Holds the state of one parse. Commands act on the last entry of files_ and cueTracks_, which is
// why the order of lines in the sheet matters.
class CueParser {
 public:
  explicit CueParser(std::string path) : path_(std::move(path)) {}

  std::shared_ptr<const DiscImage> Parse(std::string& error) {
    std::string text;
    if (!ReadSheet(text)) {
      error = error_;
      return nullptr;
    }
    // The order is fixed: Finish makes sure that the last track has its INDEX 01, and Resolve
    // calculates with index1 without testing for -1.
    if (!ParseText(text) || !Finish() || !Resolve()) {
      error = error_;
      return nullptr;
    }
    // The false marks the image as not recordable.
    return std::make_shared<const DiscImage>(std::move(tracks_), std::move(segments_), std::move(bins_), false,
                                             std::move(metadata_));
  }

 private:
  bool Fail(int line, const std::string& reason) {
    error_ = path_ + ":" + std::to_string(line) + ": " + reason;
    return false;
  }

  bool ReadSheet(std::string& text) {
    switch (ReadSmallTextFile(path_, kMaxSheetBytes, text)) {
      case TextFileRead::Read: break;
      case TextFileRead::CannotOpen: error_ = path_ + ": cannot open the sheet"; return false;
      case TextFileRead::NotRegularFile: error_ = path_ + ": the sheet is not a regular file"; return false;
      case TextFileRead::TooLarge: error_ = path_ + ": the sheet is larger than 1 MiB"; return false;
    }
    // A UTF-8 byte order mark would otherwise stick to the first word and make it an unknown
    // command.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return true;
  }

  // Lines end in LF or CR LF, and the last one needs no ending. Blank lines are counted too, so
  // the numbers in messages match what an editor shows.
  bool ParseText(std::string_view text) {
    int line = 0;
    while (!text.empty()) {
      ++line;
      const auto newline = text.find('\n');
      std::string_view current = text.substr(0, newline);
      text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
      if (!current.empty() && current.back() == '\r') current.remove_suffix(1);
      // Tokens are views into the sheet's text, which Parse keeps alive; commands copy into
      // strings what has to outlive it.
      std::vector<std::string_view> tokens;
      if (!Tokenize(line, current, tokens)) return false;
      if (!tokens.empty() && !ParseCommand(line, tokens)) return false;
    }
    lines_ = line;
    return true;
  }

  // Splits at white space, except inside double quotes, which know no escape. The line FILE "My
  // Disc.bin" BINARY gives FILE, My Disc.bin and BINARY. A quote opens a quoted token only where a
  // token starts; inside a bare word it is an ordinary character. An empty pair of quotes gives an
  // empty token.
  bool Tokenize(int line, std::string_view text, std::vector<std::string_view>& tokens) {
    std::size_t at = 0;
    while (true) {
      while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
      if (at == text.size()) return true;
      if (text[at] == '"') {
        const auto close = text.find('"', at + 1);
        if (close == std::string_view::npos) return Fail(line, "unterminated quote");
        tokens.push_back(text.substr(at + 1, close - at - 1));
        at = close + 1;
      } else {
        const std::size_t begin = at;
        while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        tokens.push_back(text.substr(begin, at - begin));
      }
    }
  }

  bool ParseCommand(int line, const std::vector<std::string_view>& tokens) {
    const std::string command = Upper(tokens[0]);
    if (command == "FILE") return ParseFile(line, tokens);
    if (command == "TRACK") return ParseTrack(line, tokens);
    if (command == "INDEX") return ParseIndex(line, tokens);
    if (command == "PREGAP" || command == "POSTGAP") return ParseGap(line, command, tokens);
    if (command == "FLAGS") return ParseFlags(line, tokens);
    if (command == "CATALOG") return ParseCatalog(line, tokens);
    if (command == "ISRC") return ParseIsrc(line, tokens);
    if (command == "TITLE") return ParseCdText(line, command, tokens, &TextFields::title);
    if (command == "PERFORMER") return ParseCdText(line, command, tokens, &TextFields::performer);
    if (command == "SONGWRITER") return ParseCdText(line, command, tokens, &TextFields::songwriter);
    static constexpr std::string_view kSkipped[] = {"REM",     "COMPOSER",   "ARRANGER",
                                                    "MESSAGE", "CDTEXTFILE", "UPC_EAN"};
    // These names pass without a look at their arguments. A name that is neither handled nor
    // listed is an error, so a misspelt command does not silently lose data.
    if (std::find(std::begin(kSkipped), std::end(kSkipped), command) != std::end(kSkipped)) return true;
    return Fail(line, "unknown command '" + std::string(tokens[0]) + "'");
  }

  bool ParseFile(int line, const std::vector<std::string_view>& tokens) {
    if (tokens.size() != 3) return Fail(line, "FILE needs a name and a type");
    const std::string name(tokens[1]);
    const std::string type = Upper(tokens[2]);
    if (type != "BINARY") return Fail(line, "unsupported file type '" + std::string(tokens[2]) + "' (only BINARY)");
    // A sheet is outside input: it may only name files beside it or below it.
    const std::filesystem::path relative(name);
    // A part equal to ".." is refused even in "a/../b.bin", which would stay below the sheet.
    // has_root_path covers absolute paths and, on Windows, drive letters.
    const bool climbs = std::any_of(relative.begin(), relative.end(), [](const auto& part) { return part == ".."; });
    if (name.empty() || relative.has_root_path() || climbs) {
      return Fail(line, "FILE must name a file beside the sheet or below it: '" + name + "'");
    }
    // For a sheet given as a bare file name parent_path is empty, and the BIN is looked up from
    // the current directory.
    const std::string resolved = (std::filesystem::path(path_).parent_path() / relative).string();
    std::string why;
    auto bin = BinFile::Open(resolved, why);
    if (bin == nullptr) return Fail(line, "'" + name + "' " + why);
    if (bin->Size() % kFrameBytes != 0) {
      return Fail(line, "'" + name + "' is " + std::to_string(bin->Size()) +
                            " bytes, not a whole number of 2352-byte frames");
    }
    // Tested before the cast below, which could not hold a larger count. An empty file passes with
    // 0 frames; Resolve then refuses a track in it, since no INDEX 01 lies below 0.
    if (bin->Size() / kFrameBytes > INT32_MAX) return Fail(line, "'" + name + "' is too large for a disc");
    const auto frames = static_cast<std::int32_t>(bin->Size() / kFrameBytes);
    files_.push_back({name, std::move(bin), frames});
    return true;
  }

  // Opens a track in the latest FILE and makes it the target of the commands up to the next TRACK.
  // The first number may be anything from 1 to 99; after that each is one higher than the last.
  bool ParseTrack(int line, const std::vector<std::string_view>& tokens) {
    if (files_.empty()) return Fail(line, "TRACK before any FILE");
    if (tokens.size() != 3) return Fail(line, "TRACK needs a number and a mode");
    const auto number = ParseNumber(tokens[1]);
    if (!number || *number < 1 || *number > 99) return Fail(line, "bad track number '" + std::string(tokens[1]) + "'");
    if (!cueTracks_.empty()) {
      // A new TRACK closes the previous one, so a missing INDEX 01 shows here. Finish does the
      // same for the last track, which no TRACK follows.
      if (!CheckHasIndex1(cueTracks_.back())) return false;
      if (*number != cueTracks_.back().number + 1) {
        return Fail(line, "track " + std::to_string(*number) + " does not follow track " +
                              std::to_string(cueTracks_.back().number));
      }
    }
    const std::string mode = Upper(tokens[2]);
    CueTrack track;
    if (mode == "AUDIO") {
      track.mode = TrackMode::Audio;
    } else if (mode == "MODE1/2352") {
      track.mode = TrackMode::Mode1;
    } else {
      return Fail(line, "unsupported track mode '" + std::string(tokens[2]) + "'");
    }
    track.number = *number;
    track.line = line;
    track.fileIndex = static_cast<int>(files_.size()) - 1;
    cueTracks_.push_back(track);
    return true;
  }

  // Numbers have to rise within a track, though a jump such as 01 to 03 is allowed, and positions
  // have to rise through all tracks of a file. Resolve depends on the second rule, since it ends a
  // track where the next one in the file begins.
  bool ParseIndex(int line, const std::vector<std::string_view>& tokens) {
    if (cueTracks_.empty()) return Fail(line, "INDEX before any TRACK");
    if (tokens.size() != 3) return Fail(line, "INDEX needs a number and a time");
    CueTrack& track = cueTracks_.back();
    const auto number = ParseNumber(tokens[1]);
    if (!number || *number < 0 || *number > 99) return Fail(line, "bad index number '" + std::string(tokens[1]) + "'");
    const auto position = ParseTime(tokens[2]);
    if (!position) return Fail(line, "malformed time '" + std::string(tokens[2]) + "'");
    if (*number <= track.lastIndexNumber) return Fail(line, "INDEX numbers of a track must increase");
    if (track.fileIndex != static_cast<int>(files_.size()) - 1) {
      return Fail(line, "INDEX of track " + std::to_string(track.number) + " in another FILE than its TRACK");
    }
    // Positions start over in a new file, so the last one counts only if it came from the same
    // file. An equal position is refused as well, which keeps neighbouring tracks at least one
    // frame apart.
    if (*position <= lastPosition_ && track.fileIndex == lastPositionFile_) {
      return Fail(line, "INDEX " + std::string(tokens[1]) + " at " + std::string(tokens[2]) +
                            " is not after the previous INDEX of the file");
    }
    if (*number == 1) {
      track.index1 = *position;
      track.index1Line = line;
    } else if (*number == 0) {
      track.index0 = *position;
    } else if (track.index1 < 0) {
      // Since numbers rise, INDEX 01 could no longer follow once a higher number was taken.
      return Fail(line, "INDEX " + std::string(tokens[1]) + " before INDEX 01");
    } else {
      track.laterIndexes.push_back({*number, *position, line});
    }
    track.lastIndexNumber = *number;
    lastPosition_ = *position;
    lastPositionFile_ = track.fileIndex;
    return true;
  }

  // The times are silence to insert, and a repeated command in the same track replaces the earlier
  // time.
  bool ParseGap(int line, const std::string& command, const std::vector<std::string_view>& tokens) {
    if (cueTracks_.empty()) return Fail(line, command + " before any TRACK");
    if (tokens.size() != 2) return Fail(line, command + " needs a time");
    const auto frames = ParseTime(tokens[1]);
    if (!frames) return Fail(line, "malformed time '" + std::string(tokens[1]) + "'");
    CueTrack& track = cueTracks_.back();
    if (command == "PREGAP") {
      if (track.lastIndexNumber >= 0) return Fail(line, "PREGAP must come before the track's first INDEX");
      track.pregap = *frames;
    } else {
      if (track.index1 < 0) return Fail(line, "POSTGAP must come after the track's INDEX 01");
      track.postgap = *frames;
    }
    return true;
  }

  bool ParseFlags(int line, const std::vector<std::string_view>& tokens) {
    if (cueTracks_.empty()) return Fail(line, "FLAGS before any TRACK");
    CueTrack& track = cueTracks_.back();
    // A line may name several flags or none, and flags from several lines add up because nothing
    // clears them. SCMS is accepted but leaves no trace in the track.
    for (std::size_t i = 1; i < tokens.size(); ++i) {
      const std::string flag = Upper(tokens[i]);
      if (flag == "DCP") {
        track.copyPermitted = true;
      } else if (flag == "PRE") {
        track.preEmphasis = true;
      } else if (flag == "4CH") {
        track.fourChannel = true;
      } else if (flag != "SCMS") {
        return Fail(line, "unknown flag '" + std::string(tokens[i]) + "'");
      }
    }
    return true;
  }

  bool ParseCatalog(int line, const std::vector<std::string_view>& tokens) {
    if (!cueTracks_.empty()) return Fail(line, "CATALOG must come before the first TRACK");
    if (tokens.size() != 2) return Fail(line, "CATALOG needs a number");
    if (!IsCatalogNumber(tokens[1])) {
      return Fail(line, "bad catalog number '" + std::string(tokens[1]) + "' (13 digits)");
    }
    metadata_.catalog = std::string(tokens[1]);
    return true;
  }

  bool ParseIsrc(int line, const std::vector<std::string_view>& tokens) {
    if (cueTracks_.empty()) return Fail(line, "ISRC before any TRACK");
    if (tokens.size() != 2) return Fail(line, "ISRC needs a code");
    if (!IsIsrc(tokens[1])) {
      return Fail(line, "bad ISRC '" + std::string(tokens[1]) + "' (5 capital letters or digits, then 7 digits)");
    }
    cueTracks_.back().isrc = std::string(tokens[1]);
    return true;
  }

  // Before the first TRACK a text is the disc's, after it the track's.
  bool ParseCdText(int line, const std::string& command, const std::vector<std::string_view>& tokens,
                   std::string TextFields::*field) {
    if (tokens.size() != 2) return Fail(line, command + " needs one text, in quotes when it has spaces");
    // Checked here because CdTextTooLarge, which Resolve calls, requires texts that passed this
    // test.
    if (!CdTextCanCarry(tokens[1])) {
      return Fail(line, command + " has a character that CD-Text cannot carry (printable ISO 8859-1, in UTF-8)");
    }
    TextFields& text = cueTracks_.empty() ? metadata_.text : cueTracks_.back().text;
    // The member pointer selects the field, so one function serves three commands. A repeated
    // command overwrites the earlier text.
    text.*field = std::string(tokens[1]);
    return true;
  }

  // Names the TRACK line, since there is no INDEX line to point at.
  bool CheckHasIndex1(const CueTrack& track) {
    if (track.index1 >= 0) return true;
    return Fail(track.line, "track " + std::to_string(track.number) + " has no INDEX 01");
  }

  bool Finish() {
    if (cueTracks_.empty()) return Fail(lines_, "no TRACK in the sheet");
    return CheckHasIndex1(cueTracks_.back());
  }

  // Lays the tracks out: each file's frames follow the previous file's, PREGAP and POSTGAP add
  // silence, and the first track of a file owns the file from its first frame.
  bool Resolve() {
    // Every frame of every file is laid out once, with the gaps between: that total must stay
    // an address, however large the files.
    std::int64_t total = 0;
    for (const auto& file : files_) total += file.frames;
    for (const auto& cue : cueTracks_) total += std::int64_t{cue.pregap} + cue.postgap;
    if (total > kLastLeadOut) return Fail(lines_, "the disc would end past frame " + std::to_string(kLastLeadOut));
    // The disc address of the next frame to lay out. Take a file of 1000 frames, track 1 with
    // INDEX 01 at 0, track 2 with INDEX 00 at 400 and INDEX 01 at 550. Track 1 gets file frames 0
    // to 399 and ends at 400. Track 2 gets 400 to 999, starts at 400 + (550 - 400) = 550 and ends
    // at 1000. With a PREGAP of 150 in track 2, its file frames move to address 550, its start to
    // 700 and its end to 1150.
    std::int32_t lba = 0;
    for (std::size_t i = 0; i < cueTracks_.size(); ++i) {
      const CueTrack& cue = cueTracks_[i];
      const CueFile& file = files_[static_cast<std::size_t>(cue.fileIndex)];
      const bool firstInFile = i == 0 || cueTracks_[i - 1].fileIndex != cue.fileIndex;
      const bool lastInFile = i + 1 == cueTracks_.size() || cueTracks_[i + 1].fileIndex != cue.fileIndex;
      // A later track begins at its INDEX 00 when it has one. The end of the track before is
      // chosen in the same way, so no file frame between them is lost or used twice.
      const std::int32_t dataBegin = firstInFile ? 0 : (cue.index0 >= 0 ? cue.index0 : cue.index1);
      const std::int32_t dataEnd =
          lastInFile ? file.frames : (cueTracks_[i + 1].index0 >= 0 ? cueTracks_[i + 1].index0 : cueTracks_[i + 1].index1);
      // A next track whose INDEX 00 lies past the file needs no test here: its INDEX 01 is later
      // still and fails in the next round, before an image is built.
      if (cue.index1 >= file.frames) {
        return Fail(cue.index1Line, "'" + file.name + "' holds " + std::to_string(file.frames) +
                                        " frames, but track " + std::to_string(cue.number) + " starts at frame " +
                                        std::to_string(cue.index1));
      }
      Track track;
      track.number = cue.number;
      track.mode = cue.mode;
      track.copyPermitted = cue.copyPermitted;
      track.preEmphasis = cue.preEmphasis;
      track.fourChannel = cue.fourChannel;
      track.isrc = cue.isrc;
      track.text = cue.text;
      // Taken before the silence is added, so the pregap covers both the PREGAP silence and the
      // file frames ahead of INDEX 01.
      track.pregapStart = lba;
      AddSilence(lba, cue.pregap);
      for (const CueIndex& index : cue.laterIndexes) {
        if (index.position >= file.frames) {
          return Fail(index.line, "'" + file.name + "' holds " + std::to_string(file.frames) + " frames, but INDEX " +
                                      (index.number < 10 ? "0" : "") + std::to_string(index.number) + " of track " +
                                      std::to_string(cue.number) + " is at frame " + std::to_string(index.position));
        }
        // At this point lba is past the PREGAP silence but not yet past the file frames, so it is
        // the disc address of dataBegin. The track's start below relies on the same moment.
        track.laterIndexes.push_back({index.number, lba + (index.position - dataBegin)});
      }
      segments_.push_back({.kind = FrameSegment::Kind::File,
                           .first = lba,
                           .frames = dataEnd - dataBegin,
                           .fileIndex = cue.fileIndex,
                           .fileOffset = static_cast<std::int64_t>(dataBegin) * kFrameBytes});
      track.start = lba + (cue.index1 - dataBegin);
      lba += dataEnd - dataBegin;
      AddSilence(lba, cue.postgap);
      track.end = lba;
      tracks_.push_back(track);
    }
    // The size can be judged only now, when the texts of all tracks are collected.
    if (const std::string tooLarge = CdTextTooLarge(metadata_.text, tracks_); !tooLarge.empty()) {
      return Fail(lines_, tooLarge);
    }
    // The order of files_ is kept, so the fileIndex in the segments stays right even when a FILE
    // has no track.
    for (auto& file : files_) bins_.push_back(std::move(file.bin));
    return true;
  }

  // Moves the caller's lba past the silence it appends. Zero frames add nothing, which keeps empty
  // segments out of the list.
  void AddSilence(std::int32_t& lba, std::int32_t frames) {
    if (frames == 0) return;
    segments_.push_back({.kind = FrameSegment::Kind::Silence, .first = lba, .frames = frames});
    lba += frames;
  }

  std::string path_;
  std::string error_;
  // Number of lines read, used for errors that concern the sheet as a whole.
  int lines_ = 0;
  std::vector<CueFile> files_;
  std::vector<CueTrack> cueTracks_;
  // Position and file of the latest INDEX, kept from track to track so that the order can be
  // checked through a whole file.
  std::int32_t lastPosition_ = -1;
  int lastPositionFile_ = -1;
  // The parts of the image. metadata_ fills up during parsing, the others in Resolve, and Parse
  // moves them all out.
  std::vector<Track> tracks_;
  std::vector<FrameSegment> segments_;
  std::vector<std::unique_ptr<BinFile>> bins_;
  DiscMetadata metadata_;
};

}  // namespace

std::shared_ptr<const DiscImage> ParseCueSheet(const std::string& path, std::string& error) {
  return CueParser(path).Parse(error);
}

}  // namespace pelorin::emulator
