// Compiler intrinsics the system's code calls by their Windows names.
#pragma once

// cpuid leaf `function` (sub-leaf 0) into EAX, EBX, ECX, EDX.
void __cpuid(int info[4], int function);
void __cpuidex(int info[4], int function, int subFunction);

// __rdtsc, the processor's time-stamp counter, as the compiler has it.
#include <x86intrin.h>
