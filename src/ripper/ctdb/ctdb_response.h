// The CUETools database's answer to a look-up: an XML document whose <entry> elements are the
// submitted versions of the disc, each with its whole-disc CRC, confidence, the syndromes of its
// first column and where its full parity can be fetched.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ripper/result.h"

namespace pelorin::ripper::ctdb {

// The most an answer may hold; a real one is a few kilobytes.
inline constexpr std::size_t kMaxCtdbResponseBytes = 512 * 1024;
inline constexpr int kCtdbStrideSamples = 5880;
// The answer's XML namespace: a name the document carries, never an address anything fetches.
inline constexpr const char* kCtdbNamespace = "http://db.cuetools.net/ns/mmd-1.0#";

struct CtdbEntry {
  std::int64_t id = 0;
  std::uint32_t crc = 0;
  int confidence = 0;
  int parityWords = 0;   // the syndromes per column the entry's parity holds (npar)
  int strideSamples = 0;  // 5880 for every entry the parity can be used with
  std::vector<std::uint16_t> firstColumn;  // syndromes of column 0, at most kMaxParityWords
  std::string parityPath;  // empty: no parity to fetch
  std::string toc;         // the table of contents the entry was submitted with
  std::vector<std::uint32_t> trackCrcs;  // empty when the answer gives none or a wrong count
};

struct CtdbResponse {
  std::vector<CtdbEntry> entries;
};

// A document that is not the database's, or an entry whose fields cannot be read, fails whole:
// an answer half understood is not one to judge a rip by.
Result<CtdbResponse> ParseCtdbResponse(std::span<const std::uint8_t> body);

}  // namespace pelorin::ripper::ctdb
