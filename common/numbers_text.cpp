#include "common/numbers_text.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace qv {

namespace portable {

namespace {

// The digits and the decimal exponent of a number written as d.ddd * 10^exponent.
struct Digits {
  std::string digits;
  int exponent = 0;
};

// The `precision` significant digits of |value|, correctly rounded.
Digits digits_of(float value, int precision) {
  std::array<char, 48> text{};
  std::snprintf(text.data(), text.size(), "%.*e", precision - 1, std::fabs(double{value}));
  Digits out;
  const char* at = text.data();
  for (; *at != 'e'; ++at) {
    if (*at != '.') out.digits += *at;
  }
  out.exponent = std::atoi(at + 1);
  return out;
}

float read_back(const Digits& number) {
  const std::string text = number.digits.substr(0, 1) + "." + number.digits.substr(1) + "e" +
                           std::to_string(number.exponent);
  return std::strtof(text.c_str(), nullptr);
}

// One unit more or less in the last digit of `number`; an empty result when it runs out of
// digits.
Digits step_last_digit(Digits number, int step) {
  std::string& digits = number.digits;
  int at = static_cast<int>(digits.size()) - 1;
  if (step > 0) {
    while (at >= 0 && digits[at] == '9') digits[at--] = '0';
    if (at < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++number.exponent;
    } else {
      ++digits[at];
    }
  } else {
    while (at >= 0 && digits[at] == '0') digits[at--] = '9';
    if (at < 0 || (at == 0 && digits[0] == '1' && digits.size() > 1)) return {};
    --digits[at];
  }
  return number;
}

// The fewest digits that read back as `value` (finite, not 0); among several of that length the
// nearest to it.
Digits shortest_digits(float value) {
  const float magnitude = std::fabs(value);
  for (int precision = 1;; ++precision) {
    Digits nearest = digits_of(value, precision);
    if (read_back(nearest) == magnitude) return nearest;
    // Next to a power of two the numbers that read back lie further on one side than on the
    // other: a neighbour of the nearest may read back where the nearest does not.
    for (const int step : {-1, 1}) {
      Digits neighbour = step_last_digit(nearest, step);
      if (!neighbour.digits.empty() && read_back(neighbour) == magnitude) return neighbour;
    }
  }
}

std::string trimmed(std::string digits) {
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits;
}

}  // namespace

std::string shortest_text(float value) {
  const std::string sign = std::signbit(value) ? "-" : "";
  if (value == 0) return sign + "0";
  if (std::isinf(value)) return sign + "inf";
  if (std::isnan(value)) return sign + "nan";
  const Digits number = shortest_digits(value);
  const std::string digits = trimmed(number.digits);
  const int count = static_cast<int>(digits.size());
  const int exponent = number.exponent;

  std::string scientific = digits.substr(0, 1);
  if (count > 1) scientific += "." + digits.substr(1);
  // The exponent with its sign and at least two digits, as in "1.5e+07".
  const std::string exponent_digits = std::to_string(std::abs(exponent));
  scientific += exponent < 0 ? "e-" : "e+";
  if (exponent_digits.size() < 2) scientific += '0';
  scientific += exponent_digits;

  std::string fixed;
  if (exponent >= count - 1) {
    // A whole number: its exact digits, as the plain notation writes it.
    fixed = whole_text(std::fabs(double{value}));
  } else if (exponent >= 0) {
    fixed = digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
            digits.substr(static_cast<std::size_t>(exponent) + 1);
  } else {
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

std::string whole_text(double value) {
  std::array<char, 400> text{};
  const int length = std::snprintf(text.data(), text.size(), "%.0f", value);
  return {text.data(), static_cast<std::size_t>(length)};
}

template <typename T>
DecimalRead<T> read_decimal(std::string_view text) {
  const std::string copy(text);
  errno = 0;
  T value = 0;
  if constexpr (std::is_same_v<T, float>) {
    value = std::strtof(copy.c_str(), nullptr);
  } else {
    value = std::strtod(copy.c_str(), nullptr);
  }
  // Values below the normal range still read as themselves; only infinity and 0 are out.
  if (errno == ERANGE && (std::isinf(value) || value == 0)) return {0, true};
  return {value, false};
}

template DecimalRead<float> read_decimal<float>(std::string_view text);
template DecimalRead<double> read_decimal<double>(std::string_view text);

}  // namespace portable

// The library's floating-point conversions where it has them (they ignore the locale, which a
// host may have changed), the portable ones where it does not.
#if defined(__cpp_lib_to_chars)

std::string shortest_text(float value) {
  std::array<char, 48> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
  return {text.data(), result.ptr};
}

std::string whole_text(double value) {
  std::array<char, 400> text{};
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 0);
  return {text.data(), result.ptr};
}

template <typename T>
DecimalRead<T> read_decimal(std::string_view text) {
  T value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) return {0, true};
  return {value, false};
}

#else

std::string shortest_text(float value) {
  return portable::shortest_text(value);
}

std::string whole_text(double value) {
  return portable::whole_text(value);
}

template <typename T>
DecimalRead<T> read_decimal(std::string_view text) {
  return portable::read_decimal<T>(text);
}

#endif

template DecimalRead<float> read_decimal<float>(std::string_view text);
template DecimalRead<double> read_decimal<double>(std::string_view text);

}  // namespace qv
