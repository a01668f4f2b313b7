#include "emulator/description/description_file.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

#include "cd/frame_sizes.h"
#include "emulator/description/profile_names.h"
#include "emulator/disc/cd_text_packs.h"
#include "emulator/disc/small_text_file.h"

namespace pelorin::emulator {
namespace {

using Json = nlohmann::json;
constexpr std::size_t kMaxFileBytes = 1 << 20;

// Walks the document; the first problem found becomes the error, with the place it was found.
class DescriptionReader {
 public:
  DescriptionReader(std::string path, std::string& error) : path_(std::move(path)), error_(error) {}

  std::optional<DriveDescription> Read() {
    Json document;
    if (!Parse(document)) return std::nullopt;
    DriveDescription description;
    if (!document.is_object()) return Fail("", "expected an object"), std::nullopt;
    if (!Keys(document, "", {"disc", "profile", "faults"})) return std::nullopt;
    if (!document.contains("disc")) return Fail("", "no \"disc\""), std::nullopt;
    if (!ReadDisc(document["disc"], description.disc)) return std::nullopt;
    if (document.contains("profile") && !ReadProfile(document["profile"], description.profile)) return std::nullopt;
    if (document.contains("faults") && !ReadFaults(document["faults"], description.faults)) return std::nullopt;
    return description;
  }

 private:
  bool Fail(const std::string& where, const std::string& reason) {
    error_ = path_ + ": " + (where.empty() ? "" : where + ": ") + reason;
    return false;
  }

  bool Parse(Json& document) {
    std::string text;
    switch (ReadSmallTextFile(path_, kMaxFileBytes, text)) {
      case TextFileRead::Read: break;
      case TextFileRead::CannotOpen: return Fail("", "cannot open the file");
      case TextFileRead::NotRegularFile: return Fail("", "not a regular file");
      case TextFileRead::TooLarge: return Fail("", "the file is larger than 1 MiB");
    }
    try {
      document = Json::parse(text);
    } catch (const Json::exception& e) {
      // Not only syntax: a number too large for a double (1e400) is refused with another error.
      const std::string what = e.what();
      const auto tag = what.find("] ");
      return Fail("", "not valid JSON: " + (tag == std::string::npos ? what : what.substr(tag + 2)));
    }
    return true;
  }

  static std::string Member(const std::string& where, std::string_view key) {
    return where.empty() ? std::string(key) : where + "." + std::string(key);
  }

  bool Keys(const Json& object, const std::string& where, std::initializer_list<std::string_view> allowed) {
    for (const auto& [key, value] : object.items()) {
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
        return Fail(where.empty() ? key : Member(where, key), "unknown key");
      }
    }
    return true;
  }

  bool Object(const Json& value, const std::string& where) {
    return value.is_object() || Fail(where, "expected an object");
  }

  template <typename Number>
  bool Integer(const Json& object, std::string_view key, const std::string& where, Number& out,
               std::int64_t min = std::numeric_limits<Number>::min(),
               std::int64_t max = std::numeric_limits<Number>::max()) {
    const std::string at = Member(where, key);
    if (!object.contains(key)) return true;
    const Json& value = object[std::string(key)];
    if (!value.is_number_integer()) return Fail(at, "expected a whole number");
    // A whole number above the signed range would come back wrapped round (2^64 - 4 as -4).
    // JSON's non-negative numbers come as unsigned, and a minimum above 0 holds for them too.
    const bool outOfRange = value.is_number_unsigned()
                                ? value.get<std::uint64_t>() > static_cast<std::uint64_t>(max) ||
                                      static_cast<std::int64_t>(value.get<std::uint64_t>()) < min
                                : value.get<std::int64_t>() < min || value.get<std::int64_t>() > max;
    if (outOfRange) {
      return Fail(at, "must be from " + std::to_string(min) + " to " + std::to_string(max));
    }
    out = static_cast<Number>(value.get<std::int64_t>());
    return true;
  }

  bool Boolean(const Json& object, std::string_view key, const std::string& where, bool& out) {
    if (!object.contains(key)) return true;
    const Json& value = object[std::string(key)];
    if (!value.is_boolean()) return Fail(Member(where, key), "expected true or false");
    out = value.get<bool>();
    return true;
  }

