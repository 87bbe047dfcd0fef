#pragma once
// An exact sum of decimal numbers. The venue's SQL Server keeps quantities as decimals and adds
// them exactly; a SQLite file keeps them as doubles, and adding those as binary fractions makes
// 0.2 + 2.7 - 2.9 come out as 5.6e-17 instead of 0. Here each double counts as the decimal that
// its shortest round-trip text shows (0.1 is one tenth), the sum is kept exactly, and the result
// is the double nearest to it.
//
// The state is plain data that counts as the empty sum when filled with zero bytes, because
// SQLite hands an aggregate its state as zeroed memory. Sums of ordinary quantities stay in a
// 128-bit mantissa with a common scale; only when that would overflow (numbers of very different
// magnitudes, such as 1e300 and 1e-300) does the sum move to a wide fixed-point number on the heap,
// which Release() frees.
#include <cstdint>

struct DecimalSum {
    // Returns false for infinity and NaN, which are no decimal numbers.
    bool AddDouble(double value);
    void AddInteger(int64_t value);

    // The exact sum as an integer, when it is one and fits into 64 bits.
    bool ToInt64(int64_t *result) const;
    // The double nearest to the exact sum, ties to even.
    double Nearest() const;

    void Release();

    // Not for use from outside; public so that the struct stays plain data.
    struct Wide;
    __extension__ __int128 mantissa; // the sum is mantissa * 10^-scale ...
    int32_t scale;
    Wide *wide;                      // ... unless this is set
};
