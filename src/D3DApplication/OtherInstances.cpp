#include "D3DApplication/SingleInstance.h"

int EndOlderInstances() { return 0; }
