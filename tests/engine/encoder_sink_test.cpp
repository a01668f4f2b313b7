#include "engine/encoder_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fake_encoder.h"

namespace pelorin {
namespace {

using testing::EncoderAnswer;
using testing::FakeEncoder;
using testing::kEFail;
using testing::kSFalse;

struct AnswerCase {
  const char* name;
  EncoderAnswer answer;
  bool strictYes;   // Initialize and CreateFile: only exactly VARIANT_TRUE
  bool lenientYes;  // ProcessData: any non-zero, untouched counts
};

class EncoderAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(EncoderAnswers, DecideEachOperation) {
  auto encoder = std::make_shared<FakeEncoder>();
  encoder->initialize = encoder->createFile = encoder->processData = GetParam().answer;
  EncoderSink sink;
  ASSERT_TRUE(sink.SetEncoder(encoder));
  const std::vector<std::uint8_t> audio(2352, 0x5A);

  EXPECT_EQ(sink.Initialize(), GetParam().strictYes);
  EXPECT_EQ(sink.CreateFile("track01.mp3"), GetParam().strictYes);
  EXPECT_EQ(sink.WriteData(audio.data(), 2352), GetParam().lenientYes);
  EXPECT_EQ(encoder->lastAddress, reinterpret_cast<std::uintptr_t>(audio.data()));
  EXPECT_EQ(encoder->lastLength, 2352);
  EXPECT_EQ(encoder->fileNames, std::vector<std::string>{"track01.mp3"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncoderAnswers,
    ::testing::Values(AnswerCase{"TrueAndOk", {kSOk, kVariantTrue}, true, true},
                      AnswerCase{"OneIsNotVariantTrue", {kSOk, VariantBool{1}}, false, true},
                      AnswerCase{"False", {kSOk, kVariantFalse}, false, false},
                      AnswerCase{"OtherSuccessCode", {kSFalse, kVariantTrue}, true, true},
                      AnswerCase{"FailingResult", {kEFail, kVariantTrue}, false, false},
                      AnswerCase{"PValLeftAlone", {kSOk, std::nullopt}, false, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(EncoderSink, WithoutAnEncoderRefusesEverything) {
  EncoderSink sink;
  const std::vector<std::uint8_t> audio(2352);
  EXPECT_FALSE(sink.Initialize());
  EXPECT_FALSE(sink.CreateFile("a"));
  EXPECT_FALSE(sink.WriteData(audio.data(), 2352));
  EXPECT_FALSE(sink.CloseFile());
  EXPECT_FALSE(sink.ShutDown());
}

TEST(EncoderSink, CloseFileFollowsItsResult) {
  auto encoder = std::make_shared<FakeEncoder>();
  EncoderSink sink;
  sink.SetEncoder(encoder);
  EXPECT_TRUE(sink.CloseFile());
  encoder->closeFile = kEFail;
  EXPECT_FALSE(sink.CloseFile());
}

TEST(EncoderSink, HoldsOneEncoderAndReleasesTheOneItReplaces) {
  auto first = std::make_shared<FakeEncoder>();
  auto second = std::make_shared<FakeEncoder>();
  const std::weak_ptr<FakeEncoder> firstAlive = first;
  EncoderSink sink;
  ASSERT_TRUE(sink.SetEncoder(std::move(first)));
  ASSERT_TRUE(sink.SetEncoder(second));
  EXPECT_TRUE(firstAlive.expired());
  EXPECT_EQ(second.use_count(), 2);
  ASSERT_TRUE(sink.CreateFile("b"));
  EXPECT_EQ(second->calls, std::vector<std::string>{"CreateFile"});

  EXPECT_FALSE(sink.SetEncoder(nullptr));
  EXPECT_FALSE(sink.Attached());
  EXPECT_EQ(second.use_count(), 1);
}

TEST(EncoderSink, ShutDownReleasesTheEncoderWhateverItAnswers) {
  for (const HResult result : {kSOk, kEFail}) {
    auto encoder = std::make_shared<FakeEncoder>();
    encoder->shutDown = result;
    EncoderSink sink;
    sink.SetEncoder(encoder);
    EXPECT_EQ(sink.ShutDown(), result == kSOk);
    EXPECT_FALSE(sink.Attached());
    EXPECT_EQ(encoder.use_count(), 1);
    EXPECT_FALSE(sink.ShutDown());
    EXPECT_EQ(encoder->calls, std::vector<std::string>{"ShutDown"});
  }
}

TEST(EncoderSink, DestructionReleasesTheEncoder) {
  auto encoder = std::make_shared<FakeEncoder>();
  {
    EncoderSink sink;
    sink.SetEncoder(encoder);
    EXPECT_EQ(encoder.use_count(), 2);
  }
  EXPECT_EQ(encoder.use_count(), 1);
  EXPECT_TRUE(encoder->calls.empty());
}

}  // namespace
}  // namespace pelorin
