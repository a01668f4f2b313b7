// The picture beside a rip's log, as a user opens it: a real browser draws it without reaching
// outside the page, and what it says of every file, and where it marks the trouble, is what the
// log says.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "disc_fixtures.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Titles from the disc's CD-Text that markup would break; a pregap the sub-channel finds.
constexpr const char* kClean = R"({"disc": {"tracks": [
    {"frames": 1500, "cd_text": {"title": "Overture & <Finale>"}},
    {"frames": 1200, "pregap_frames": 150, "cd_text": {"title": "Caf\u00e9 \"au lait\""}},
    {"frames": 900}],
  "seed": 7, "cd_text": {"title": "Songs <for> an Afternoon", "performer": "The Quiet & Ensemble"}}})";
// A drive that slips again and again, fails a read once, and frames that read differently every
// time: corrected jitter, a retry, re-reads that settle it all.
constexpr const char* kTroubled = R"({"disc": {"tracks": [{"frames": 1800}, {"frames": 1200}, {"frames": 900, "pregap_frames": 75}], "seed": 5},
  "faults": {"jitter": [{"first_frame": 300, "end_frame": 700, "shift_bytes": -8, "reads": "always"}],
             "read_errors": [{"first_frame": 2200, "end_frame": 2201, "failing_attempts": 1}],
             "unstable": [{"first_frame": 2500, "end_frame": 2520, "seed": 5, "samples_per_frame": 16}]}})";
// A frame that never reads: re-read in vain, unresolved.
constexpr const char* kUnreadable = R"({"disc": {"tracks": [{"frames": 1800}, {"frames": 1200}], "seed": 3},
  "faults": {"read_errors": [{"first_frame": 2200, "end_frame": 2201, "failing_attempts": "always"}]}})";

using Lines = std::vector<std::pair<std::string, std::string>>;

// The log's sections, by heading, each with its lines' labels and values.
std::map<std::string, Lines> LogSections(const std::string& log) {
  std::map<std::string, Lines> sections;
  std::string heading;
  std::size_t at = 0;
  while (at < log.size()) {
    const std::size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end - at);
    at = end == std::string::npos ? log.size() : end + 1;
    if (line.empty()) continue;
    if (line[0] != ' ') {
      heading = line;
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::size_t value = line.find_first_not_of(' ', colon + 1);
    sections[heading].emplace_back(line.substr(2, colon - 2), value == std::string::npos ? "" : line.substr(value));
  }
  return sections;
}

std::string Unescaped(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities) {
    for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, std::string_view(entity).size(), character);
    }
  }
  return text;
}

struct Card {
  std::string heading;
  Lines facts;
  std::string strip;  // the file's own strip
};

// Each file's card: its heading, the lines it lists and its strip.
std::vector<Card> Cards(const std::string& page) {
  std::vector<Card> cards;
  const std::regex section("<section class=\"track [^\"]*\" data-file=\"\\d+\" data-heading=\"([^\"]*)\">");
  const std::regex fact("<div data-fact=\"[^\"]*\"><dt>([^<]*)</dt><dd[^>]*>([^<]*)</dd></div>");
  for (std::sregex_iterator it(page.begin(), page.end(), section), end; it != end; ++it) {
    const std::size_t start = static_cast<std::size_t>(it->position());
    const std::string body = page.substr(start, page.find("</section>", start) - start);
    Card card{.heading = Unescaped((*it)[1]), .facts = {}, .strip = {}};
    for (std::sregex_iterator f(body.begin(), body.end(), fact); f != end; ++f) {
      card.facts.emplace_back(Unescaped((*f)[1]), Unescaped((*f)[2]));
    }
    const std::size_t svg = body.find("<svg class=\"strip file\"");
    card.strip = svg == std::string::npos ? "" : body.substr(svg, body.find("</svg>", svg) - svg);
    cards.push_back(std::move(card));
  }
  return cards;
}

std::string ValueOf(const Lines& lines, const std::string& label) {
  for (const auto& [name, value] : lines) {
    if (name == label) return value;
  }
  return {};
}

// The frames a log line lists: "frames 2190-2216" as [2190, 2217), "2190 (00:29:15)" as 2190.
std::vector<std::pair<int, int>> LoggedSpans(const std::string& value) {
  std::vector<std::pair<int, int>> spans;
  const std::regex span("frames (\\d+)-(\\d+)\\)");
  for (std::sregex_iterator it(value.begin(), value.end(), span), end; it != end; ++it) {
    spans.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]) + 1);
  }
  return spans;
}

