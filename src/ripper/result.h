// What everything in the ripper that can fail returns: the value, or the one-line reason there
// is none. A reason about a field of the request (the tracks, the range, the folder, ...) names
// the field in the ripper's own words at its start and says which field it is, so that a caller
// can name the field its own way ("--out" for the folder) without rewording the rest.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pelorin::ripper {

// The fields of a rip's request a reason can be about.
enum class RequestField { None, Tracks, Range, Folder, NamePattern, RecordsPattern, Release, Blocks, Speed };

// How the ripper names each field at the start of a reason about it.
constexpr std::string_view FieldWord(RequestField field) {
  switch (field) {
    case RequestField::None: return "";
    case RequestField::Tracks: return "tracks";
    case RequestField::Range: return "range";
    case RequestField::Folder: return "folder";
    case RequestField::NamePattern: return "name pattern";
    case RequestField::RecordsPattern: return "records pattern";
    case RequestField::Release: return "release";
    case RequestField::Blocks: return "blocks";
    case RequestField::Speed: return "speed";
  }
  return "";
}

// The value of a Result<Done>: the work was done, and there is nothing more to say.
struct Done {};

template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value converts implicitly, as a result should
  static Result Fail(std::string reason) { return Result(RequestField::None, std::move(reason)); }
  // `reason` starts with FieldWord(field).
  static Result Fail(RequestField field, std::string reason) { return Result(field, std::move(reason)); }
  // Another result's failure, for one of another value.
  template <class U>
  static Result FailAs(const Result<U>& failed) {
    return Result(failed.FailedField(), failed.Error());
  }

  bool Ok() const { return value_.has_value(); }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() { return *value_; }
  const std::string& Error() const { return error_; }
  RequestField FailedField() const { return field_; }

 private:
  Result(RequestField field, std::string reason) : error_(std::move(reason)), field_(field) {}
  std::optional<T> value_;
  std::string error_;
  RequestField field_ = RequestField::None;
};

}  // namespace pelorin::ripper
