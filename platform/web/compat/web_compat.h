// What the web toolchain's C++ library (emscripten 3.1.6, libc++ 13) lacks of C++20 and C++17,
// under the standard names, so that the engine builds for the browser unchanged: std::bit_cast,
// and to_chars / from_chars for floating point (shortest round trip, as the standard asks).
// cmake/Web.cmake puts it in front of every web translation unit; coroutines are in the
// <coroutine> beside it. The desktop build never sees either.
#pragma once
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

namespace std {

#ifndef __cpp_lib_bit_cast
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) constexpr To
    bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
#endif

namespace rs_compat {

// The shortest decimal digits that read back as `v` (finite, not zero, positive), and the
// exponent of the first digit: v = d.ddd x 10^exponent.
template <class T>
void shortestDigits(T v, std::string& digits, int& exponent) {
    constexpr int kMax = is_same_v<T, float> ? 9 : 17;
    char buf[64];
    for (int p = 1; p <= kMax; ++p) {
        std::snprintf(buf, sizeof buf, "%.*e", p - 1, static_cast<double>(v));
        const T back =
            is_same_v<T, float> ? static_cast<T>(std::strtof(buf, nullptr)) : static_cast<T>(std::strtod(buf, nullptr));
        if (back == v || p == kMax) break;
    }
    const char* e = std::strchr(buf, 'e');
    digits.clear();
    for (const char* c = buf; c != e; ++c)
        if (*c != '.') digits += *c;
    exponent = std::atoi(e + 1);
}

inline std::string scientific(const std::string& digits, int exponent) {
    std::string s(1, digits[0]);
    if (digits.size() > 1) s += "." + digits.substr(1);
    char buf[16];
    std::snprintf(buf, sizeof buf, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    return s + buf;
}

inline std::string fixed(const std::string& digits, int exponent) {
    const int n = static_cast<int>(digits.size());
    if (exponent >= n - 1) return digits + std::string(static_cast<std::size_t>(exponent - n + 1), '0');
    if (exponent >= 0) return digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
    return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
}

template <class T>
to_chars_result toChars(char* first, char* last, T value, chars_format fmt) {
    std::string out;
    if (value != value) {
        out = std::signbit(value) ? "-nan" : "nan";
    } else {
        if (std::signbit(value)) out = "-";
        const T a = value < 0 ? -value : value;
        if (std::isinf(a)) {
            out += "inf";
        } else if (a == 0) {
            out += fmt == chars_format::scientific ? "0e+00" : "0";
        } else {
            std::string digits;
            int exponent = 0;
            shortestDigits(a, digits, exponent);
            const std::string sci = scientific(digits, exponent), fix = fixed(digits, exponent);
            if (fmt == chars_format::scientific)
                out += sci;
            else if (fmt == chars_format::fixed)
                out += fix;
            else
                out += fix.size() <= sci.size() ? fix : sci;  // the shorter, the plain one on a tie
        }
    }
    if (static_cast<std::size_t>(last - first) < out.size()) return {last, errc::value_too_large};
    std::memcpy(first, out.data(), out.size());
    return {first + out.size(), errc()};
}

template <class T>
from_chars_result fromChars(const char* first, const char* last, T& value) {
    // No leading space or '+', and no hexadecimal: what std::from_chars takes in its general form.
    if (first == last || *first == '+' || *first == ' ' || (*first >= '\t' && *first <= '\r'))
        return {first, errc::invalid_argument};
    std::string text(first, last);
    const std::size_t sign = text[0] == '-' ? 1 : 0;
    if (text.size() > sign + 1 && text[sign] == '0' && (text[sign + 1] == 'x' || text[sign + 1] == 'X'))
        text.resize(sign + 1);
    if (text.size() > sign && (text[sign] == ' ' || text[sign] == '+')) return {first, errc::invalid_argument};
    char* end = nullptr;
    errno = 0;
    const T v = is_same_v<T, float> ? static_cast<T>(std::strtof(text.c_str(), &end))
                                    : static_cast<T>(std::strtod(text.c_str(), &end));
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* ptr = first + (end - text.c_str());
    if (errno == ERANGE) return {ptr, errc::result_out_of_range};
    value = v;
    return {ptr, errc()};
}

}  // namespace rs_compat

inline to_chars_result to_chars(char* first, char* last, float value) {
    return rs_compat::toChars(first, last, value, chars_format::general);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return rs_compat::toChars(first, last, value, chars_format::general);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format fmt) {
    return rs_compat::toChars(first, last, value, fmt);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt) {
    return rs_compat::toChars(first, last, value, fmt);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return rs_compat::fromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return rs_compat::fromChars(first, last, value);
}

}  // namespace std

#endif
