#include "engine/wav_header.h"

#include <cstring>

namespace pelorin {
namespace {

constexpr std::uint32_t kSampleRate = 44100;
constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
constexpr std::uint32_t kFormatChunkBytes = 16;
constexpr std::uint16_t kFormatPcm = 1;

class HeaderWriter {
 public:
  explicit HeaderWriter(std::array<std::uint8_t, kWavHeaderBytes>& bytes) : bytes_(bytes) {}
  void Text(const char* text) {
    const std::size_t length = std::strlen(text);
    std::memcpy(bytes_.data() + at_, text, length);
    at_ += length;
  }
  void U16(std::uint16_t value) {
    bytes_[at_++] = static_cast<std::uint8_t>(value);
    bytes_[at_++] = static_cast<std::uint8_t>(value >> 8);
  }
  void U32(std::uint32_t value) {
    U16(static_cast<std::uint16_t>(value));
    U16(static_cast<std::uint16_t>(value >> 16));
  }

 private:
  std::array<std::uint8_t, kWavHeaderBytes>& bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::array<std::uint8_t, kWavHeaderBytes> MakeWavHeader(std::uint32_t dataBytes) {
  std::array<std::uint8_t, kWavHeaderBytes> bytes{};
  HeaderWriter out(bytes);
  out.Text("RIFF");
  out.U32(dataBytes + 36);  // everything after this field
  out.Text("WAVEfmt ");
  out.U32(kFormatChunkBytes);
  out.U16(kFormatPcm);
  out.U16(kChannels);
  out.U32(kSampleRate);
  out.U32(kSampleRate * kBlockAlign);  // bytes per second
  out.U16(kBlockAlign);
  out.U16(kBitsPerSample);
  out.Text("data");
  out.U32(dataBytes);
  return bytes;
}

}  // namespace pelorin
