#undef FERNMOOR_ASSERTS
#define FERNMOOR_ASSERTS 0
#include "Engine/Utils/Assert.h"

#include "AssertOff.h"

namespace AssertOff {
int EvaluationsOfAFailingAssertion() {
  int evaluations = 0;
  FM_ASSERT(++evaluations == 0);
  return evaluations;
}
} // namespace AssertOff
