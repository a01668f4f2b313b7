#include "ripper/output/file_tags.h"

#include <attachedpictureframe.h>
#include <flacfile.h>
#include <flacpicture.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <textidentificationframe.h>
#include <tfilestream.h>
#include <uniquefileidentifierframe.h>
#include <xiphcomment.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "platform/file_storage.h"

namespace pelorin::ripper {
namespace {

// Where taggers read each field from in ID3v2: a frame of its own, or a TXXX frame under the
// description they give it. A field not listed goes in a TXXX frame under its own name
// (BARCODE, ACCURATERIPRESULT), as taggers keep what ID3 has no frame for.
struct Id3Field {
  std::string_view field;
  const char* frame;               // null: written with another field, or (UFID) a frame of its own kind
  const char* description = nullptr;
  std::string_view total = {};     // the field whose value follows this one's after a '/'
};
constexpr Id3Field kId3Fields[] = {
    {"TITLE", "TIT2"},
    {"ARTIST", "TPE1"},
    {"ARTISTSORT", "TSOP"},
    {"ALBUM", "TALB"},
    {"ALBUMARTIST", "TPE2"},
    {"ALBUMARTISTSORT", "TSO2"},
    {"TRACKNUMBER", "TRCK", nullptr, "TRACKTOTAL"},
    {"TRACKTOTAL", nullptr},
    {"DISCNUMBER", "TPOS", nullptr, "DISCTOTAL"},
    {"DISCTOTAL", nullptr},
    // The whole date; written as ID3v2.3's year and day frames when that version is asked for.
    {"DATE", "TDRC"},
    {"ISRC", "TSRC"},
    {"MUSICBRAINZ_DISCID", "TXXX", "MusicBrainz Disc Id"},
    {"MUSICBRAINZ_ALBUMID", "TXXX", "MusicBrainz Album Id"},
    {"MUSICBRAINZ_ALBUMARTISTID", "TXXX", "MusicBrainz Album Artist Id"},
    {"MUSICBRAINZ_ARTISTID", "TXXX", "MusicBrainz Artist Id"},
    {"MUSICBRAINZ_RELEASEGROUPID", "TXXX", "MusicBrainz Release Group Id"},
    {"MUSICBRAINZ_RELEASETRACKID", "TXXX", "MusicBrainz Release Track Id"},
    // Taggers match a file to its recording by this frame alone.
    {"MUSICBRAINZ_TRACKID", nullptr},
};
constexpr const char* kRecordingOwner = "http://musicbrainz.org";

TagLib::String Text(std::string_view utf8) { return TagLib::String(std::string(utf8), TagLib::String::UTF8); }

// The values of each field, in the order the fields first come.
std::vector<std::pair<std::string, std::vector<std::string>>> Grouped(const Comments& comments) {
  std::vector<std::pair<std::string, std::vector<std::string>>> fields;
  for (const auto& comment : comments) {
    const std::string& key = comment.first;
    const std::string& value = comment.second;
    auto found = std::find_if(fields.begin(), fields.end(), [&key](const auto& field) { return field.first == key; });
    if (found == fields.end()) found = fields.insert(fields.end(), {key, {}});
    found->second.push_back(value);
  }
  return fields;
}

std::string_view FirstValue(const Comments& comments, std::string_view field) {
  for (const auto& [key, value] : comments) {
    if (key == field) return value;
  }
  return {};
}

void SetXiph(TagLib::Ogg::XiphComment& tag, const Comments& comments) {
  for (const auto& [key, values] : Grouped(comments)) {
    tag.removeFields(Text(key));
    for (const std::string& value : values) tag.addField(Text(key), Text(value), false);
  }
}

// ID3v2.4 keeps several values of a text frame apart; ID3v2.3 cannot, and taggers join them
// with a '/' there.
TagLib::StringList Values(const std::vector<std::string>& values, Id3Version version) {
  TagLib::StringList list;
  if (version == Id3Version::V24) {
    for (const std::string& value : values) list.append(Text(value));
    return list;
  }
  std::string joined;
  for (const std::string& value : values) joined += (joined.empty() ? "" : "/") + value;
  list.append(Text(joined));
  return list;
}

void SetId3(TagLib::ID3v2::Tag& tag, const Comments& comments, Id3Version version) {
  using namespace TagLib::ID3v2;
  for (const auto& group : Grouped(comments)) {
    // Named, not bound: clang before 16 cannot capture a structured binding in a lambda.
    const std::string& key = group.first;
    const std::vector<std::string>& values = group.second;
    const auto* known = std::find_if(std::begin(kId3Fields), std::end(kId3Fields),
                                     [&key](const Id3Field& field) { return field.field == key; });
    if (known != std::end(kId3Fields) && known->frame == nullptr) {
      // An identifier holds 64 bytes at most; a longer one is no recording id.
      if (key != "MUSICBRAINZ_TRACKID" || values.front().size() > 64) continue;
      while (Frame* old = UniqueFileIdentifierFrame::findByOwner(&tag, kRecordingOwner)) tag.removeFrame(old);
      tag.addFrame(new UniqueFileIdentifierFrame(kRecordingOwner, TagLib::ByteVector(values.front().data(),
                                                                                      static_cast<unsigned>(values.front().size()))));
      continue;
    }
    const bool ownFrame = known != std::end(kId3Fields) && known->description == nullptr;
    if (!ownFrame) {
      const TagLib::String description = Text(known != std::end(kId3Fields) ? std::string_view(known->description) : key);
      while (Frame* old = UserTextIdentificationFrame::find(&tag, description)) tag.removeFrame(old);
      auto* frame = new UserTextIdentificationFrame(TagLib::String::UTF8);
      frame->setDescription(description);
      frame->setText(Values(values, version));
      tag.addFrame(frame);
      continue;
    }
    std::vector<std::string> texts = values;
    if (const auto total = FirstValue(comments, known->total); !total.empty()) (texts.front() += '/') += total;
    const TagLib::ByteVector id(known->frame);
    tag.removeFrames(id);
    auto* frame = new TextIdentificationFrame(id, TagLib::String::UTF8);
    frame->setText(Values(texts, version));
    tag.addFrame(frame);
  }
}

void SetId3Picture(TagLib::ID3v2::Tag& tag, const CoverImage& image) {
  using TagLib::ID3v2::AttachedPictureFrame;
  for (TagLib::ID3v2::Frame* frame : TagLib::ID3v2::FrameList(tag.frameList("APIC"))) {
    if (static_cast<AttachedPictureFrame*>(frame)->type() == AttachedPictureFrame::FrontCover) tag.removeFrame(frame);
  }
  auto* picture = new AttachedPictureFrame;
  picture->setTextEncoding(TagLib::String::UTF8);
  picture->setMimeType(image.mimeType);
  picture->setType(AttachedPictureFrame::FrontCover);
  picture->setPicture(TagLib::ByteVector(reinterpret_cast<const char*>(image.bytes.data()),
                                         static_cast<unsigned>(image.bytes.size())));
  tag.addFrame(picture);
}

void SetFlacPicture(TagLib::FLAC::File& file, const CoverImage& image) {
  for (TagLib::FLAC::Picture* old : file.pictureList()) {
    if (old->type() == TagLib::FLAC::Picture::FrontCover) file.removePicture(old, true);
  }
  auto* picture = new TagLib::FLAC::Picture;
  picture->setType(TagLib::FLAC::Picture::FrontCover);
  picture->setMimeType(image.mimeType);
  picture->setData(TagLib::ByteVector(reinterpret_cast<const char*>(image.bytes.data()),
                                      static_cast<unsigned>(image.bytes.size())));
  file.addPicture(picture);
}

TagLib::ID3v2::Version Version(Id3Version version) {
  return version == Id3Version::V23 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
}

}  // namespace

Result<Done> WriteFileTags(const std::string& path, AudioFormat format, const Comments& comments,
                           const TagStyle& style) {
  if (format == AudioFormat::Wav) return Done{};
  errno = 0;
  const int fd = platform::OpenMadeFileForUpdate(path);
  if (fd < 0) {
    return Result<Done>::Fail(path + ": cannot be opened to tag it: " + std::generic_category().message(errno));
  }
  // The stream owns the descriptor from here on and closes it.
  TagLib::FileStream stream(fd, false);
  if (!stream.isOpen()) return Result<Done>::Fail(path + ": cannot be opened to tag it");
  bool saved = false;
  if (format == AudioFormat::Flac) {
    TagLib::FLAC::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid()) return Result<Done>::Fail(path + ": cannot be read to tag it (not a FLAC file)");
    SetXiph(*file.xiphComment(true), comments);
    if (style.embedded) SetFlacPicture(file, *style.embedded);
    saved = file.save();
  } else {
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid()) return Result<Done>::Fail(path + ": cannot be read to tag it (not an MP3 file)");
    TagLib::ID3v2::Tag& tag = *file.ID3v2Tag(true);
    SetId3(tag, comments, style.id3);
    if (style.embedded) SetId3Picture(tag, *style.embedded);
    saved = file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, Version(style.id3),
                      TagLib::File::DoNotDuplicate);
  }
  if (!saved) return Result<Done>::Fail(path + ": the tags cannot be written");
  return Done{};
}

std::vector<std::uint8_t> RenderId3Tag(const Comments& comments, const TagStyle& style) {
  TagLib::ID3v2::Tag tag;
  SetId3(tag, comments, style.id3);
  if (style.embedded) SetId3Picture(tag, *style.embedded);
  const TagLib::ByteVector bytes = tag.render(Version(style.id3));
  return {bytes.begin(), bytes.end()};
}

std::size_t FlacTagBytes(const Comments& comments, const TagStyle& style) {
  // A block header each, the vendor's text, and each comment's length and "KEY=".
  std::size_t bytes = 4 + 64;
  for (const auto& [key, value] : comments) bytes += 4 + key.size() + 1 + value.size();
  if (style.embedded) bytes += 4 + 32 + style.embedded->mimeType.size() + style.embedded->bytes.size();
  return bytes;
}

}  // namespace pelorin::ripper
