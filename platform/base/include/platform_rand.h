// The C library's rand/srand as the system relies on them: values 0..32767 from one process-wide linear
// congruential generator (seed * 214013 + 2531011, bits 16..30), the sequence of the Windows C run time.
//
// The platform library defines ::rand and ::srand itself, so they take the place of the C library's in the
// whole program (std::rand is the same function). RAND_MAX is redefined here to match; code that includes
// <cstdlib> without this header still gets these values but sees the C library's RAND_MAX.
#pragma once

#include <cstdlib>

#undef RAND_MAX
#define RAND_MAX 0x7fff
