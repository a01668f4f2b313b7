#include "ripper/analysis/drive_traits.h"

#include <array>
#include <utility>

#include "ripper/offset/remembered_file.h"

namespace pelorin::ripper {
namespace {

constexpr std::string_view kHeader = "# pelorin: what drive analyze found out about each drive model\n";
// More than any drive's audio cache holds; a larger count is not a measurement of ours.
constexpr std::int32_t kMostCacheFrames = 100000;

template <class T>
using Names = std::array<std::pair<std::string_view, T>, 3>;
constexpr Names<DriveTraits::Edge> kEdgeNames{{{"unknown", DriveTraits::Edge::Unknown},
                                               {"yes", DriveTraits::Edge::Overreads},
                                               {"no", DriveTraits::Edge::Refuses}}};
constexpr std::array<std::pair<std::string_view, DriveTraits::C2>, 4> kC2Names{{{"unknown", DriveTraits::C2::Unknown},
                                                                              {"absent", DriveTraits::C2::Absent},
                                                                              {"accurate", DriveTraits::C2::Accurate},
                                                                              {"wrong", DriveTraits::C2::Wrong}}};

template <class Table, class T>
std::string_view NameOf(const Table& table, T value) {
  for (const auto& [name, v] : table) {
    if (v == value) return name;
  }
  return "unknown";
}

template <class Table, class T>
bool ValueOf(const Table& table, std::string_view name, T& value) {
  for (const auto& [n, v] : table) {
    if (n == name) {
      value = v;
      return true;
    }
  }
  return false;
}

std::string CacheText(const DriveTraits& traits) {
  switch (traits.cache) {
    case DriveTraits::Cache::None: return "none";
    case DriveTraits::Cache::Keeps: return std::to_string(traits.cacheFrames);
    case DriveTraits::Cache::Unknown: break;
  }
  return "unknown";
}

std::string ReadCache(std::string_view value, DriveTraits& traits) {
  if (value == "none") {
    traits.cache = DriveTraits::Cache::None;
    return {};
  }
  if (value == "unknown") return {};
  if (value.empty() || value.size() > 6) return "cache is none, unknown or a count of frames";
  std::int32_t frames = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return "cache is none, unknown or a count of frames";
    frames = frames * 10 + (c - '0');
  }
  if (frames > kMostCacheFrames) return "cache of " + std::string(value) + " frames is more than any drive holds";
  traits.cache = DriveTraits::Cache::Keeps;
  traits.cacheFrames = frames;
  return {};
}

std::string ReadLine(std::string_view rest, DriveModel& model, DriveTraits& traits) {
  if (std::string why = TakeQuotedModelText(rest, model.vendor); !why.empty()) return why;
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  if (std::string why = TakeQuotedModelText(rest, model.product); !why.empty()) return why;
  while (!rest.empty()) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r')) rest.remove_prefix(1);
    if (rest.empty()) break;
    const auto end = rest.find_first_of(" \t\r");
    const std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    const auto equals = field.find('=');
    if (equals == std::string_view::npos) return "expected key=value, found '" + std::string(field) + "'";
    const std::string_view key = field.substr(0, equals);
    const std::string_view value = field.substr(equals + 1);
    bool known = true;
    if (key == "cache") {
      if (std::string why = ReadCache(value, traits); !why.empty()) return why;
    } else if (key == "lead-in") {
      known = ValueOf(kEdgeNames, value, traits.leadIn);
    } else if (key == "lead-out") {
      known = ValueOf(kEdgeNames, value, traits.leadOut);
    } else if (key == "c2") {
      known = ValueOf(kC2Names, value, traits.c2);
    } else {
      return "unknown key '" + std::string(key) + "'";
    }
    if (!known) return "unknown value '" + std::string(value) + "' of " + std::string(key);
  }
  return {};
}

}  // namespace

std::string_view EdgeName(DriveTraits::Edge edge) { return NameOf(kEdgeNames, edge); }
std::string_view C2Name(DriveTraits::C2 c2) { return NameOf(kC2Names, c2); }

Result<RememberedTraits> RememberedTraits::FromText(std::string_view text) {
  RememberedTraits remembered;
  std::string problem = ReadRememberedLines(text, [&remembered](std::string_view line) {
    DriveModel model;
    DriveTraits traits;
    if (std::string why = ReadLine(line, model, traits); !why.empty()) return why;
    remembered.traits_[std::move(model)] = traits;
    return std::string{};
  });
  if (!problem.empty()) return Result<RememberedTraits>::Fail(std::move(problem));
  return remembered;
}

std::string RememberedTraits::Text() const {
  std::string text(kHeader);
  for (const auto& [model, traits] : traits_) {
    text += QuotedModelText(model.vendor) + " " + QuotedModelText(model.product) + " cache=" + CacheText(traits) +
            " lead-in=" + std::string(EdgeName(traits.leadIn)) +
            " lead-out=" + std::string(EdgeName(traits.leadOut)) +
            " c2=" + std::string(C2Name(traits.c2)) + "\n";
  }
  return text;
}

std::optional<DriveTraits> RememberedTraits::Find(const DriveModel& model) const {
  const auto found = traits_.find(model);
  if (found == traits_.end()) return std::nullopt;
  return found->second;
}

void RememberedTraits::Remember(const DriveModel& model, const DriveTraits& traits) { traits_[model] = traits; }

std::optional<std::filesystem::path> DriveTraitsFile() {
  const auto offsets = DriveOffsetsFile();
  if (!offsets) return std::nullopt;
  return offsets->parent_path() / kDriveTraitsName;
}

Result<RememberedTraits> LoadDriveTraits(const std::filesystem::path& file) {
  const auto text = ReadRememberedFile(file, "drive analyses");
  if (!text.Ok()) return Result<RememberedTraits>::FailAs(text);
  auto traits = RememberedTraits::FromText(*text);
  if (!traits.Ok()) return Result<RememberedTraits>::Fail(file.string() + ": " + traits.Error());
  return traits;
}

Result<std::filesystem::path> SaveDriveTraits(const std::filesystem::path& file, const RememberedTraits& traits) {
  return WriteRememberedFile(file, traits.Text());
}

}  // namespace pelorin::ripper
