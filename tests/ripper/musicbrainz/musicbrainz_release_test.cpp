#include "ripper/musicbrainz/musicbrainz_release.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ripper/musicbrainz/release_choice.h"
#include "support/musicbrainz_answer.h"

namespace pelorin::ripper {
namespace {

constexpr const char* kDisc = "Ou4tNFIkGilSz7nhSuwyoJUztP0-";

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

Result<std::vector<MusicBrainzRelease>> Parse(const std::string& text) {
  const auto bytes = Bytes(text);
  return ParseMusicBrainzDiscAnswer(bytes, kDisc);
}

TEST(RipperMusicBrainzReleaseTest, ReadsTheReleasesWhoseMediumHoldsTheDisc) {
  const auto releases = Parse(testing::DiscAnswer(
      kDisc, {{.id = "r1", .title = "Songs", .artist = "The Quiet Ensemble", .tracks = {"One", "Two"}},
              {.id = "r2", .title = "Songs (box)", .artist = "Various", .tracks = {"Uno", "Dos"}, .mediumPosition = 2,
               .mediumCount = 3}}));
  ASSERT_TRUE(releases.Ok()) << releases.Error();
  ASSERT_EQ(releases->size(), 2u);
  const MusicBrainzRelease& first = (*releases)[0];
  EXPECT_EQ(first.id, "r1");
  EXPECT_EQ(first.title, "Songs");
  EXPECT_EQ(first.artist, "The Quiet Ensemble");
  EXPECT_EQ(first.artistIds, (std::vector<std::string>{"r1-artist"}));
  EXPECT_EQ(first.date, "1999-03-01");
  ASSERT_EQ(first.tracks.size(), 2u);
  EXPECT_EQ(first.tracks[1].title, "Two");
  EXPECT_EQ(first.tracks[1].position, 2);
  EXPECT_EQ(first.tracks[1].recordingId, "r1-r2");
  const MusicBrainzRelease& box = (*releases)[1];
  EXPECT_EQ(box.mediumPosition, 2);
  EXPECT_EQ(box.mediumCount, 3);
  EXPECT_EQ(box.tracks.front().title, "Uno");
}

// Every artist of a credit is kept, and its sort name: taggers write an id for each, and sort
// by the artists' sort names with the credit's join phrases.
TEST(RipperMusicBrainzReleaseTest, ACreditJoinsItsNamesAsTheReleasePrintsThem) {
  const auto releases = Parse(std::string(R"({"releases":[{"id":"r","title":"T","artist-credit":[
      {"name":"The A","joinphrase":" & ","artist":{"id":"a1","sort-name":"A, The"}},
      {"name":"B","joinphrase":" feat. ","artist":{"id":"b1"}},{"name":"C","artist":{"id":"c1","sort-name":"Cee"}}],
      "release-group":{"id":"g1","title":"T"},
      "media":[{"position":1,"discs":[{"id":")") + kDisc + R"("}],"tracks":[]}]}]})");
  ASSERT_TRUE(releases.Ok()) << releases.Error();
  EXPECT_EQ(releases->front().artist, "The A & B feat. C");
  EXPECT_EQ(releases->front().artistSort, "A, The & B feat. Cee");
  EXPECT_EQ(releases->front().artistIds, (std::vector<std::string>{"a1", "b1", "c1"}));
  EXPECT_EQ(releases->front().releaseGroupId, "g1");
}

// What a musicbrainzngs credit says, read straight from it: every artist's id, and the credit
// with each artist's sort name and the join phrases.
std::pair<std::vector<std::string>, std::string> KeptCredit(const nlohmann::json& credit) {
  std::vector<std::string> ids;
  std::string sortName;
  for (const auto& part : credit) {
    if (part.is_string()) {
      sortName += part.get<std::string>();
    } else {
      ids.push_back(part.at("artist").at("id"));
      sortName += part.at("artist").at("sort-name").get<std::string>();
    }
  }
  return {ids, sortName};
}

