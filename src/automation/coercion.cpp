/*
 * Converts a variant to a requested type by first reading through a reference and then choosing
 * one routine per target. Integer and Boolean targets share a path: the source becomes a 64-bit
 * whole number with a status, and only then is it narrowed or tested against zero. Each routine
 * assigns the result as its last step before success, so a failure leaves the caller's variant as
 * it was.
 */
#include "automation/coercion.h"

#include "automation/case_insensitive.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <string_view>

namespace pelorin::automation {
namespace {

// The value counts only when status is a success; a failure carries 0 as a filler.
struct Number {
  HResult status = kOk;
  std::int64_t value = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Anything beyond this is an overflow for every integer type we convert to.
constexpr std::int64_t kMagnitudeCeiling = std::int64_t{1} << 40;

// Reads blanks, a sign, digits and a fraction, in that order, and rounds to a whole number. The
// range of the target type is left to ToInteger.
Number ParseNumber(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::int64_t magnitude = 0;
  bool anyDigit = false;
  bool overflow = false;
  while (!text.empty() && IsDigit(text.front())) {
    anyDigit = true;
    magnitude = magnitude * 10 + (text.front() - '0');
    // Holding the value at the ceiling keeps the next multiplication by ten well inside 64 bits.
    // The loop still reads the remaining digits, so that a long number followed by letters is
    // reported as a mismatch and not as an overflow.
    if (magnitude > kMagnitudeCeiling) {
      overflow = true;
      magnitude = kMagnitudeCeiling;
    }
    text.remove_prefix(1);
  }
  int firstFractionDigit = 0;
  bool fractionBeyondHalf = false;  // any nonzero digit after the first fraction digit
  if (!text.empty() && text.front() == '.') {
    text.remove_prefix(1);
    for (bool first = true; !text.empty() && IsDigit(text.front()); first = false) {
      anyDigit = true;
      if (first) {
        firstFractionDigit = text.front() - '0';
      } else if (text.front() != '0') {
        fractionBeyondHalf = true;
      }
      text.remove_prefix(1);
    }
  }
  // At least one digit is needed on either side of the point: "5." and ".5" pass, while "", "-"
  // and "." do not. Leftover text such as the "e3" of "1e3" is a mismatch too, and that takes
  // precedence over overflow.
  if (!anyDigit || !text.empty()) return {kDispTypeMismatch, 0};
  if (overflow) return {kDispOverflow, 0};
  // Banker's rounding, as automation rounds every fraction it turns into an integer.
  const bool exactHalf = firstFractionDigit == 5 && !fractionBeyondHalf;
  // "2.5" stays 2, "3.5" becomes 4 and "2.51" becomes 3. The sign is applied afterwards, so "-2.5"
  // gives -2.
  if (firstFractionDigit > 5 || (firstFractionDigit == 5 && !exactHalf) || (exactHalf && magnitude % 2 == 1)) {
    ++magnitude;
  }
  return {kOk, negative ? -magnitude : magnitude};
}

// The value as a whole number, or the reason it is none.
Number IntegerOf(const Variant& value) {
  switch (value.Type()) {
    case VarType::Empty:
      return {kOk, 0};
    case VarType::I2:
      return {kOk, value.AsI2()};
    case VarType::I4:
      return {kOk, value.AsI4()};
    case VarType::Bool:
      // True arrives here as -1, the automation value, and not as 1; ToBstr relies on this for its
      // "-1".
      return {kOk, value.AsVariantBool()};
    case VarType::Bstr:
      return ParseNumber(value.AsBstr());
    default:
      return {kDispTypeMismatch, 0};
  }
}

template <class Int>
HResult ToInteger(const Variant& value, Variant& result) {
  const Number number = IntegerOf(value);
  if (Failed(number.status)) return number.status;
  // Checked after rounding: for a 16-bit target "32767.5" has become 32768 and overflows, while
  // "-32768.5" has become -32768 and fits.
  if (number.value < std::numeric_limits<Int>::min() || number.value > std::numeric_limits<Int>::max()) {
    return kDispOverflow;
  }
  result = Variant(static_cast<Int>(number.value));
  return kOk;
}

HResult ToBool(const Variant& value, Variant& result) {
  if (value.Type() == VarType::Bstr) {
    const std::string_view text = Trim(value.AsBstr());
    if (EqualsIgnoringCase(text, "true") || EqualsIgnoringCase(text, "false")) {
      result = Variant(EqualsIgnoringCase(text, "true"));
      return kOk;
    }
  }
  // Strings other than the two words are read as numbers, so "2" is true and "abc" is a mismatch.
  const Number number = IntegerOf(value);
  if (Failed(number.status)) return number.status;
  result = Variant(number.value != 0);
  return kOk;
}

HResult ToBstr(const Variant& value, Variant& result) {
  switch (value.Type()) {
    case VarType::Empty:
      result = Variant(std::string());
      return kOk;
    case VarType::Bstr:
      result = Variant(value.AsBstr());
      return kOk;
    case VarType::I2:
    case VarType::I4:
    case VarType::Bool:
      // The status needs no check, because IntegerOf cannot fail for these three types.
      result = Variant(std::to_string(IntegerOf(value).value));
      return kOk;
    default:
      return kDispTypeMismatch;
  }
}

HResult ToDispatch(const Variant& value, Variant& result) {
  switch (value.Type()) {
    case VarType::Empty:
      result = Variant(DispatchPtr());
      return kOk;
    case VarType::Dispatch:
      result = Variant(value.AsDispatch());
      return kOk;
    default:
      return kDispTypeMismatch;
  }
}

}  // namespace

HResult ChangeType(const Variant& value, VarType target, Variant& result) {
  const Variant& source = value.Deref();
  switch (target) {
    case VarType::I2:
      return ToInteger<std::int16_t>(source, result);
    case VarType::I4:
      return ToInteger<std::int32_t>(source, result);
    case VarType::Bool:
      return ToBool(source, result);
    case VarType::Bstr:
      return ToBstr(source, result);
    case VarType::Dispatch:
      return ToDispatch(source, result);
    default:
      return kDispTypeMismatch;
  }
}

}  // namespace pelorin::automation
