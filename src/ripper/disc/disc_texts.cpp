#include "ripper/disc/disc_texts.h"

#include "drive/cd_drive.h"
#include "ripper/disc/cd_text_decoder.h"

namespace pelorin::ripper {
namespace {

// Block 0 of CD-Text is ISO 8859-1, whose every byte is the code point of the same number; the
// names and tags take UTF-8 as the database gives it. The set's control characters are no text
// a disc carries but damage, and would move a terminal's cursor where the texts are shown.
std::string Utf8(const std::string& latin1) {
  std::string out;
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) {
      out += ' ';
    } else if (byte < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

DiscTags TagsFromCdText(const CdText& text, const DiscLayout& disc) {
  DiscTags tags;
  bool any = false;
  if (const CdTextEntry* whole = text.Of(0)) {
    tags.album = Utf8(whole->title);
    tags.albumArtist = Utf8(whole->performer);
    any = !tags.album.empty() || !tags.albumArtist.empty();
  }
  for (const TrackEntry& track : disc.tracks) {
    if (!track.audio) continue;
    ++tags.trackTotal;
    const CdTextEntry* entry = text.Of(track.number);
    if (entry == nullptr || (entry->title.empty() && entry->performer.empty())) continue;
    tags.tracks[track.number] = {.title = Utf8(entry->title), .artist = Utf8(entry->performer)};
    any = true;
  }
  if (!any) return {};
  tags.source = "CD-Text";
  return tags;
}

}  // namespace

DiscTags ReadDiscTexts(CDDrive& drive, const DiscLayout& disc) {
  return TagsFromCdText(DecodeCdText(drive.ReadCdText()), disc);
}

}  // namespace pelorin::ripper
