/*
 * Turns the record of one rip into a single HTML page, with its styles and SVG drawings inside it
 * and nothing to fetch. RipPictureText puts the parts together in page order: style, fill
 * patterns, header, a strip of the whole disc, legend, table of verdicts, then a card for each
 * file with a strip of its own. LookOf judges a file, and the strips, badges and cards all take
 * their name and words from that judgement. Those names are also CSS classes and pattern ids, so
 * the tables, kPatterns and kStyle must be changed together. The code works on strings alone and
 * touches no disk.
 */
#include "ripper/record/rip_picture.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "drive/frame_math.h"
#include "ripper/output/file_commit.h"

namespace pelorin::ripper {
namespace {

// A peak is an unsigned 16-bit magnitude, so the lowest sample, -32768, gives 32768 and fills the
// meter exactly to 100 %.
constexpr double kFullScale = 32768.0;
// CD audio has 75 frames to the second; the time axis turns frames into seconds with it.
constexpr std::int32_t kFramesPerSecond = 75;

// Anything from outside (a title from the disc or the database, a path) may hold markup; as text
// it is harmless. Control characters have no place in a page and become spaces.
std::string Html(std::string_view text) {
  // Each input byte is looked at once and the output is not scanned again, so text that is already
  // escaped gets escaped twice: "&lt;" becomes "&amp;lt;". Callers therefore pass raw text, and
  // text goes through here once. Both quote signs are covered because the result is also put
  // inside attributes.
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      // The cast keeps UTF-8 whole: where char is signed, the bytes from 0x80 up are negative and
      // would count as below 0x20, turning every accented letter into spaces.
      default: out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? ' ' : c; break;
    }
  }
  return out;
}

// Two decimals are finer than a pixel at the size the strips are drawn, and they keep the page
// short: 545.0 is written "545.00".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// How a file came out, as the strip and the badges show it: each look has its words, a short
// label for the strip, and a pattern that tells it from the others without colour.
enum class Look { Accurate, Agree, Mended, OnePass, NotAccurate, Incomplete };

struct LookStyle {
  const char* name;     // the class and the pattern's id: v-NAME, p-NAME
  const char* badge;    // the words beside the colour
  const char* label;    // inside the strip, where there is room
  const char* meaning;  // the legend's
};

// StyleOf indexes this table with the value of a Look, so the rows must stand in the order of the
// enum. The legend lists them in this order too.
constexpr std::array<LookStyle, 6> kLooks{{
    {"accurate", "\u2713 accurate", "AR", "accurately ripped: the AccurateRip database holds its checksums"},
    {"agree", "= test and copy agree", "T=C", "test and copy agree"},
    {"mended", "\u2248 settled by re-reads", "mended", "test and copy differed; re-reads settled every frame"},
    {"onepass", "1 one pass", "1\u00d7", "read once, not verified"},
    {"notaccurate", "\u2260 not accurate", "\u2260AR", "the database knows the track by other checksums"},
    {"incomplete", "\u2717 incomplete", "\u2717", "incomplete, or not under its final name"},
}};

// The order of the tests is the ranking. A file that was not delivered is Incomplete even if its
// checksums match the database, and a database verdict either way outweighs what test and copy
// say. Only when the database gives neither verdict do the rip's own passes decide: untested is
// OnePass, tested with no re-reads is Agree, tested with some is Mended.
Look LookOf(const FileResult& file) {
  if (!Delivered(file)) return Look::Incomplete;
  if (file.accurateRip.kind == AccurateRipVerdict::Kind::Accurate) return Look::Accurate;
  if (file.accurateRip.kind == AccurateRipVerdict::Kind::NotAccurate) return Look::NotAccurate;
  if (!file.secure.tested) return Look::OnePass;
  return file.secure.reread.empty() ? Look::Agree : Look::Mended;
}

const LookStyle& StyleOf(Look look) { return kLooks[static_cast<std::size_t>(look)]; }

// The marks above the strip: where the drive did something to a block.
enum class Mark { JitterCorrected, JitterError, ReadFailure, GivenUp };

struct MarkStyle {
  const char* name;
  const char* meaning;
};

// Indexed by Mark in MarksOf, and Legend casts the index back to a Mark, so the order must be that
// of the enum.
constexpr std::array<MarkStyle, 4> kMarks{{
    {"jitter-corrected", "the drive slipped and the overlap put the block back in place"},
    {"jitter-error", "a slip no overlap could join: uncorrected jitter"},
    {"read-failure", "a read failed (retried)"},
    {"given-up", "a block given up after every retry"},
}};