  bool Text(const Json& object, std::string_view key, const std::string& where, std::string& out) {
    if (!object.contains(key)) return true;
    const Json& value = object[std::string(key)];
    if (!value.is_string()) return Fail(Member(where, key), "expected a string");
    out = value.get<std::string>();
    return true;
  }

  // A count, or "always".
  bool Count(const Json& object, std::string_view key, const std::string& where, std::uint32_t& out) {
    if (object.contains(key) && object[std::string(key)] == "always") {
      out = kAlways;
      return true;
    }
    return Integer(object, key, where, out, 0, kAlways - 1);
  }

  bool Sense(const Json& object, const std::string& where, SenseTriple& out, bool required) {
    if (!object.contains("sense")) return !required || Fail(where, "no \"sense\"");
    const Json& value = object["sense"];
    if (!value.is_string() || !ParseSense(value.get<std::string>(), out)) {
      return Fail(Member(where, "sense"), "expected \"KK/AA/QQ\" in hexadecimal");
    }
    return true;
  }

  bool Opcode(const Json& object, const std::string& where, std::uint8_t& out) {
    if (!object.contains("opcode")) return Fail(where, "no \"opcode\"");
    const Json& value = object["opcode"];
    if (value.is_string()) {
      const std::string text = value.get<std::string>();
      std::size_t used = 0;
      unsigned long number = 0;
      try {
        number = std::stoul(text, &used, 16);
      } catch (const std::exception&) {
        used = 0;
      }
      if (text.rfind("0x", 0) != 0 || used != text.size() || number > 0xFF) {
        return Fail(Member(where, "opcode"), "expected a byte, such as 190 or \"0xBE\"");
      }
      out = static_cast<std::uint8_t>(number);
      return true;
    }
    if (!value.is_number_integer()) return Fail(Member(where, "opcode"), "expected a byte, such as 190 or \"0xBE\"");
    return Integer(object, "opcode", where, out, 0, 0xFF);
  }

  template <typename Each>
  bool List(const Json& object, std::string_view key, const std::string& where, Each each) {
    if (!object.contains(key)) return true;
    const Json& value = object[std::string(key)];
    const std::string at = Member(where, key);
    if (!value.is_array()) return Fail(at, "expected a list");
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (!each(value[i], at + "[" + std::to_string(i) + "]")) return false;
    }
    return true;
  }

  // One of a few words, looked up by name; `expected` lists them for the error.
  template <typename Lookup, typename Value>
  bool Word(const Json& object, std::string_view key, const std::string& where, Lookup lookup, const char* expected,
            Value& out) {
    if (!object.contains(key)) return true;
    const Json& value = object[std::string(key)];
    const auto found = value.is_string() ? lookup(value.get<std::string>()) : std::nullopt;
    if (!found) return Fail(Member(where, key), std::string("expected ") + expected);
    out = *found;
    return true;
  }

  template <typename Lookup, typename Use>
  bool Names(const Json& object, std::string_view key, const std::string& where, const char* kind, Lookup lookup,
             Use use) {
    return List(object, key, where, [&](const Json& item, const std::string& at) {
      const auto found = item.is_string() ? lookup(item.get<std::string>()) : std::nullopt;
      if (!found) return Fail(at, std::string("unknown ") + kind + (item.is_string() ? " '" + item.get<std::string>() + "'" : ""));
      use(*found);
      return true;
    });
  }

  // A code that `valid` accepts; `form` says what one looks like.
  bool Code(const Json& object, std::string_view key, const std::string& where, bool (*valid)(std::string_view),
            const char* form, std::string& out) {
    if (!object.contains(key)) return true;
    const Json& value = object[std::string(key)];
    if (!value.is_string() || !valid(value.get<std::string>())) return Fail(Member(where, key), form);
    out = value.get<std::string>();
    return true;
  }

