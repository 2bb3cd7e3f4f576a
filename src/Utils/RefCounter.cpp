#include "Engine/Utils/RefCounter.h"

void RefCounter::Release() {
  if (--m_RefCount == 0) delete this;
}
