// The floating-point state the library computes in, whatever its caller set.
// A host may have changed the x87 precision or rounding (a graphics host that
// sets 24-bit precision, say) or the SSE rounding and flush-to-zero bits; the
// library's constant folding and debugger arithmetic must still give IEEE
// double results, and the caller must find its state as it left it.
#pragma once
#include <cstdint>

class FloatingStateGuard {
public:
    // Saves the x87 environment (control and status words) and MXCSR, then
    // sets round to nearest with every exception masked: 53-bit precision on
    // the x87, no flush to zero and no denormals-are-zero for SSE.
    FloatingStateGuard() {
        __asm__ volatile("fnstenv %0" : "=m"(x87Environment_));
        __asm__ volatile("stmxcsr %0" : "=m"(mxcsr_));
        const uint16_t control = 0x027F;
        const uint32_t sse = 0x1F80;
        __asm__ volatile("fldcw %0" : : "m"(control));
        __asm__ volatile("ldmxcsr %0" : : "m"(sse));
    }
    // Puts back both as they were, the exception flags the library raised
    // dropped.
    ~FloatingStateGuard() {
        __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr_));
        __asm__ volatile("fldenv %0" : : "m"(x87Environment_));
    }
    FloatingStateGuard(const FloatingStateGuard&) = delete;
    FloatingStateGuard& operator=(const FloatingStateGuard&) = delete;

private:
    uint8_t x87Environment_[28];
    uint32_t mxcsr_;
};