  bool CdText(const Json& object, const std::string& where, TextFields& out) {
    if (!object.contains("cd_text")) return true;
    const Json& text = object["cd_text"];
    const std::string at = Member(where, "cd_text");
    if (!Object(text, at) || !Keys(text, at, {"title", "performer", "songwriter"})) return false;
    for (const auto& [key, field] : {std::pair{"title", &TextFields::title},
                                     std::pair{"performer", &TextFields::performer},
                                     std::pair{"songwriter", &TextFields::songwriter}}) {
      if (!Text(text, key, at, out.*field)) return false;
      if (!CdTextCanCarry(out.*field)) {
        return Fail(Member(at, key), "has a character that CD-Text cannot carry (printable ISO 8859-1)");
      }
    }
    return true;
  }

  bool ReadDisc(const Json& disc, std::shared_ptr<const DiscImage>& out) {
    const std::string where = "disc";
    if (!Object(disc, where) ||
        !Keys(disc, where, {"sample", "cue", "tracks", "seed", "recordable", "catalog", "cd_text"})) {
      return false;
    }
    const int kinds = static_cast<int>(disc.contains("sample")) + static_cast<int>(disc.contains("cue")) +
                      static_cast<int>(disc.contains("tracks"));
    if (kinds != 1) return Fail(where, "give exactly one of \"sample\", \"cue\" and \"tracks\"");
    if (!disc.contains("tracks") && (disc.contains("catalog") || disc.contains("cd_text"))) {
      return Fail(where, "\"catalog\" and \"cd_text\" describe a disc of \"tracks\" (a sheet has CATALOG and TITLE)");
    }
    if (disc.contains("sample")) {
      bool sample = false;
      if (!Boolean(disc, "sample", where, sample)) return false;
      if (!sample) return Fail(Member(where, "sample"), "must be true");
      out = DiscImage::Sample();
      return true;
    }
    if (disc.contains("cue")) {
      std::string cue;
      if (!Text(disc, "cue", where, cue)) return false;
      const std::filesystem::path sheet = std::filesystem::path(path_).parent_path() / cue;
      std::string why;
      out = DiscImage::FromCueSheet(sheet.string(), why);
      return out != nullptr || Fail(Member(where, "cue"), why);
    }
    SyntheticLayout layout;
    if (!Integer(disc, "seed", where, layout.seed) || !Boolean(disc, "recordable", where, layout.recordable) ||
        !Code(disc, "catalog", where, IsCatalogNumber, "expected 13 digits", layout.metadata.catalog) ||
        !CdText(disc, where, layout.metadata.text)) {
      return false;
    }
    const bool listed = List(disc, "tracks", where, [&](const Json& item, const std::string& at) {
      SyntheticTrack track;
      if (!Object(item, at) ||
          !Keys(item, at,
                {"frames", "data", "copy_permitted", "pre_emphasis", "pregap_frames", "session", "isrc", "indexes",
                 "cd_text"})) {
        return false;
      }
      if (!item.contains("frames")) return Fail(at, "no \"frames\"");
      const bool read = Integer(item, "frames", at, track.frames, 1) && Boolean(item, "data", at, track.data) &&
                        Boolean(item, "copy_permitted", at, track.copyPermitted) &&
                        Boolean(item, "pre_emphasis", at, track.preEmphasis) &&
                        Integer(item, "pregap_frames", at, track.pregapFrames, 0) &&
                        Integer(item, "session", at, track.session, 1, 99) &&
                        Code(item, "isrc", at, IsIsrc, "expected 5 capital letters or digits, then 7 digits",
                             track.isrc) &&
                        CdText(item, at, track.text) &&
                        List(item, "indexes", at, [&](const Json& index, const std::string& indexAt) {
                          if (!index.is_number_integer() || index.get<std::int64_t>() < 1) {
                            return Fail(indexAt, "expected a frame after the track's INDEX 01");
                          }
                          track.laterIndexFrames.push_back(index.get<std::int32_t>());
                          return true;
                        });
      layout.tracks.push_back(track);
      return read;
    });
    if (!listed) return false;
    std::string why;
    out = DiscImage::Synthetic(layout, &why);
    return out != nullptr || Fail(Member(where, "tracks"), why);
  }