// Real answers of the service, as a peer's test suite keeps them: each credit of several artists
// gives every artist's id and the sort names, on the release and on each of its tracks, and the
// release group is known. They live beside the project, not in it.
TEST(RipperMusicBrainzReleaseTest, RealAnswersGiveEveryCreditedArtist) {
  const std::filesystem::path kept = std::filesystem::path(PELORIN_SOURCE_DIR) / ".." / "shared" / "peer-answers";
  if (!std::filesystem::is_directory(kept)) GTEST_SKIP() << "no real answers at " << kept;
  std::size_t releases = 0;
  std::size_t severalArtists = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kept)) {
    if (entry.path().filename().string().rfind("whipper.release.", 0) != 0) continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++releases;
    const nlohmann::json ngs = nlohmann::json::parse(std::ifstream(entry.path()));
    const nlohmann::json& release = ngs.at("release");
    const auto& media = release.at("medium-list");
    for (std::size_t m = 0; m < media.size(); ++m) {
      const auto parsed = Parse(testing::DiscAnswerFromNgs(ngs, m, kDisc));
      ASSERT_TRUE(parsed.Ok()) << parsed.Error();
      ASSERT_EQ(parsed->size(), 1u);
      DiscLayout disc;
      const auto& tracks = media[m].at("track-list");
      for (std::size_t t = 0; t < tracks.size(); ++t) {
        disc.tracks.push_back({static_cast<int>(t + 1), static_cast<std::int32_t>(t * 1000), 1000, true, false});
      }
      disc.leadOut = static_cast<std::int32_t>(tracks.size() * 1000);
      const DiscTags tags = parsed->front().TagsFor(disc, kDisc);
      const auto [albumIds, albumSort] = KeptCredit(release.at("artist-credit"));
      EXPECT_EQ(tags.musicBrainzAlbumArtistIds, albumIds);
      EXPECT_EQ(tags.albumArtistSort, albumSort);
      EXPECT_EQ(tags.musicBrainzReleaseGroupId, release.at("release-group").at("id"));
      for (std::size_t t = 0; t < tracks.size(); ++t) {
        const auto& track = tracks[t];
        const auto& credit = track.contains("artist-credit") ? track.at("artist-credit") : track.at("recording").at("artist-credit");
        const auto [ids, sortName] = KeptCredit(credit);
        const TrackTags* tagged = tags.Track(static_cast<int>(t + 1));
        ASSERT_NE(tagged, nullptr);
        EXPECT_EQ(tagged->musicBrainzArtistIds, ids) << "track " << t + 1;
        EXPECT_EQ(tagged->artistSort, sortName) << "track " << t + 1;
        severalArtists += ids.size() > 1 ? 1 : 0;
      }
    }
  }
  EXPECT_EQ(releases, 4u);
  EXPECT_GT(severalArtists, 0u);
}