std::vector<int> LoggedPositions(const std::string& value) {
  std::vector<int> frames;
  const std::regex position("(\\d+) \\(\\d\\d:\\d\\d:\\d\\d\\)");
  for (std::sregex_iterator it(value.begin(), value.end(), position), end; it != end; ++it) {
    frames.push_back(std::stoi((*it)[1]));
  }
  return frames;
}

std::vector<std::pair<int, int>> DrawnSpans(const std::string& strip, const std::string& cls) {
  std::vector<std::pair<int, int>> spans;
  const std::regex rect("<rect class=\"" + cls + "\" data-first=\"(\\d+)\" data-end=\"(\\d+)\"");
  for (std::sregex_iterator it(strip.begin(), strip.end(), rect), end; it != end; ++it) {
    spans.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
  }
  return spans;
}

std::vector<int> DrawnMarks(const std::string& strip, const std::string& kind) {
  std::vector<int> frames;
  const std::regex mark("<g class=\"mark m-" + kind + "\" data-frame=\"(\\d+)\">");
  for (std::sregex_iterator it(strip.begin(), strip.end(), mark), end; it != end; ++it) {
    frames.push_back(std::stoi((*it)[1]));
  }
  return frames;
}

// A PNG's width and height, from its header; zeros when it is none.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::vector<std::uint8_t>& png) {
  const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 24 || !std::equal(std::begin(signature), std::end(signature), png.begin())) return {0, 0};
  const auto big = [&](std::size_t at) {
    return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 | std::uint32_t{png[at + 2]} << 8 | png[at + 3];
  };
  return {big(16), big(20)};
}

// Debian's chromium, headless, with a profile, a home and caches of the test's own and every
// host name unresolvable, so that it reads nothing of the user's and reaches no network.
ProcessResult Screenshot(const TempDir& dir, const fs::path& page, const fs::path& png) {
  const fs::path home = dir.Path() / "browser";
  fs::create_directories(home);
  return RunProcess({"timeout", "60", "chromium", "--headless", "--no-sandbox", "--disable-gpu",
                     "--user-data-dir=" + (home / "profile").string(), "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--disable-extensions", "--host-resolver-rules=MAP * ~NOTFOUND", "--proxy-server=127.0.0.1:9",
                     "--screenshot=" + png.string(), "--window-size=1200,1600", "file://" + page.string()},
                    {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                     "XDG_CACHE_HOME=" + (home / "cache").string()});
}

struct PictureCase {
  const char* name;
  const char* description;
  int status;
  const char* shows;  // a class of the disc's strip this rip must have drawn
};

// The case's name in the test's listing, instead of its bytes.
void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

class CliRipPictureBrowserTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(CliRipPictureBrowserTest, ABrowserDrawsTheRipAndThePageSaysWhatTheLogSays) {
  ASSERT_EQ(RunProcess({"chromium", "--version"}).status, 0)
      << "chromium is missing: scripts/install-deps.sh installs it (Debian's chromium)";
  const PictureCase& c = GetParam();
  TempDir dir;
  WriteText(dir.Path() / "disc.json", c.description);
  const fs::path out = dir.Path() / "out";
  const ProcessResult rip = RunPelorin({"rip", "--image", dir.File("disc.json"), "-o", out.string(), "--offline"});
  ASSERT_EQ(rip.status, c.status) << rip.out << rip.err;
  EXPECT_NE(rip.out.find("; picture " + (out / "rip.html").string() + "\n"), std::string::npos) << rip.out;
  const std::string page = ReadText(out / "rip.html");
  const std::string log = ReadText(out / "rip.log");

  // Nothing from outside the page, and nothing that runs.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("http"), std::string::npos);
  EXPECT_FALSE(std::regex_search(page, std::regex("<[^>]*\\s(src|href)\\s*=", std::regex::icase)));
  EXPECT_FALSE(std::regex_search(page, std::regex("url\\((?!#p-)")));
  EXPECT_EQ(page.find("@import"), std::string::npos);

