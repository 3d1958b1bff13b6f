#pragma once
// Included before every source of the browser build: Debian's emscripten ships libc++ 13,
// which lacks std::bit_cast (clang's builtin gives the same) and std::to_chars of floating
// types (the form with a format and a precision is printf's, by its definition).

#include <bit>
#include <charconv>
#include <cstdio>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
  const char* spec = format == chars_format::general ? "%.*g"
                     : format == chars_format::fixed ? "%.*f"
                                                     : "%.*e";
  const int size = std::snprintf(first, static_cast<size_t>(last - first), spec, precision, value);
  if (size < 0 || size >= last - first) return {last, errc::value_too_large};
  return {first + size, errc{}};
}
}  // namespace std
#endif
