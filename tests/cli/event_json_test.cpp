#include "cli/event_json.h"

#include <gtest/gtest.h>

namespace pelorin::cli {
namespace {

TEST(CliEventJsonTest, UsesTheDocumentedKeys) {
  EXPECT_EQ(EventJson("ExtractionStart"), R"({"event":"ExtractionStart"})");
  EXPECT_EQ(StatusEventJson(1, 1500), R"({"event":"ExtractionStatus","status":1,"status_name":"JitterCorrected","frame":1500})");
  EXPECT_EQ(StatusEventJson(15, 9), R"({"event":"ExtractionStatus","status":15,"status_name":"RetryLimitExceeded","frame":9})");
  EXPECT_EQ(StatusEventJson(99, 0), R"({"event":"ExtractionStatus","status":99,"status_name":"Unknown","frame":0})");
  EXPECT_EQ(FileStartEventJson("/m/\"q\".wav", 0, 3000, 1),
            R"({"event":"ExtractingFileStart","file":"/m/\"q\".wav","start":0,"end":3000,"queue_id":1})");
}

}  // namespace
}  // namespace pelorin::cli
