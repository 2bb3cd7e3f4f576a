/*
 * Enters each object in the default font's list on construction, copies included, and takes it out
 * on destruction.
 */
#include "Engine/Graphics/ObjectInformation.h"

#include "Engine/Graphics/Font.h"

CObjectInformation::CObjectInformation() {
  Font::Instance()->AddObjectInformation(this);
  m_Enabled = true;
}

CObjectInformation::CObjectInformation(const CObjectInformation &) : CObjectInformation() {}

CObjectInformation::~CObjectInformation() { Font::Instance()->RemoveObjectInformation(this); }
