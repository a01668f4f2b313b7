/*
 * Reads the database's XML answer in two passes. Expat first calls Start and End for the elements,
 * and these share a ParseState that gathers the attributes of each entry as plain text. Once the
 * document has ended without an error, ReadEntry turns each set of attributes into a CtdbEntry,
 * checking numbers, ranges and lengths. The first entry that fails makes the whole answer fail.
 */
#include "ripper/ctdb/ctdb_response.h"

#include <expat.h>
#include <nettle/base64.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <memory>

#include "ripper/ctdb/disc_syndromes.h"
#include "ripper/ctdb/galois16.h"

namespace pelorin::ripper::ctdb {

namespace {

constexpr char kNameSeparator = '|';
constexpr int kMaxEntries = 1000;
constexpr int kMaxDepth = 16;
constexpr int kLegacyParityWords = 8;

using Attributes = std::map<std::string, std::string>;

// Reaches the callbacks through Expat's user data. They cannot return a failure, so they leave one
// in `error`, after which Start only counts depth and ParseCtdbResponse reports it at the end.
struct ParseState {
  int depth = 0;
  bool sawRoot = false;
  std::string error;
  std::vector<Attributes> entries;
};

// Expat joins namespace and name with the separator the parser was created with: kCtdbNamespace
// followed by "|entry" gives "entry" and true. A name without the separator is in no namespace.
std::string LocalName(const char* name, bool& inNamespace) {
  const char* bar = std::strchr(name, kNameSeparator);
  if (bar == nullptr) {
    inNamespace = false;
    return name;
  }
  inNamespace = std::string(name, bar) == kCtdbNamespace;
  return bar + 1;
}

void XMLCALL Start(void* data, const char* name, const char** attributes) {
  auto& state = *static_cast<ParseState*>(data);
  // Counted before any early return, because End counts down for every element whatever Start made
  // of it.
  ++state.depth;
  if (!state.error.empty()) return;
  if (state.depth > kMaxDepth) {
    state.error = "nested too deep";
    return;
  }
  bool inNamespace = false;
  const std::string local = LocalName(name, inNamespace);
  if (state.depth == 1) {
    if (local != "ctdb" || !inNamespace) state.error = "not the database's document (root <" + local + ">)";
    state.sawRoot = true;
    return;
  }
  if (state.depth != 2 || local != "entry" || !inNamespace) return;  // metadata and the like
  if (static_cast<int>(state.entries.size()) >= kMaxEntries) {
    state.error = "more than " + std::to_string(kMaxEntries) + " entries";
    return;
  }
  Attributes entry;
  // Expat passes names and values in turn, ended by a null. Attributes without a prefix belong to
  // no namespace, so their names arrive bare, as ReadEntry looks them up.
  for (int i = 0; attributes[i] != nullptr; i += 2) {
    if (!entry.emplace(attributes[i], attributes[i + 1]).second) {
      state.error = std::string("entry repeats ") + attributes[i];
      return;
    }
  }
  state.entries.push_back(std::move(entry));
}

void XMLCALL End(void* data, const char*) { --static_cast<ParseState*>(data)->depth; }

// Takes the text only if all of it is a number that fits T: "12x" stops before the end and fails,
// as do a leading space, a '+', an overflow and, in base 16, a "0x" prefix.
template <class T>
bool ParseNumber(const std::string& text, T& value, int base = 10) {
  if (text.empty() || text.size() > 20) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size();
}

bool DecodeBase64(const std::string& text, std::vector<std::uint8_t>& bytes) {
  base64_decode_ctx ctx;
  base64_decode_init(&ctx);
  // The macro gives an upper bound, not the exact size: 24 characters reserve 18 bytes but may
  // decode to 16, so the buffer is cut to the true length afterwards. The final call refuses text
  // that ends in the middle of a group.
  bytes.resize(BASE64_DECODE_LENGTH(text.size()));
  std::size_t length = bytes.size();
  if (!base64_decode_update(&ctx, &length, bytes.data(), text.size(), text.data()) || !base64_decode_final(&ctx)) {
    return false;
  }
  bytes.resize(length);
  return true;
}

// Little-endian: bytes 34 12 (hexadecimal) give 0x1234. The caller must have checked that 2 * i +
// 1 is within `bytes`.
std::uint16_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t i) {
  return static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

Result<CtdbEntry> ReadEntry(const Attributes& attributes) {
  auto get = [&](const char* key) -> const std::string* {
    const auto it = attributes.find(key);
    return it == attributes.end() ? nullptr : &it->second;
  };
  CtdbEntry entry;
  const std::string* id = get("id");
  const std::string* crc = get("crc32");
  const std::string* confidence = get("confidence");
  const std::string* npar = get("npar");
  const std::string* stride = get("stride");
  const std::string* toc = get("toc");
  if (id == nullptr || crc == nullptr || confidence == nullptr || npar == nullptr || stride == nullptr || toc == nullptr) {
    return Result<CtdbEntry>::Fail("an entry lacks one of id, crc32, confidence, npar, stride, toc");
  }
  if (!ParseNumber(*id, entry.id)) return Result<CtdbEntry>::Fail("entry id \"" + *id + "\" is not a number");
  // The length is tested apart because ParseNumber would let leading zeros run past eight digits.
  // Fewer digits are accepted: "1F" is 0x1F.
  if (crc->size() > 8 || !ParseNumber(*crc, entry.crc, 16)) {
    return Result<CtdbEntry>::Fail("entry " + *id + ": crc32 \"" + *crc + "\" is not 8 hexadecimal digits");
  }
  if (!ParseNumber(*confidence, entry.confidence) || entry.confidence < 0) {
    return Result<CtdbEntry>::Fail("entry " + *id + ": confidence \"" + *confidence + "\" is not a count");
  }
  // Even, because locating and correcting one wrong word takes two syndromes; PlaceEntry and
  // PlanRepair halve the count to get their limits.
  if (!ParseNumber(*npar, entry.parityWords) || entry.parityWords < 2 || entry.parityWords > 64 ||
      entry.parityWords % 2 != 0) {
    return Result<CtdbEntry>::Fail("entry " + *id + ": npar \"" + *npar + "\" is not an even count up to 64");
  }
  if (!ParseNumber(*stride, entry.strideSamples) || entry.strideSamples <= 0) {
    return Result<CtdbEntry>::Fail("entry " + *id + ": stride \"" + *stride + "\" is not a count");
  }
  entry.toc = *toc;
  if (entry.toc.empty() || entry.toc.size() > 100 * 12 ||
      entry.toc.find_first_not_of("0123456789:-") != std::string::npos) {
    return Result<CtdbEntry>::Fail("entry " + *id + ": toc is not a table of contents");
  }

  // An entry may announce more syndromes than are kept; only the first kMaxParityWords are used.
  // The size check below keeps WordAt in bounds and lets surplus bytes pass unread.
  const int columnWords = std::min(entry.parityWords, kMaxParityWords);
  std::vector<std::uint8_t> bytes;
  if (const std::string* syndrome = get("syndrome")) {
    if (!DecodeBase64(*syndrome, bytes) || bytes.size() < static_cast<std::size_t>(2 * columnWords)) {
      return Result<CtdbEntry>::Fail("entry " + *id + ": syndrome is not " + std::to_string(columnWords) + " words of base64");
    }
    for (int i = 0; i < columnWords; ++i) entry.firstColumn.push_back(WordAt(bytes, static_cast<std::size_t>(i)));
  } else if (const std::string* parity = get("parity")) {
    // Older answers give the first column's parity itself: its value at each root is the
    // syndrome (disc_syndromes.h says why).
    if (!DecodeBase64(*parity, bytes) || bytes.size() < 2 * kLegacyParityWords) {
      return Result<CtdbEntry>::Fail("entry " + *id + ": parity is not 8 words of base64");
    }
    const Galois16& gf = Galois16::Field();
    // Starts at zero because the loop sums into it, and addition in this field is xor. Eight
    // syndromes result here whatever npar says.
    entry.firstColumn.assign(kLegacyParityWords, 0);
    for (int k = 0; k < kLegacyParityWords; ++k) {
      const std::uint16_t word = WordAt(bytes, static_cast<std::size_t>(k));
      // Evaluates the parity as a polynomial at root x, word k weighing in with exponent -(k + 1)
      // * x. For k = 1 and x = 3 that is -6; for x = 0 every exponent is 0, so the first syndrome
      // is the xor of all eight words.
      for (int x = 0; x < kLegacyParityWords; ++x) entry.firstColumn[x] ^= gf.MulExp(word, -(k + 1) * x);
    }
  } else {
    return Result<CtdbEntry>::Fail("entry " + *id + " has neither syndrome nor parity");
  }

  // Despite its name the attribute is used as a path, not a flag; FetchCtdbParity decides whether
  // it may be followed.
  if (const std::string* path = get("hasparity")) entry.parityPath = *path;
  if (const std::string* crcs = get("trackcrcs")) {
    std::size_t at = 0;
    while (at < crcs->size()) {
      // For the last word find returns npos, which min turns into the end of the text. "A1 B2" is
      // cut at 2 and at 5. Two spaces in a row give an empty word, which ParseNumber refuses; an
      // empty attribute gives no CRCs.
      const std::size_t space = std::min(crcs->find(' ', at), crcs->size());
      std::uint32_t value = 0;
      const std::string word = crcs->substr(at, space - at);
      if (word.size() > 8 || !ParseNumber(word, value, 16)) {
        return Result<CtdbEntry>::Fail("entry " + *id + ": trackcrcs holds \"" + word + "\"");
      }
      entry.trackCrcs.push_back(value);
      at = space + 1;
    }
  }
  return entry;
}

}  // namespace

Result<CtdbResponse> ParseCtdbResponse(std::span<const std::uint8_t> body) {
  // Tested first, which also guarantees that the size fits the int XML_Parse takes.
  if (body.size() > kMaxCtdbResponseBytes) return Result<CtdbResponse>::Fail("answer larger than allowed");
  const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreateNS(nullptr, kNameSeparator),
                                                                            &XML_ParserFree);
  if (!parser) return Result<CtdbResponse>::Fail("out of memory");
  ParseState state;
  XML_SetUserData(parser.get(), &state);
  XML_SetElementHandler(parser.get(), Start, End);
  // No document type: an answer that declares entities could make a small body expand without
  // bound, and the database's never does.
  XML_SetStartDoctypeDeclHandler(parser.get(), [](void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<ParseState*>(data)->error = "a document type declaration";
  });
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  const auto status = XML_Parse(parser.get(), reinterpret_cast<const char*>(body.data()), static_cast<int>(body.size()), XML_TRUE);
  // Looked at before the parser's status: a document refused by the callbacks can still be
  // well-formed XML, for which Expat reports success.
  if (!state.error.empty()) return Result<CtdbResponse>::Fail(state.error);
  if (status != XML_STATUS_OK) {
    return Result<CtdbResponse>::Fail(std::string("not XML: ") + XML_ErrorString(XML_GetErrorCode(parser.get())) +
                                      " at line " + std::to_string(XML_GetCurrentLineNumber(parser.get())));
  }
  if (!state.sawRoot) return Result<CtdbResponse>::Fail("empty document");
  CtdbResponse response;
  for (const auto& attributes : state.entries) {
    auto entry = ReadEntry(attributes);
    if (!entry.Ok()) return Result<CtdbResponse>::FailAs(entry);
    response.entries.push_back(std::move(*entry));
  }
  return response;
}

}  // namespace pelorin::ripper::ctdb
