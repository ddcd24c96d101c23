// Fixed-width integer names used throughout the emulator, and the bus handler types.
#pragma once
#include <cstdint>
#include <cstddef>

typedef std::uint8_t uint8;
typedef std::uint16_t uint16;
typedef std::uint32_t uint32;
typedef std::uint64_t uint64;
typedef std::int8_t int8;
typedef std::int16_t int16;
typedef std::int32_t int32;
typedef std::int64_t int64;

// A bus read handler gets the full 16-bit CPU address; a write handler the address and byte.
typedef uint8 (*readfunc)(uint32 A);
typedef void (*writefunc)(uint32 A, uint8 V);

#if defined(__GNUC__)
#define ZORV_LIKELY(x) __builtin_expect(!!(x), 1)
#define ZORV_UNLIKELY(x) __builtin_expect(!!(x), 0)
#define ZORV_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define ZORV_LIKELY(x) (x)
#define ZORV_UNLIKELY(x) (x)
#define ZORV_PRINTF(f, a)
#endif
