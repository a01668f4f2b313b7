#include "engine/encoder_sink.h"

#include <utility>

namespace pelorin {

EncoderSink::EncoderSink() = default;
EncoderSink::~EncoderSink() = default;

bool EncoderSink::SetEncoder(std::shared_ptr<IAudioEncoderX> encoder) {
  encoder_ = std::move(encoder);
  return Attached();
}

bool EncoderSink::Initialize() {
  if (!Attached()) return false;
  VariantBool answer = kVariantFalse;
  return Succeeded(encoder_->Initialize(&answer)) && answer == kVariantTrue;
}

bool EncoderSink::CreateFile(const std::string& fileName) {
  if (!Attached()) return false;
  VariantBool answer = kVariantFalse;
  return Succeeded(encoder_->CreateFile(fileName, &answer)) && answer == kVariantTrue;
}

bool EncoderSink::WriteData(const std::uint8_t* data, std::int32_t count) {
  if (!Attached()) return false;
  VariantBool answer = kVariantTrue;
  return Succeeded(encoder_->ProcessData(reinterpret_cast<std::uintptr_t>(data), count, &answer)) &&
         answer != kVariantFalse;
}

bool EncoderSink::CloseFile() {
  if (!Attached()) return false;
  return Succeeded(encoder_->CloseFile());
}

bool EncoderSink::ShutDown() {
  if (!Attached()) return false;
  const HResult result = encoder_->ShutDown();
  encoder_.reset();
  return Succeeded(result);
}

}  // namespace pelorin
