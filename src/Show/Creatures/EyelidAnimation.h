#pragma once
// Blinking and squinting: the upper and lower lids close, stay shut and open again, in runs of blinks and
// runs of squints, each kind with its own timings and angles.

#include <string>

#include "Show/Creatures/Animation.h"

namespace GlenUnits {

class EyelidAnimation : public Animation {
public:
  enum State { Open = 0, Closing = 1, Closed = 2, Opening = 3 };
  enum Kind { Blink = 0, Squint = 1 };

  struct Params {
    float openFrom = 1.0f, openTo = 2.0f;
    float closedFrom = 0.0f, closedTo = 0.0f;
    float moveTime = 0.5f;
    float topAngle = -60.0f, bottomAngle = 75.0f;
  };

  void Apply(Object &bone) override;
  void Attach(Object *root) override;
  void BindTuning(TuningControl &tuning, const std::string &prefix) override;
  void Update() override;

  // The kind the coming frame moves: squints once the run of blinks is used up, else blinks.
  Kind CurrentKind() const;

  int state = Open;
  Params params[2];
  float currentTopAngle = 0.0f, currentBottomAngle = 0.0f;
  int blinkCountMin = 1, blinkCountMax = 1, blinksLeft = 1;
  int squintCountMin = 1, squintCountMax = 1, squintsLeft = 0;

private:
  void EndCycle(Kind kind);
};

}  // namespace GlenUnits
