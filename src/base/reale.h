// The bits of a float and of a double (IEEE 754 binary32 and binary64), stated here alone:
// where the sign, the exponent and the fraction lie, the exponent's bias, and the binades of
// the normal floats. Constants alone.
#pragma once

#include <cstdint>
#include <limits>

// A float: the sign in the top bit, eight exponent bits biased by 127, 23 fraction bits.
constexpr int segno_bit = 31;
constexpr int frazione_bit = 23;
constexpr uint32_t esp_maschera = 0xff;
constexpr uint32_t esp_bias = 127;
constexpr uint32_t frazione_maschera = (UINT32_C(1) << frazione_bit) - 1;
// A significand with its implicit 1: frazione_bit + 1 bits.
constexpr int mantissa_bit = frazione_bit + 1;
// The normal floats lie in the binades 2^esp_min to 2^esp_max: the exponent fields 1 to 0xfe.
constexpr int esp_min = 1 - int(esp_bias), esp_max = int(esp_maschera) - 1 - int(esp_bias);

// A double: 52 fraction bits, the exponent above them biased by 1023.
constexpr int doppio_frazione_bit = 52;
constexpr int doppio_esp_bias = 1023;

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);
static_assert(std::numeric_limits<float>::digits == mantissa_bit &&
              std::numeric_limits<float>::min_exponent - 1 == esp_min &&
              std::numeric_limits<float>::max_exponent - 1 == esp_max);
static_assert(std::numeric_limits<double>::digits == doppio_frazione_bit + 1 &&
              std::numeric_limits<double>::max_exponent - 1 == doppio_esp_bias);