  bool ReadProfile(const Json& profile, DriveProfile& out) {
    const std::string where = "profile";
    if (!Object(profile, where) ||
        !Keys(profile, where,
              {"vendor", "product", "revision", "mechanism", "capabilities", "max_read_speed_kbps",
               "max_write_speed_kbps", "buffer_kb", "volume_levels", "read_commands", "ten_byte_mode_commands",
               "six_byte_mode_commands", "read_cd_leaves_buffer_untouched", "accepts_unannounced_block_descriptor",
               "simulated_read_speed", "spindle", "spin_up_ms", "seek_settle_ms", "full_stroke_seek_ms",
               "command_overhead_us", "read_offset_samples", "overreads", "cache_frames", "c2",
               "sub_channel_with_audio"})) {
      return false;
    }
    if (!Text(profile, "vendor", where, out.vendor) || !Text(profile, "product", where, out.product) ||
        !Text(profile, "revision", where, out.revision)) {
      return false;
    }
    if (!Word(profile, "mechanism", where, MechanismNamed, "caddy, tray, popup, changer or magazine", out.mechanism) ||
        !Word(profile, "c2", where, C2QualityNamed, "accurate, none or wrong", out.c2Quality) ||
        !Word(profile, "spindle", where, SpindleNamed, "clv or cav", out.spindle)) {
      return false;
    }
    if (profile.contains("capabilities")) {
      out.capabilities = {};
      if (!Names(profile, "capabilities", where, "capability", CapabilityNamed, [&](CapabilityBit bit) {
            out.capabilities[static_cast<std::size_t>(bit.byte - 2)] |= static_cast<std::uint8_t>(1 << bit.bit);
          })) {
        return false;
      }
    }
    if (profile.contains("read_commands")) {
      out.readCommands.reset();
      if (!Names(profile, "read_commands", where, "read command", ReadCommandNamed,
                 [&](ReadCommand command) { out.readCommands.set(ReadCommandBit(command)); })) {
        return false;
      }
    }
    return Integer(profile, "max_read_speed_kbps", where, out.maxReadSpeedKBps) &&
           Integer(profile, "max_write_speed_kbps", where, out.maxWriteSpeedKBps) &&
           Integer(profile, "buffer_kb", where, out.bufferSizeKB) &&
           Integer(profile, "volume_levels", where, out.volumeLevels) &&
           Boolean(profile, "ten_byte_mode_commands", where, out.tenByteModeCommands) &&
           Boolean(profile, "six_byte_mode_commands", where, out.sixByteModeCommands) &&
           Boolean(profile, "read_cd_leaves_buffer_untouched", where, out.readCdLeavesBufferUntouched) &&
           Boolean(profile, "accepts_unannounced_block_descriptor", where, out.acceptsUnannouncedBlockDescriptor) &&
           Integer(profile, "simulated_read_speed", where, out.simulatedReadSpeed) &&
           Integer(profile, "spin_up_ms", where, out.spinUpMs) &&
           Integer(profile, "seek_settle_ms", where, out.seekSettleMs) &&
           Integer(profile, "full_stroke_seek_ms", where, out.fullStrokeSeekMs) &&
           Integer(profile, "command_overhead_us", where, out.commandOverheadUs) &&
           Integer(profile, "read_offset_samples", where, out.readOffsetSamples, -kMaxReadOffsetSamples,
                   kMaxReadOffsetSamples) &&
           Boolean(profile, "overreads", where, out.overreads) &&
           Boolean(profile, "sub_channel_with_audio", where, out.subChannelWithAudio) &&
           Integer(profile, "cache_frames", where, out.cacheFrames, 0, kMaxCacheFrames);
  }

  bool FrameRange(const Json& item, const std::string& at, std::int32_t& first, std::int32_t& end) {
    if (!item.contains("first_frame")) return Fail(at, "no \"first_frame\"");
    if (!Integer(item, "first_frame", at, first, 0)) return false;
    end = first + 1;
    if (!Integer(item, "end_frame", at, end)) return false;
    return end > first || Fail(Member(at, "end_frame"), "must be after first_frame");
  }

  bool Damage(const Json& faults, std::string_view key, const std::string& where, std::vector<DamageFault>& out) {
    return List(faults, key, where, [&](const Json& item, const std::string& at) {
      if (!Object(item, at) || !Keys(item, at, {"first_frame", "end_frame", "seed", "samples_per_frame"})) return false;
      out.emplace_back();
      DamageFault& added = out.back();
      return FrameRange(item, at, added.firstFrame, added.endFrame) && Integer(item, "seed", at, added.seed) &&
             Integer(item, "samples_per_frame", at, added.samplesPerFrame, 1, kSamplesPerFrame);
    });
  }

