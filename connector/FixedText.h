// FixedText.h - texts put together by the compiler: a text that states a
// limit is made from the limit's value, so the two cannot disagree.
//
//   constexpr auto range = Decimal<kFirstSoundId>() + Literal("-") + Decimal<kLastSoundId>();
//   range.chars  // "0-59"

#ifndef CONNECTOR_FIXEDTEXT_H
#define CONNECTOR_FIXEDTEXT_H

#include <cstddef>

namespace connector {

// N characters with the NUL; `chars` is a C string.
template <std::size_t N>
struct FixedText {
    char chars[N]{};
};

template <std::size_t N>
constexpr FixedText<N> Literal(const char (&text)[N])
{
    FixedText<N> result{};
    for (std::size_t i = 0; i < N; ++i)
        result.chars[i] = text[i];
    return result;
}

template <std::size_t A, std::size_t B>
constexpr FixedText<A + B - 1> operator+(const FixedText<A>& first, const FixedText<B>& second)
{
    FixedText<A + B - 1> result{};
    for (std::size_t i = 0; i + 1 < A; ++i)
        result.chars[i] = first.chars[i];
    for (std::size_t i = 0; i < B; ++i)
        result.chars[A - 1 + i] = second.chars[i];
    return result;
}

// The characters of `value` in signed decimal.
constexpr std::size_t DecimalLength(long long value)
{
    std::size_t length = value < 0 ? 2 : 1;
    for (unsigned long long rest = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
         rest >= 10; rest /= 10)
        ++length;
    return length;
}

template <long long Value>
constexpr FixedText<DecimalLength(Value) + 1> Decimal()
{
    FixedText<DecimalLength(Value) + 1> result{};
    unsigned long long rest = Value < 0 ? 0ull - static_cast<unsigned long long>(Value)
                                        : static_cast<unsigned long long>(Value);
    std::size_t at = DecimalLength(Value);
    do {
        result.chars[--at] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (Value < 0)
        result.chars[0] = '-';
    return result;
}

}  // namespace connector

#endif
