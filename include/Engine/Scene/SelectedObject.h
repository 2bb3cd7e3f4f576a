// The object selected in the on-screen debug display, or null.
#pragma once

class Object;

Object *GetSelectedObject();
void SetSelectedObject(Object *object);