  bool ReadFaults(const Json& faults, FaultPlan& out) {
    const std::string where = "faults";
    if (!Object(faults, where) ||
        !Keys(faults, where,
              {"tray", "not_ready_commands", "jitter", "read_errors", "unstable", "corrupt", "failing_commands",
               "short_transfers", "bad_q_crc"})) {
      return false;
    }
    if (faults.contains("tray")) {
      const Json& tray = faults["tray"];
      if (tray == "loaded") {
        out.tray = TrayState::Loaded;
      } else if (tray == "empty") {
        out.tray = TrayState::Empty;
      } else if (tray == "open") {
        out.tray = TrayState::Open;
      } else {
        return Fail(Member(where, "tray"), "expected loaded, empty or open");
      }
    }
    return Integer(faults, "not_ready_commands", where, out.notReadyCommands) &&
           List(faults, "jitter", where,
                [&](const Json& item, const std::string& at) {
                  JitterFault fault;
                  if (!Object(item, at) || !Keys(item, at, {"first_frame", "end_frame", "shift_bytes", "reads"})) {
                    return false;
                  }
                  if (!item.contains("shift_bytes")) return Fail(at, "no \"shift_bytes\"");
                  out.jitter.push_back(fault);
                  JitterFault& added = out.jitter.back();
                  return FrameRange(item, at, added.firstFrame, added.endFrame) &&
                         Integer(item, "shift_bytes", at, added.shiftBytes, -kFrameBytes * 64, kFrameBytes * 64) &&
                         Count(item, "reads", at, added.reads);
                }) &&
           List(faults, "read_errors", where,
                [&](const Json& item, const std::string& at) {
                  if (!Object(item, at) ||
                      !Keys(item, at, {"first_frame", "end_frame", "failing_attempts", "sense"})) {
                    return false;
                  }
                  out.readErrors.emplace_back();
                  ReadErrorFault& added = out.readErrors.back();
                  return FrameRange(item, at, added.firstFrame, added.endFrame) &&
                         Count(item, "failing_attempts", at, added.failingAttempts) &&
                         Sense(item, at, added.sense, false);
                }) &&
           Damage(faults, "unstable", where, out.unstable) && Damage(faults, "corrupt", where, out.corrupt) &&
           List(faults, "bad_q_crc", where,
                [&](const Json& item, const std::string& at) {
                  if (!Object(item, at) || !Keys(item, at, {"first_frame", "end_frame", "every"})) return false;
                  out.badQCrc.emplace_back();
                  BadQCrcFault& added = out.badQCrc.back();
                  return FrameRange(item, at, added.firstFrame, added.endFrame) &&
                         Integer(item, "every", at, added.every, 1);
                }) &&
           List(faults, "failing_commands", where,
                [&](const Json& item, const std::string& at) {
                  if (!Object(item, at) || !Keys(item, at, {"opcode", "sense", "times"})) return false;
                  out.failingCommands.emplace_back();
                  CommandFault& added = out.failingCommands.back();
                  return Opcode(item, at, added.opcode) && Sense(item, at, added.sense, true) &&
                         Count(item, "times", at, added.times);
                }) &&
           List(faults, "short_transfers", where, [&](const Json& item, const std::string& at) {
             if (!Object(item, at) || !Keys(item, at, {"opcode", "max_bytes", "times"})) return false;
             if (!item.contains("max_bytes")) return Fail(at, "no \"max_bytes\"");
             out.shortTransfers.emplace_back();
             ShortTransferFault& added = out.shortTransfers.back();
             return Opcode(item, at, added.opcode) && Integer(item, "max_bytes", at, added.maxBytes) &&
                    Count(item, "times", at, added.times);
           });
  }

  std::string path_;
  std::string& error_;
};

}  // namespace

std::optional<DriveDescription> LoadDescriptionFile(const std::string& path, std::string& error) {
  return DescriptionReader(path, error).Read();
}

}  // namespace pelorin::emulator
