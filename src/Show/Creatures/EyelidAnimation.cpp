/*
 * Runs the lids through open, closing, closed and opening, with the angles and times of either a
 * blink or a squint. Update asks CurrentKind which set applies, moves the two current angles
 * linearly, and calls EndCycle when the lids are open again. EndCycle counts down the present run
 * and draws the length of the other, which in turn decides what CurrentKind answers next. Apply
 * only reads the angles, so one object drives the upper and lower lids together.
 */
#include "Show/Creatures/EyelidAnimation.h"

#include <cmath>

#include "Engine/Scene/Object.h"
#include "Engine/Tuning/TuningControl.h"
#include "Show/Creatures/MoveTiming.h"

namespace GlenUnits {

namespace {

// A lid is fully moved when its progress is within a float step of 1.
constexpr float FullyMoved = 1.1920929e-7f;

// A kind takes part as soon as either bound is at least 1; with both below 1 it is switched off.
bool Active(int min, int max) { return min >= 1 || max >= 1; }

// A run that came out empty is armed again with its minimum, or with one when only its maximum is set.
void Rearm(int &left, int min, int max) {
  if (min >= 1)
    left = min;
  else if (max >= 1)
    left = 1;
}

}  // namespace

void EyelidAnimation::Attach(Object *root) {
  if (!root) return;
  root->ForEachDescendant([this](Object *bone) {
    if (bone->m_Name.find("Eyelid_top") != std::string::npos) LinkTo(*bone);
    if (bone->m_Name.find("Eyelid_bottom") != std::string::npos) LinkTo(*bone);
  });
  timer.SetSpeed(-1.0f);
}

void EyelidAnimation::Apply(Object &bone) {
  // Attach links upper and lower lids to this same object, so the bone's name has to tell which
  // angle it gets.
  const float angle = bone.m_Name.find("_top") != std::string::npos ? currentTopAngle : currentBottomAngle;
  D3DXMATRIX r;
  D3DXMatrixRotationX(&r, angle * DegreesToRadians);
  ApplyToBone(bone, r);
}

void EyelidAnimation::BindTuning(TuningControl &tuning, const std::string &prefix) {
  static const char *const kindNames[2] = {"Blink", "Squint"};
  const TuningOwner owner = weak_from_this();
  for (int k = 0; k < 2; ++k) {
    Params &p = params[k];
    const std::string key = prefix + ".Eyelids." + kindNames[k] + ".";
    tuning.GetValuePtr(key + "TopEyelidAngle", p.topAngle);
    tuning.GetValuePtr(key + "BottomEyelidAngle", p.bottomAngle);
    tuning.GetValuePtr(key + "EyelidsMoveTime", p.moveTime);
    // The callback holds a reference into params, an array inside this object, so the owner check
    // must come before the stores.
    tuning.Bind(key + "TopEyelidAngle", key + "BottomEyelidAngle", key + "EyelidsMoveTime",
                [owner, &p](float top, float bottom, float moveTime) {
                  if (!owner.lock()) return;
                  p.topAngle = top;
                  p.bottomAngle = bottom;
                  p.moveTime = moveTime;
                });
    BindPair(tuning, owner, key + "Open.From", key + "Open.To", p.openFrom, p.openTo);
    BindPair(tuning, owner, key + "Closed.From", key + "Closed.To", p.closedFrom, p.closedTo);
  }
  const std::string blink = prefix + ".Eyelids.Blink.", squint = prefix + ".Eyelids.Squint.";
  tuning.GetValuePtr(blink + "CountMin", static_cast<float>(blinkCountMin));
  tuning.GetValuePtr(blink + "CountMax", static_cast<float>(blinkCountMax));
  tuning.GetValuePtr(squint + "CountMin", static_cast<float>(squintCountMin));
  tuning.GetValuePtr(squint + "CountMax", static_cast<float>(squintCountMax));
  // The tuning values are floats but the counts are integers: the cast drops the fraction, so 2.9
  // is stored as 2. The new bounds count from the next draw, while a run under way keeps its
  // remaining count.
  tuning.Bind(blink + "CountMin", blink + "CountMax", [owner, this](float min, float max) {
    if (!owner.lock()) return;
    blinkCountMin = static_cast<int>(min);
    blinkCountMax = static_cast<int>(max);
  });
  tuning.Bind(squint + "CountMin", squint + "CountMax", [owner, this](float min, float max) {
    if (!owner.lock()) return;
    squintCountMin = static_cast<int>(min);
    squintCountMax = static_cast<int>(max);
  });
}

EyelidAnimation::Kind EyelidAnimation::CurrentKind() const {
  // This test comes first, so blinking is also the answer when both kinds are switched off.
  if (!Active(squintCountMin, squintCountMax)) return Blink;
  return !Active(blinkCountMin, blinkCountMax) || blinksLeft <= 0 ? Squint : Blink;
}

void EyelidAnimation::Update() {
  const float t = Remaining();
  const Kind kind = CurrentKind();
  const Params &s = params[kind];
  switch (state) {
    case Open:
      if (t < 0.0f) {
        timer.SetTime(s.moveTime);
        state = Closing;
      }
      break;
    case Closing: {
      // Progress gives 1 for a move time of 0, so such lids shut completely in a single step.
      // Otherwise, with half the time left, a top angle of -60 gives -30.
      const float p = Progress(t, s.moveTime);
      currentTopAngle = p * s.topAngle;
      currentBottomAngle = p * s.bottomAngle;
      if (std::fabs(p - 1.0f) <= FullyMoved) {
        timer.SetTime(RandomBetween(s.closedFrom, s.closedTo));
        state = Closed;
      }
      break;
    }
    case Closed:
      if (t < 0.0f) {
        timer.SetTime(s.moveTime);
        state = Opening;
      }
      break;
    case Opening: {
      const float p = Progress(t, s.moveTime);
      currentTopAngle = (1.0f - p) * s.topAngle;
      currentBottomAngle = (1.0f - p) * s.bottomAngle;
      if (std::fabs(p - 1.0f) <= FullyMoved) {
        // The open pause comes from the kind that has just finished, since EndCycle changes the
        // counts only afterwards.
        timer.SetTime(RandomBetween(s.openFrom, s.openTo));
        state = Open;
        EndCycle(kind);
      }
      break;
    }
    default: break;
  }
}

// With all count bounds at 1 the kinds alternate: a blink takes blinksLeft from 1 to 0 and draws
// one squint, CurrentKind then answers Squint, and that squint's end draws one blink again.
void EyelidAnimation::EndCycle(Kind kind) {
  if (kind == Blink) {
    if (--blinksLeft > 0) return;
    squintsLeft = RandomCount(squintCountMin, squintCountMax);
    // A draw of 0 squints means another run of blinks. Without the new count blinksLeft would stay
    // at 0, and CurrentKind would choose a squint whenever squints are switched on.
    if (squintsLeft <= 0) Rearm(blinksLeft, blinkCountMin, blinkCountMax);
  } else {
    if (--squintsLeft > 0) return;
    blinksLeft = RandomCount(blinkCountMin, blinkCountMax);
    if (blinksLeft <= 0) Rearm(squintsLeft, squintCountMin, squintCountMax);
  }
}

}  // namespace GlenUnits