  // Every file's lines, word for word the log's, and its strip marks what those lines list.
  const auto sections = LogSections(log);
  const std::vector<Card> cards = Cards(page);
  std::size_t trackSections = 0;
  for (const auto& [heading, lines] : sections) trackSections += heading.rfind("Track ", 0) == 0 ? 1 : 0;
  ASSERT_EQ(cards.size(), trackSections);
  ASSERT_GE(cards.size(), 2u);
  for (const Card& card : cards) {
    SCOPED_TRACE(card.heading);
    ASSERT_EQ(sections.count(card.heading), 1u);
    const Lines& logged = sections.at(card.heading);
    EXPECT_EQ(card.facts, logged);
    EXPECT_EQ(DrawnSpans(card.strip, "reread"), LoggedSpans(ValueOf(logged, "Re-read")));
    EXPECT_EQ(DrawnSpans(card.strip, "unresolved"), LoggedSpans(ValueOf(logged, "Unresolved")));
    EXPECT_EQ(DrawnMarks(card.strip, "read-failure"), LoggedPositions(ValueOf(logged, "Read failures")));
    EXPECT_EQ(DrawnMarks(card.strip, "given-up"), LoggedPositions(ValueOf(logged, "Given up")));
    EXPECT_EQ(DrawnMarks(card.strip, "jitter-error"), LoggedPositions(ValueOf(logged, "Jitter errors")));
    const int corrected = std::stoi(ValueOf(logged, "Jitter").substr(ValueOf(logged, "Jitter").find(", ") + 2));
    EXPECT_EQ(DrawnMarks(card.strip, "jitter-corrected").size(), static_cast<std::size_t>(std::min(corrected, 8)));
  }
  // The rip's outcome in the log's words.
  const std::size_t outcome = log.find("\nOutcome\n  ");
  ASSERT_NE(outcome, std::string::npos);
  const std::size_t sentence = outcome + std::string_view("\nOutcome\n  ").size();
  EXPECT_NE(page.find("<p class=\"outcome\">" + log.substr(sentence, log.find('\n', sentence) - sentence) + "</p>"),
            std::string::npos);
  const std::size_t disc = page.find("<svg class=\"strip disc\"");
  ASSERT_NE(disc, std::string::npos);
  EXPECT_NE(page.substr(disc, page.find("</svg>", disc) - disc).find(c.shows), std::string::npos) << c.shows;

  const fs::path png = dir.Path() / "rip.png";
  const ProcessResult shot = Screenshot(dir, out / "rip.html", png);
  ASSERT_EQ(shot.status, 0) << shot.err;
  const auto bytes = ReadBytes(png);
  EXPECT_EQ(PngSize(bytes), (std::pair<std::uint32_t, std::uint32_t>{1200, 1600}));
  // A blank page of that size is a few kilobytes; one with the strip, the table and the cards
  // drawn is a hundred and more.
  EXPECT_GT(bytes.size(), 50000u);
}

INSTANTIATE_TEST_SUITE_P(
    Rips, CliRipPictureBrowserTest,
    ::testing::Values(PictureCase{"clean", kClean, 0, "class=\"pregap\""},
                      PictureCase{"troubled", kTroubled, 0, "m-jitter-corrected"},
                      PictureCase{"unreadable", kUnreadable, 5, "class=\"unresolved\""}),
    [](const ::testing::TestParamInfo<PictureCase>& rip) { return std::string(rip.param.name); });

// The titles came from the disc's CD-Text and are shown as the text they are.
TEST(CliRipPictureProcessTest, TheDiscsTitlesAreShownAsText) {
  TempDir dir;
  WriteText(dir.Path() / "disc.json", kClean);
  const fs::path out = dir.Path() / "out";
  ASSERT_EQ(RunPelorin({"rip", "--image", dir.File("disc.json"), "-o", out.string(), "--offline", "--single-pass"}).status, 0);
  const std::string page = ReadText(out / "rip.html");
  for (const char* text : {"<h1>Songs &lt;for&gt; an Afternoon</h1>", "The Quiet &amp; Ensemble",
                           "Overture &amp; &lt;Finale&gt;", "Caf\xc3\xa9 &quot;au lait&quot;"}) {
    EXPECT_NE(page.find(text), std::string::npos) << text;
  }
}

// --no-picture: the rip writes everything else as before, and no page.
TEST(CliRipPictureProcessTest, NoPictureLeavesThePageOut) {
  TempDir dir;
  WriteText(dir.Path() / "disc.json", kUnreadable);
  const fs::path out = dir.Path() / "out";
  const ProcessResult rip =
      RunPelorin({"rip", "--image", dir.File("disc.json"), "-o", out.string(), "--offline", "--no-picture", "--json"});
  EXPECT_EQ(rip.status, 5) << rip.err;
  const json summary = json::parse(rip.out)["summary"];
  EXPECT_TRUE(summary["picture"].is_null());
  EXPECT_EQ(summary["log"], (out / "rip.log").string());
  EXPECT_FALSE(fs::exists(out / "rip.html"));
  EXPECT_TRUE(fs::exists(out / "rip.log"));
}

}  // namespace
}  // namespace pelorin::testing
