#include "emulator/scsi_exchange.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>

namespace pelorin::emulator::testing {

Answer Send(platform::ScsiDevice& device, const std::vector<std::uint8_t>& cdb, std::uint32_t dataLength,
            std::uint8_t fill) {
  Answer answer;
  answer.data.assign(dataLength, fill);
  platform::ScsiExchange exchange;
  exchange.cdb = cdb.data();
  exchange.cdbLength = static_cast<std::uint8_t>(cdb.size());
  exchange.data = dataLength == 0 ? nullptr : answer.data.data();
  exchange.dataLength = dataLength;
  exchange.timeoutSeconds = 30;
  device.Execute(exchange);
  answer.status = exchange.status;
  answer.transferred = exchange.transferred;
  answer.senseBytes.assign(exchange.sense, exchange.sense + exchange.senseLength);
  if (exchange.senseLength >= 14) answer.sense = {static_cast<std::uint8_t>(exchange.sense[2] & 0x0F),
                                                  exchange.sense[12], exchange.sense[13]};
  return answer;
}

Answer SendOut(platform::ScsiDevice& device, const std::vector<std::uint8_t>& cdb, std::vector<std::uint8_t> data) {
  Answer answer;
  answer.data = std::move(data);
  platform::ScsiExchange exchange;
  exchange.cdb = cdb.data();
  exchange.cdbLength = static_cast<std::uint8_t>(cdb.size());
  exchange.data = answer.data.data();
  exchange.dataLength = static_cast<std::uint32_t>(answer.data.size());
  exchange.dataOut = true;
  device.Execute(exchange);
  answer.status = exchange.status;
  answer.transferred = exchange.transferred;
  if (exchange.senseLength >= 14) answer.sense = {static_cast<std::uint8_t>(exchange.sense[2] & 0x0F),
                                                  exchange.sense[12], exchange.sense[13]};
  return answer;
}

std::vector<std::uint8_t> ReadCdBlock(std::int32_t lba, std::uint32_t frames, std::uint8_t fields,
                                      std::uint8_t sectorType, std::uint8_t subChannel) {
  const auto address = static_cast<std::uint32_t>(lba);
  return {0xBE,
          static_cast<std::uint8_t>(sectorType << 2),
          static_cast<std::uint8_t>(address >> 24),
          static_cast<std::uint8_t>(address >> 16),
          static_cast<std::uint8_t>(address >> 8),
          static_cast<std::uint8_t>(address),
          static_cast<std::uint8_t>(frames >> 16),
          static_cast<std::uint8_t>(frames >> 8),
          static_cast<std::uint8_t>(frames),
          fields,
          subChannel,
          0};
}

std::vector<std::uint8_t> Read10Block(std::int32_t lba, std::uint16_t frames) {
  const auto address = static_cast<std::uint32_t>(lba);
  return {0x28, 0, static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
          static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address), 0,
          static_cast<std::uint8_t>(frames >> 8), static_cast<std::uint8_t>(frames), 0};
}

Answer SelectBlockLength(platform::ScsiDevice& device, std::uint32_t blockLength) {
  std::vector<std::uint8_t> list = {0, 0, 0, 8, 0, 0, 0, 0, 0,
                                    static_cast<std::uint8_t>(blockLength >> 16),
                                    static_cast<std::uint8_t>(blockLength >> 8), static_cast<std::uint8_t>(blockLength)};
  return SendOut(device, {0x15, 0x00, 0, 0, static_cast<std::uint8_t>(list.size()), 0}, list);
}

TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  static const unsigned run = std::random_device{}();
  path_ = std::filesystem::temp_directory_path() /
          ("pelorin-emulator-" + std::to_string(run) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& text) const {
  const auto file = path_ / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
  return file.string();
}

std::string TempFolder::WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  const auto file = path_ / name;
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return file.string();
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace pelorin::emulator::testing
