// A value read from outside input, or the one-line reason it could not be read.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace pelorin::ripper {

template <class T>
class Parsed {
 public:
  Parsed(T value) : value_(std::move(value)) {}  // NOLINT: a value converts implicitly, as a result should
  static Parsed Fail(std::string reason) { return Parsed(std::move(reason), 0); }

  bool Ok() const { return value_.has_value(); }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() { return *value_; }
  const std::string& Error() const { return error_; }

 private:
  Parsed(std::string reason, int) : error_(std::move(reason)) {}
  std::optional<T> value_;
  std::string error_;
};

}  // namespace pelorin::ripper
