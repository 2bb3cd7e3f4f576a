// A source built as release builds FM_ASSERT, whatever this build's setting.
#pragma once

namespace AssertOff {
// Runs FM_ASSERT on a false condition that counts its evaluations; gives the count.
int EvaluationsOfAFailingAssertion();
} // namespace AssertOff