// Whatever the server sends, the answer is read or refused with a reason; nothing throws.
TEST(RipperMusicBrainzReleaseTest, RefusesWhatIsNotAnAnswerForADisc) {
  struct Case {
    std::string body;
    const char* reason;  // empty: read, with no release
  } const cases[] = {
      {"", "not JSON"},
      {"{\"releases\": [", "not JSON"},
      {"<html>503</html>", "not JSON"},
      {"[]", "the answer is not an object"},
      {"{}", "names no releases"},
      {R"({"releases": {}})", "releases is not a list"},
      {R"({"releases": [3]})", "releases[0] is not an object"},
      {R"({"releases": [{"title": 7, "media": []}]})", "releases[0].title is not a text"},
      {R"({"releases": [{"media": [{"discs": [{"id": "x"}], "tracks": "none"}]}]})", ""},
      {std::string(R"({"releases": [{"media": [{"discs": [{"id": ")") + kDisc + R"("}], "tracks": "none"}]}]})",
       "tracks is not a list"},
      {std::string(R"({"releases": [{"media": [{"position": -4, "discs": [{"id": ")") + kDisc + R"("}]}]}]})",
       "position is not a small whole number"},
      {std::string(5 * 1024 * 1024, ' '), "more than a disc's"},
      {R"({"releases": [{"media": [{"discs": [{"id": "someone-else"}]}]}]})", ""},
      {std::string(100000, '[') + std::string(100000, ']'), "not an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 80));
    const auto parsed = Parse(c.body);
    if (c.reason[0] == '\0') {
      ASSERT_TRUE(parsed.Ok()) << parsed.Error();
      EXPECT_TRUE(parsed->empty());
    } else {
      ASSERT_FALSE(parsed.Ok());
      EXPECT_NE(parsed.Error().find(c.reason), std::string::npos) << parsed.Error();
    }
  }
}

// The medium's tracks are the disc's audio tracks in order, whatever the disc's first number;
// a position the disc has no track for names nothing.
TEST(RipperMusicBrainzReleaseTest, TagsFollowTheDiscsAudioTracks) {
  DiscLayout disc;
  disc.tracks = {{4, 0, 1000, true, false}, {5, 1000, 500, true, false}, {6, 13000, 900, false, false}};
  disc.leadOut = 13900;
  MusicBrainzRelease release;
  release.id = "rel";
  release.title = "Album";
  release.artist = "Band";
  release.artistSort = "Band, The";
  release.artistIds = {"band-id"};
  release.date = "2001-05";
  release.mediumPosition = 2;
  release.mediumCount = 2;
  release.tracks = {{.position = 1, .title = "First", .artist = "", .artistSort = "", .artistIds = {}, .id = "t1",
                     .recordingId = "rec1"},
                    {.position = 2, .title = "Second", .artist = "Guest & Band", .artistSort = "Guest & Band, The",
                     .artistIds = {"g", "band-id"}, .id = "t2", .recordingId = "rec2"},
                    {.position = 3, .title = "Nowhere", .artist = "", .artistSort = "", .artistIds = {}, .id = "",
                     .recordingId = ""}};
  const DiscTags tags = release.TagsFor(disc, kDisc);
  EXPECT_EQ(tags.source, "MusicBrainz");
  EXPECT_EQ(tags.album, "Album");
  EXPECT_EQ(tags.discNumber, 2);
  EXPECT_EQ(tags.discTotal, 2);
  EXPECT_EQ(tags.musicBrainzDiscId, kDisc);
  ASSERT_EQ(tags.tracks.size(), 2u);
  EXPECT_EQ(tags.Track(4)->title, "First");
  EXPECT_EQ(tags.Track(4)->artist, "Band");
  EXPECT_EQ(tags.Track(4)->artistSort, "Band, The");
  EXPECT_EQ(tags.Track(4)->musicBrainzArtistIds, (std::vector<std::string>{"band-id"}));
  EXPECT_EQ(tags.Track(5)->artist, "Guest & Band");
  EXPECT_EQ(tags.Track(5)->artistSort, "Guest & Band, The");
  EXPECT_EQ(tags.Track(5)->musicBrainzArtistIds, (std::vector<std::string>{"g", "band-id"}));
  EXPECT_EQ(tags.Track(5)->musicBrainzRecordingId, "rec2");
  EXPECT_EQ(tags.Track(6), nullptr);
  EXPECT_EQ(tags.FieldsFor(5).year, "2001");
}

TEST(RipperReleaseChoiceTest, TheOneAskedForElseTheFirstWithTheOthersNamed) {
  std::vector<MusicBrainzRelease> releases(3);
  for (int i = 0; i < 3; ++i) {
    releases[i].id = "id" + std::to_string(i);
    releases[i].title = "Title\x1b[2J" + std::to_string(i);
    releases[i].artist = "Artist";
  }
  releases[1].date = "2004";
  // The notice quotes the caller's word for choosing a release.
  const auto first = ChooseRelease(releases, std::nullopt, {.release = "--release ID"});
  ASSERT_TRUE(first.Ok());
  EXPECT_EQ(first->index, 0u);
  EXPECT_EQ(first->notice,
            "3 releases hold this disc; using the first, Title?[2J0 / Artist (id0) (choose another with --release ID):\n"
            "  Title?[2J0 / Artist (id0)\n  Title?[2J1 / Artist (2004, id1)\n  Title?[2J2 / Artist (id2)");
  const auto second = ChooseRelease(releases, std::string("id1"));
  ASSERT_TRUE(second.Ok());
  EXPECT_EQ(second->index, 1u);
  EXPECT_EQ(second->notice, "");
  const auto missing = ChooseRelease(releases, std::string("nope"));
  ASSERT_FALSE(missing.Ok());
  EXPECT_NE(missing.Error().find("release nope: no release of this disc has that id; there are:\n  Title"),
            std::string::npos)
      << missing.Error();
  releases.resize(1);
  EXPECT_EQ(ChooseRelease(releases, std::nullopt)->notice, "");
  EXPECT_FALSE(ChooseRelease({}, std::nullopt).Ok());
}

}  // namespace
}  // namespace pelorin::ripper
