/*
 * Holds one shared, non-owning pointer to the selected object, initially null.
 */
#include "Engine/Scene/SelectedObject.h"

namespace {
Object *g_Selected = nullptr;
}

Object *GetSelectedObject() { return g_Selected; }
void SetSelectedObject(Object *object) { g_Selected = object; }
