/*
 * Checks the short phrase FileProblem gives for a ripped file, and which phrase wins when several
 * things are wrong. Each case starts from a sound file of 300 frames, spoils it through its own
 * function and compares the phrase exactly; an empty phrase means nothing is wrong.
 */
#include "ripper/record/file_problem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/extraction_types.h"
#include "ripper/ripped_file.h"

namespace pelorin::ripper {
namespace {

using testing::RippedFile;

// The words are shared by the log's outcome, the summary and the JSON, so a file is named for
// what is wrong with it there too.
TEST(RipperFileProblemTest, NamesWhatKeepsAFileFromBeingDelivered) {
  struct Case {
    const char* what;
    std::function<void(FileResult&)> change;
    std::string problem;
  } const cases[] = {
      {"delivered", [](FileResult&) {}, ""},
      {"never reached", [](FileResult& f) { f.progress.reset(); }, "not reached"},
      {"a frame missing", [](FileResult& f) { f.frames -= 1; }, "short"},
      {"every frame there, two in doubt after the re-reads",
       [](FileResult& f) {
         // Ranges leave out their last frame, so {10, 11} and {40, 41} are one frame each and make
         // the 2 of the phrase.
         f.secure.tested = true;
         f.secure.reread = {{10, 12}, {40, 41}};
         f.secure.unresolved = {{10, 11}, {40, 41}};
       },
       "2 unresolved frame(s)"},
      {"every frame there, the copy doubted and nothing settled",
       [](FileResult& f) {
         // No range is listed here, so the phrase has no count.
         f.progress->ended = false;
         f.secure.tested = true;
       },
       "unresolved"},
      {"missing frames and frames in doubt",
       [](FileResult& f) {
         // Missing frames outrank the doubted one.
         f.frames -= 5;
         f.secure.unresolved = {{3, 4}};
       },
       "short"},
      {"unreadable blocks",
       [](FileResult& f) {
         // Unreadable blocks outrank it too.
         f.progress->failedBlocks = 3;
         f.secure.unresolved = {{3, 4}};
       },
       "3 unreadable block(s)"},
      {"cancelled", [](FileResult& f) { f.progress->failure = Cancelled; }, "cancelled"},
  };
  for (const auto& c : cases) {
    FileResult file = RippedFile(1, 300);
    c.change(file);
    EXPECT_EQ(FileProblem(file), c.problem) << c.what;
  }
}

}  // namespace
}  // namespace pelorin::ripper