// One mark's shape, its top at y, centred on x.
std::string MarkShape(Mark mark, double x, double y) {
  const std::string cx = Number(x);
  switch (mark) {
    case Mark::JitterCorrected:
    case Mark::JitterError:
      // A triangle 8 wide and 8 high that points down at the frame: from (x-4, y) across to (x+4,
      // y), then to (x, y+8). The two kinds of slip share it, and the CSS class on the group
      // around it colours them apart, white for corrected and red for not.
      return "<path d=\"M" + Number(x - 4) + " " + Number(y) + "h8l-4 8z\"/>";
    case Mark::ReadFailure: return "<circle cx=\"" + cx + "\" cy=\"" + Number(y + 4) + "\" r=\"3.5\"/>";
    // Two strokes crossing at (x, y+4). The path encloses nothing worth filling, which is why its
    // class sets a stroke and no fill.
    case Mark::GivenUp:
      return "<path d=\"M" + Number(x - 4) + " " + Number(y) + "l8 8m0 -8l-8 8\"/>";
  }
  // Each Mark has returned by now; a value outside the enum would draw nothing.
  return {};
}

// The patterns every strip and swatch fills with, once in the page.
constexpr std::string_view kPatterns = R"(<svg class="defs" width="0" height="0" aria-hidden="true"><defs>
<pattern id="p-accurate" patternUnits="userSpaceOnUse" width="6" height="6"><rect width="6" height="6" fill="#74c476"/></pattern>
<pattern id="p-agree" patternUnits="userSpaceOnUse" width="6" height="6"><rect width="6" height="6" fill="#b3cde3"/><circle cx="3" cy="3" r="1.1" fill="#08306b"/></pattern>
<pattern id="p-mended" patternUnits="userSpaceOnUse" width="6" height="6"><rect width="6" height="6" fill="#b3cde3"/><path d="M0 6L6 0M-1 1L1 -1M5 7L7 5" stroke="#08306b" stroke-width="0.9"/></pattern>
<pattern id="p-onepass" patternUnits="userSpaceOnUse" width="6" height="6"><rect width="6" height="6" fill="#e8e8e8"/><path d="M0 3H6" stroke="#666" stroke-width="0.8"/></pattern>
<pattern id="p-notaccurate" patternUnits="userSpaceOnUse" width="6" height="6"><rect width="6" height="6" fill="#fdae6b"/><path d="M0 6L6 0M0 0L6 6" stroke="#7f2704" stroke-width="0.8"/></pattern>
<pattern id="p-incomplete" patternUnits="userSpaceOnUse" width="4" height="4"><rect width="4" height="4" fill="#ef3b2c"/><path d="M0 4L4 0M0 0L4 4" stroke="#000" stroke-width="1"/></pattern>
<pattern id="p-pregap" patternUnits="userSpaceOnUse" width="6" height="6"><rect width="6" height="6" fill="#fff"/><path d="M0 0L6 6M-1 5L1 7M5 -1L7 1" stroke="#999" stroke-width="0.8"/></pattern>
<pattern id="p-data" patternUnits="userSpaceOnUse" width="5" height="5"><rect width="5" height="5" fill="#d9d9d9"/><path d="M2.5 0V5" stroke="#555" stroke-width="0.8"/></pattern>
<pattern id="p-reread" patternUnits="userSpaceOnUse" width="4" height="4"><rect width="4" height="4" fill="#fee391"/><path d="M2 0V4" stroke="#8c6d00" stroke-width="1"/></pattern>
</defs></svg>
)";

