// Deterministic frame content for synthetic discs. Every audio frame differs from every other
// (a per-track tone under seeded noise), so overlapping reads never match by accident.
#pragma once

#include <cstdint>

namespace pelorin::emulator {

void SynthesizeAudioFrame(std::uint32_t seed, int trackNumber, std::int32_t lba, std::uint8_t* frame);
// A MODE1 frame: sync, header with the frame's address, seeded user data. EDC/ECC stay zero;
// nothing here checks them.
void SynthesizeDataFrame(std::uint32_t seed, std::int32_t lba, std::uint8_t* frame);

}  // namespace pelorin::emulator