// A fill set in CSS beats a fill attribute on the element. So the classes that Strip fills with a
// pattern (pregap, data, file, reread) get only a stroke here, and a fill added to them would hide
// the pattern. Audio tracks and unresolved spans carry no fill attribute and take their colour
// from here. The print rules ask for exact colours because browsers tend to drop backgrounds on
// paper, and the badges and meters would go blank.
constexpr std::string_view kStyle = R"(<style>
:root { color-scheme: light; }
body { font: 14px/1.45 "DejaVu Sans", "Liberation Sans", Arial, sans-serif; color: #111; background: #fff; margin: 20px 28px; }
h1 { font-size: 21px; margin: 0; }
h2 { font-size: 16px; margin: 20px 0 6px; border-bottom: 1px solid #999; }
h3 { font-size: 14px; margin: 0 0 4px; font-weight: normal; }
h3 b { margin-right: 6px; }
.who { margin: 0; font-size: 15px; }
.meta { margin: 4px 0 0; color: #333; font-size: 12px; }
.outcome { margin: 8px 0 0; font-weight: bold; }
.defs { position: absolute; }
svg.strip { display: block; width: 100%; height: auto; }
svg.strip text { font-size: 11px; fill: #111; }
svg.strip text.in { font-size: 10px; text-anchor: middle; paint-order: stroke; stroke: #fff; stroke-width: 3px; stroke-linejoin: round; }
svg.strip text.row { fill: #444; }
svg.strip .track { fill: #fff; stroke: #333; stroke-width: 0.8; }
svg.strip .pregap, svg.strip .data, svg.strip .file, svg.strip .reread, svg.strip .unresolved { stroke: #333; stroke-width: 0.5; }
svg.strip .unresolved { fill: #000; }
svg.strip .axis { stroke: #333; stroke-width: 0.8; }
.m-jitter-corrected { fill: #fff; stroke: #08306b; stroke-width: 1.2; }
.m-jitter-error { fill: #ef3b2c; stroke: #000; stroke-width: 1; }
.m-read-failure { fill: #fff; stroke: #8c6d00; stroke-width: 1.4; }
.m-given-up { fill: none; stroke: #b00; stroke-width: 2.2; }
ul.legend { list-style: none; margin: 6px 0 0; padding: 0; display: flex; flex-wrap: wrap; gap: 4px 18px; font-size: 12px; }
ul.legend svg { width: 26px; height: 12px; vertical-align: -1px; margin-right: 4px; }
table.overview { border-collapse: collapse; width: 100%; font-size: 12.5px; }
.overview th, .overview td { text-align: left; vertical-align: top; padding: 3px 6px; border-bottom: 1px solid #bbb; }
.overview td.mono, .facts dd.mono { font-family: "DejaVu Sans Mono", monospace; }
.badge { display: inline-block; padding: 0 6px; border: 1px solid #333; border-radius: 3px; font-size: 12px; white-space: nowrap; }
.badge.v-accurate { background: #74c476; }
.badge.v-agree { background: #b3cde3; }
.badge.v-mended { background: #b3cde3; border-style: dashed; }
.badge.v-onepass { background: #e8e8e8; }
.badge.v-notaccurate { background: #fdae6b; border-width: 2px; }
.badge.v-incomplete { background: #ef3b2c; color: #000; border-width: 2px; font-weight: bold; }
.meter { display: inline-block; width: 60px; height: 9px; border: 1px solid #333; vertical-align: -1px; margin-right: 5px; }
.meter span { display: block; height: 100%; background: #555; }
section.track { border: 1px solid #aaa; border-radius: 4px; padding: 7px 11px; margin: 10px 0; break-inside: avoid; }
dl.facts { display: grid; grid-template-columns: 1fr 1fr; gap: 0 24px; margin: 6px 0 0; font-size: 12px; }
dl.facts div { display: flex; gap: 8px; min-width: 0; }
dl.facts dt { flex: 0 0 104px; color: #444; }
dl.facts dd { margin: 0; min-width: 0; overflow-wrap: anywhere; }
@media print {
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  body { margin: 0; font-size: 10pt; }
  h2 { break-after: avoid; }
  section.track, table.overview tr { break-inside: avoid; }
}
</style>
)";

// A strip of frames [first, end) across the width, with a column of row names at its left when
// asked: the tracks and pregaps, each file's verdict, the re-reads and what stayed unresolved,
// the marks where the drive slipped or failed, and the time.
class Strip {
 public:
  // These are units of the viewBox, not pixels; the page scales the drawing to its width. The rows
  // run downwards without touching: marks 3 to 11, tracks 16 to 42, files 45 to 65, re-reads 68 to
  // 79, the axis from 83 with its labels standing on 97. Making one row taller means moving those
  // below it and kHeight.
  static constexpr double kWidth = 1000;
  static constexpr double kMarksY = 3;
  static constexpr double kTracksY = 16;
  static constexpr double kTracksH = 26;
  static constexpr double kFilesY = 45;
  static constexpr double kFilesH = 20;
  static constexpr double kRereadsY = 68;
  static constexpr double kRereadsH = 11;
  static constexpr double kAxisY = 83;
  static constexpr double kHeight = 100;

  // The end is pushed to at least one frame past the first, because X divides by the length: a
  // disc with its lead-out at 0 gives a strip of [0, 1) and no division by zero. The left margin
  // is 92 units where row names need room and 2 where there are none.
  Strip(std::int32_t first, std::int32_t end, bool rowNames)
      : first_(first), end_(std::max(end, first + 1)), left_(rowNames ? 92 : 2) {}

  // Draw starts out_ afresh, so one Strip can draw again after its text has been moved out. SVG
  // paints in document order, so whatever is appended later lies on top. Every file and track is
  // offered to every strip, and the helpers drop or clip what falls outside, so a file's strip
  // needs no list of its own.
  std::string Draw(const RipSummary& summary, const DiscLayout& disc, const std::string& cls,
                   const std::string& label) {
    out_ = "<svg class=\"strip " + cls + "\" viewBox=\"0 0 " + Number(kWidth) + " " + Number(kHeight) +
           "\" role=\"img\" aria-label=\"" + Html(label) + "\">\n";
    // Tells the two margins apart: 92 means row names were asked for, 2 means they were not.
    if (left_ > 10) {
      Row("marks", kMarksY + 9);
      Row("tracks", kTracksY + 17);
      Row("files", kFilesY + 14);
      Row("re-reads", kRereadsY + 9);
      Row("time", kAxisY + 13);
    }
    Tracks(summary, disc);
    for (const FileResult& file : summary.files) File(file);
    for (const FileResult& file : summary.files) Marks(file);
    Axis();
    out_ += "</svg>\n";
    return std::move(out_);
  }

 private:
  // Maps first_ to left_ and end_ to 998, and frames beyond either end to that end. On a disc of
  // 300000 frames with row names, frame 150000 lands at 92 + 906 * 0.5 = 545. The cast comes
  // before the division, which would otherwise be done in whole numbers and give 0 for every frame
  // but the last.
  double X(std::int32_t frame) const {
    const std::int32_t clamped = std::clamp(frame, first_, end_);
    return left_ + (kWidth - 2 - left_) * static_cast<double>(clamped - first_) / (end_ - first_);
  }

  void Row(const char* name, double y) {
    out_ += "<text class=\"row\" x=\"0\" y=\"" + Number(y) + "\">" + name + "</text>\n";
  }

  // A span of frames as a rectangle, never narrower than a line so that one frame on a long disc
  // still shows; false when it lies outside the strip.
  bool Span(const std::string& cls, std::int32_t first, std::int32_t end, double y, double height,
            const std::string& fill, const std::string& title, double* middle = nullptr, double* width = nullptr) {
    // Spans are half-open, so one that ends exactly where the strip begins is outside it, as is an
    // empty or reversed one. The outputs middle and width are then left as they were, and callers
    // use them only after true.
    if (end <= first_ || first >= end_ || end <= first) return false;
    const double x = X(first);
    // One frame of 300000 would be 906 / 300000 = 0.003 units wide, which no screen shows. Since x
    // is below 998 here, the widened line still ends inside the 1000 units.
    const double w = std::max(X(end) - x, 1.5);
    // The drawn rectangle is clipped to the strip, but data-first and data-end keep the full span,
    // so the page still holds the exact frames. An empty fill leaves the attribute out and lets
    // the style sheet decide. The title is escaped here, so it must arrive raw.
    out_ += "<rect class=\"" + cls + "\" data-first=\"" + std::to_string(first) + "\" data-end=\"" +
            std::to_string(end) + "\" x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(w) +
            "\" height=\"" + Number(height) + "\"" + (fill.empty() ? "" : " fill=\"" + fill + "\"") + "><title>" +
            Html(title) + "</title></rect>\n";
    if (middle) *middle = x + w / 2;
    if (width) *width = w;
    return true;
  }

  // Leaves the text out when it would spill over its box, counting 7 units a character and 4 for
  // the edges: "AR" needs 18 and "mended" needs 46. The caller gives the number of characters
  // because the size of a UTF-8 string counts bytes.
  void Inside(const std::string& text, double middle, double width, double y, std::size_t characters) {
    if (width < 7.0 * static_cast<double>(characters) + 4) return;
    out_ += "<text class=\"in\" x=\"" + Number(middle) + "\" y=\"" + Number(y) + "\">" + Html(text) + "</text>\n";
  }

  // Takes a half-open span and names its last frame, as people read ranges: first 0 and end 100
  // give "frames 0-99".
  static std::string Frames(std::int32_t first, std::int32_t end) {
    return "frames " + std::to_string(first) + "-" + std::to_string(end - 1) + " (" + FormatMSF(first) + "-" +
           FormatMSF(end - 1) + ")";
  }

  void Tracks(const RipSummary& summary, const DiscLayout& disc) {
    for (const TrackEntry& track : disc.tracks) {
      char number[8];
      std::snprintf(number, sizeof number, "%02d", track.number);
      // A pregap is drawn only when the recorded start lies before the track's own. A track with
      // no entry, or with a start equal to its own, gets none, and the area before it stays as the
      // track before drew it.
      const auto pregap = summary.codes.starts.find(track.number);
      if (pregap != summary.codes.starts.end() && pregap->second < track.start) {
        // This comes after the previous track's rectangle in disc order, so where the pregap lies
        // within that track's span it is painted over its end.
        Span("pregap", pregap->second, track.start, kTracksY, kTracksH, "url(#p-pregap)",
             std::string("pregap of track ") + number + ", " + Frames(pregap->second, track.start));
      }
      double middle = 0;
      double width = 0;
      const std::string what = std::string(track.audio ? "track " : "data track ") + number;
      // An audio track passes no fill and gets the style sheet's white; a data track brings its
      // pattern. In a file's strip most tracks return false here and get no label.
      if (Span(track.audio ? "track" : "data", track.start, track.start + track.length, kTracksY, kTracksH,
               track.audio ? "" : "url(#p-data)", what + ", " + Frames(track.start, track.start + track.length),
               &middle, &width)) {
        Inside(track.audio ? number : "data", middle, width, kTracksY + 17, track.audio ? 2 : 4);
      }
    }
  }

  void File(const FileResult& file) {
    const LookStyle& style = StyleOf(LookOf(file));
    double middle = 0;
    double width = 0;
    const std::string heading = FileHeading(file.planned);
    if (Span(std::string("file v-") + style.name, file.planned.start, file.planned.end, kFilesY, kFilesH,
             std::string("url(#p-") + style.name + ")", heading + ": " + style.meaning, &middle, &width)) {
      const std::string_view label = style.label;
      // Multi-byte signs take one place each.
      std::size_t places = 0;
      // In UTF-8 every byte after the first of a character has the form 10xxxxxx; counting the
      // others counts characters. The not-equal sign followed by "AR" is 5 bytes but 3 places, so
      // it fits from 25 units instead of 39.
      for (const char c : label) places += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
      Inside(std::string(label), middle, width, kFilesY + 14, places);
    }
    // Not tied to the file's rectangle being drawn or labelled: each span is tested against the
    // strip by itself.
    for (const FrameSpan& span : file.secure.reread) {
      Span("reread", span.first, span.end, kRereadsY, kRereadsH, "url(#p-reread)",
           heading + ": read again, " + Frames(span.first, span.end));
    }
    // Same row as the re-reads and drawn after them, so black covers the pattern where both hold.
    // With frames 100-109 read again and 104 unresolved, a black line stands inside the yellow.
    for (const FrameSpan& span : file.secure.unresolved) {
      Span("unresolved", span.first, span.end, kRereadsY, kRereadsH, "",
           heading + ": unresolved, " + Frames(span.first, span.end));
    }
  }

  void MarksOf(Mark mark, const std::vector<std::int32_t>& frames, const std::string& heading) {
    const MarkStyle& style = kMarks[static_cast<std::size_t>(mark)];
    for (const std::int32_t frame : frames) {
      // X would pull a frame from outside onto the edge of the strip, and a neighbour's slip would
      // then show as this file's. Marks have to be dropped here, not clipped as spans are.
      if (frame < first_ || frame >= end_) continue;
      // Position and words sit in one group, so pointing at the shape shows its title. The frame
      // in data-frame is exact, while on a long disc many frames share one place.
      out_ += "<g class=\"mark m-" + std::string(style.name) + "\" data-frame=\"" + std::to_string(frame) + "\"><title>" +
              Html(heading + ": " + style.meaning + ", in the block from frame " + std::to_string(frame) + " (" +
                   FormatMSF(frame) + ")") +
              "</title>" + MarkShape(mark, X(frame), kMarksY) + "</g>\n";
    }
  }

  // A file without progress has no positions to show. The order puts the graver marks last: a
  // shape is 8 units wide, over 2000 frames on a full disc, so marks often overlap, and a given-up
  // block must not vanish under a corrected slip.
  void Marks(const FileResult& file) {
    if (!file.progress) return;
    const FileProgress& p = *file.progress;
    const std::string heading = FileHeading(file.planned);
    MarksOf(Mark::JitterCorrected, p.jitterCorrectedFrames, heading);
    MarksOf(Mark::ReadFailure, p.readFailureFrames, heading);
    MarksOf(Mark::JitterError, p.jitterErrorFrames, heading);
    MarksOf(Mark::GivenUp, p.failedBlockFrames, heading);
  }

  // Ticks a round number of seconds apart, at most about eight across.
  void Axis() {
    out_ += "<path class=\"axis\" d=\"M" + Number(X(first_)) + " " + Number(kAxisY) + "H" + Number(X(end_)) + "\"/>\n";
    const std::int32_t seconds = (end_ - first_) / kFramesPerSecond;
    std::int32_t step = 1;
    // Takes the first step that goes into the length at most 8 times, in whole numbers: a disc of
    // 3600 seconds passes over 300 (12 times) and settles on 600 (6 times). The step is set before
    // the test, so if none fits the largest stays.
    for (const std::int32_t candidate : {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1200}) {
      step = candidate;
      if (seconds / candidate <= 8) break;
    }
    const std::int32_t stepFrames = step * kFramesPerSecond;
    double lastEnd = -100;
    // Rounds the first frame up to a multiple of the step, so ticks stand on round times of the
    // disc, not of the file. With a step of 30 seconds (2250 frames) and a strip from frame 1000,
    // (1000 + 2249) / 2250 is 1, and the first tick is frame 2250, labelled 0:30. A tick exactly
    // on the end is drawn too.
    for (std::int32_t tick = (first_ + stepFrames - 1) / stepFrames * stepFrames; tick <= end_; tick += stepFrames) {
      const double x = X(tick);
      out_ += "<path class=\"axis\" d=\"M" + Number(x) + " " + Number(kAxisY) + "v4\"/>\n";
      const std::int32_t at = tick / kFramesPerSecond;
      char text[16];
      std::snprintf(text, sizeof text, "%d:%02d", at / 60, at % 60);
      // Labels at the ends keep inside the strip; one that would run into the one before is left
      // out, its tick stays.
      const char* anchor = x - 14 < 0 ? "start" : x + 14 > kWidth ? "end" : "middle";
      // The left edge of the label, taken to be 28 units wide, for each way of anchoring it. A
      // tick at 990 is anchored by its end and starts at 962; if the label before was centred on
      // 960 and so reaches 974, this one is left out. Starting lastEnd at -100 lets the first
      // label through.
      const double start = anchor[0] == 's' ? x : anchor[0] == 'e' ? x - 28 : x - 14;
      if (start < lastEnd) continue;
      out_ += "<text x=\"" + Number(x) + "\" y=\"" + Number(kAxisY + 14) + "\" text-anchor=\"" + anchor + "\">" +
              text + "</text>\n";
      lastEnd = start + 28;
    }
  }

  std::int32_t first_;
  std::int32_t end_;
  double left_;
  std::string out_;
};

// The rectangle is inset by half a unit so that its outline stays inside the 26 by 12 box. A
// pattern fill works here because ids hold for the whole page, not just for the svg that defines
// them.
std::string Swatch(const std::string& fill, const std::string& cls = {}) {
  return "<svg viewBox=\"0 0 26 12\" aria-hidden=\"true\"><rect x=\"0.5\" y=\"0.5\" width=\"25\" height=\"11\"" +
         (cls.empty() ? std::string() : " class=\"" + cls + "\"") + " fill=\"" + fill +
         "\" stroke=\"#333\" stroke-width=\"0.8\"/></svg>";
}

// Looks and marks are taken from their tables, so the legend follows a change there. The pregap,
// data and re-read lines are written out by hand and must be kept in step with the fills Strip
// uses.
std::string Legend() {
  std::string out = "<ul class=\"legend\">\n";
  for (const LookStyle& look : kLooks) {
    out += "<li>" + Swatch(std::string("url(#p-") + look.name + ")") + "<b>" + Html(look.label) + "</b> " +
           Html(look.meaning) + "</li>\n";
  }
  out += "<li>" + Swatch("url(#p-pregap)") + "pregap (index 0)</li>\n";
  out += "<li>" + Swatch("url(#p-data)") + "data track</li>\n";
  out += "<li>" + Swatch("url(#p-reread)") + "read again (settled unless marked unresolved)</li>\n";
  out += "<li>" + Swatch("#000") + "unresolved: no re-read settled these frames</li>\n";
  for (std::size_t i = 0; i < kMarks.size(); ++i) {
    // Centred on 13 in a box 26 wide, with its top at 2, a mark 8 high ends at 10 and fits the 12
    // units.
    out += "<li><svg viewBox=\"0 0 26 12\" aria-hidden=\"true\"><g class=\"m-" + std::string(kMarks[i].name) + "\">" +
           MarkShape(static_cast<Mark>(i), 13, 2) + "</g></svg>" + Html(kMarks[i].meaning) + "</li>\n";
  }
  // The record keeps a limited number of positions for each kind, so a badly read file can have
  // more events than marks. The reader is told, lest the strip be taken for a count.
  out += "<li>marks show the first " + std::to_string(kRecordedPositions) +
         " of each kind in a file; the counts below are whole</li>\n";
  return out + "</ul>\n";
}

// Matches the label exactly and returns the first hit. The labels asked for in Overview must be
// those FileFacts writes; a label that is absent, or was renamed there, gives an empty cell and no
// error.
std::string FactValue(const std::vector<LogFact>& facts, std::string_view label) {
  for (const LogFact& fact : facts) {
    if (fact.label == label) return fact.value;
  }
  return {};
}

// A peak of 16384 gives a bar of 50.00 %. The bar is hidden from screen readers because the table
// prints the figure beside it.
std::string Meter(std::uint16_t peak) {
  return "<span class=\"meter\" aria-hidden=\"true\"><span style=\"width:" + Number(peak * 100.0 / kFullScale) +
         "%\"></span></span>";
}

std::string Badge(const FileResult& file) {
  const Look look = LookOf(file);
  const LookStyle& style = StyleOf(look);
  std::string words = style.badge;
  // Incomplete covers two cases. When all the data was read but the file was not delivered,
  // calling it incomplete would mislead, so the words change while the colour and class stay.
  if (look == Look::Incomplete && file.Complete()) words = "\u2717 not under its final name";
  return "<span class=\"badge v-" + std::string(style.name) + "\">" + Html(words) + "</span>";
}

// Empty for a file that is not of a track, such as a range, and for a track the tags do not know;
// both callers then leave the title out.
std::string TitleOf(const FileResult& file, const DiscTags& tags) {
  if (!file.planned.OfATrack()) return {};
  const TrackTags* track = tags.Track(file.planned.number);
  if (track == nullptr) return {};
  std::string text = track->title;
  // The artist is named only where it differs from the album's, as on a compilation: title "Intro"
  // by "B" on an album by "A" gives "Intro / B". Without a title the artist stands alone, with no
  // slash.
  if (!track->artist.empty() && track->artist != tags.albumArtist) {
    text += (text.empty() ? "" : " / ") + track->artist;
  }
  return text;
}

std::string Overview(const RipSummary& summary, const DiscTags& tags) {
  bool titles = false;
  // One titled file is enough to bring in the column. The heading and each row test the same flag,
  // since a row with a cell more or less would shift its values under the wrong headings.
  for (const FileResult& file : summary.files) titles = titles || !TitleOf(file, tags).empty();
  std::string out = std::string("<table class=\"overview\">\n<thead><tr><th>File</th>") +
                    (titles ? "<th>Title</th>" : "") +
                    "<th>Peak level</th><th>AccurateRip</th><th>Test CRC</th><th>Copy CRC</th><th>Verdict</th></tr>"
                    "</thead>\n<tbody>\n";
  for (const FileResult& file : summary.files) {
    // The cells take their words from the log's own facts, so the table can't tell a different
    // story from the log; only the meter and the badge are worked out from the record directly.
    const std::vector<LogFact> facts = FileFacts(file, summary.ctdb);
    out += "<tr><td>" + Html(FileHeading(file.planned)) + "</td>" +
           (titles ? "<td>" + Html(TitleOf(file, tags)) + "</td>" : std::string()) + "<td>" +
           Meter(file.levels.peak) + Html(FactValue(facts, "Peak level")) + "</td><td>" +
           Html(FactValue(facts, "AccurateRip")) + "</td><td class=\"mono\">" + Html(FactValue(facts, "Test CRC")) +
           "</td><td class=\"mono\">" + Html(FactValue(facts, "Copy CRC")) + "</td><td>" + Badge(file) +
           "</td></tr>\n";
  }
  return out + "</tbody>\n</table>\n";
}

std::string FileCard(const RipSummary& summary, const DiscLayout& disc, const DiscTags& tags,
                     const FileResult& file, std::size_t index) {
  const std::string heading = FileHeading(file.planned);
  const std::string title = TitleOf(file, tags);
  std::string out = "<section class=\"track v-" + std::string(StyleOf(LookOf(file)).name) + "\" data-file=\"" +
                    std::to_string(index) + "\" data-heading=\"" + Html(heading) + "\">\n<h3><b>" + Html(heading) +
                    "</b>" + (title.empty() ? "" : Html(title) + " ") + Badge(file) + "</h3>\n";
  // Runs over the file's own frames, so a short track gets the full width and its marks spread
  // out. Row names are left off, which gives the scale 996 units instead of 906.
  Strip strip(file.planned.start, file.planned.end, false);
  out += strip.Draw(summary, disc, "file", heading + ", to the scale of the file");
  out += "<dl class=\"facts\">\n";
  for (const LogFact& fact : FileFacts(file, summary.ctdb)) {
    // Checksums are set in a fixed-width face so that digits line up for comparing. The "v" in the
    // prefix matters: the plain "AccurateRip" line is a sentence and keeps the normal face.
    const bool checksum = fact.label.find("CRC") != std::string::npos || fact.label.starts_with("AccurateRip v");
    out += "<div data-fact=\"" + Html(fact.label) + "\"><dt>" + Html(fact.label) + "</dt><dd" +
           (checksum ? " class=\"mono\"" : "") + ">" + Html(fact.value) + "</dd></div>\n";
  }
  return out + "</dl>\n</section>\n";
}

std::string Header(const RipSummary& summary, const DiscLayout& disc, const DiscTags& tags,
                   const RipLogHeader& header) {
  const RipSetup& setup = summary.setup;
  std::string out = "<header>\n<h1>" + Html(tags.album.empty() ? "An audio CD" : tags.album) + "</h1>\n";
  if (!tags.albumArtist.empty()) out += "<p class=\"who\">" + Html(tags.albumArtist) + "</p>\n";
  const std::int32_t offset = setup.readOffset.samples;
  // A positive offset needs its plus sign added, since std::to_string writes only the minus: 6
  // becomes "+6", -6 stays, and 0 stands bare. An identifier that is empty is shown as "-", so the
  // line keeps its shape.
  out += "<p class=\"meta\">" + Html(header.program) + ", " + Html(header.date) + " &middot; drive " +
         Html(setup.vendor + " " + setup.product) + " &middot; read offset " + (offset > 0 ? "+" : "") +
         std::to_string(offset) + " samples &middot; " + std::to_string(disc.tracks.size()) + " tracks, " +
         FormatMSF(disc.leadOut) + " &middot; CDDB " + Html(setup.cddbId.empty() ? "-" : setup.cddbId) +
         " &middot; AccurateRip " + Html(setup.accurateRipLookup.empty() ? "-" : setup.accurateRipLookup) +
         " &middot; CUETools database " + Html(CtdbVerdictText(summary.ctdb)) +
         "</p>\n<p class=\"outcome\">" + Html(OutcomeSentence(summary)) + "</p>\n</header>\n";
  return out;
}

}  // namespace

// Works on a copy. "Album.log" gives "Album.html" in the same folder, and a name with no extension
// gets ".html" added.
std::filesystem::path PicturePathBeside(const std::filesystem::path& log) {
  std::filesystem::path picture = log;
  return picture.replace_extension(".html");
}

// Reads no clock and no settings: the date and the program come in with the header, so the same
// arguments give the same page.
std::string RipPictureText(const RipSummary& summary, const DiscLayout& disc, const DiscTags& tags,
                           const RipLogHeader& header) {
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                    Html((tags.album.empty() ? std::string("Rip") : tags.album) + " - " + header.program + ", " +
                         header.date) +
                    "</title>\n";
  out += kStyle;
  out += "</head>\n<body>\n";
  // Placed once and ahead of all strips. The ids must be unique in the page, so a second copy
  // inside each strip would not do.
  out += kPatterns;
  out += Header(summary, disc, tags, header);
  out += "<h2>The disc, to scale</h2>\n";
  Strip strip(0, disc.leadOut, true);
  out += strip.Draw(summary, disc, "disc", "the disc's tracks and pregaps and what the rip found on them");
  out += Legend();
  out += "<h2>Verdicts</h2>\n" + Overview(summary, tags);
  out += "<h2>Each file, as the log tells it</h2>\n";
  // Cards follow the order of the summary, and their data-file numbers count from 1.
  for (std::size_t i = 0; i < summary.files.size(); ++i) {
    out += FileCard(summary, disc, tags, summary.files[i], i + 1);
  }
  return out + "</body>\n</html>\n";
}

}  // namespace pelorin::ripper
