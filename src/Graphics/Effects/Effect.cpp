/*
 * Holds the techniques and conditions of an effect and builds them from a meta text in two stages.
 * Setting the text looks for script blocks and reads only the name and the conditions; the
 * techniques follow when the generated output is compiled through EffectDescriptionReader. The
 * updated and compiled flags link the stages, so a finished effect is not compiled again. The
 * techniques can then be tried on the device to pick one it accepts.
 */
#include "Engine/Graphics/Effect.h"

#include <algorithm>

#include <tinyxml.h>

#include "Engine/Graphics/EffectDescriptionReader.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Utils/Log.h"

bool Effect::SetMetaText(const char *text, std::uint32_t length) {
  metaText.source.assign(text && length ? text : "", text ? length : 0);
  metaText.updated = false;
  metaText.Parse();
  // Without script blocks the text is no meta effect: the name, techniques and conditions stay as
  // they were, though the stored source has already been replaced.
  if (metaText.scriptBlocks.empty()) return false;
  name.clear();
  techniques.clear();
  conditions.clear();
  isMeta = true;
  ReadMetaBlock("Name");
  ReadMetaBlock("Condition");
  return true;
}

void Effect::ReadMetaBlock(const std::string &blockName) {
  // "<name>" and the next "</name>" on the same line, searched by hand: a regular expression would recurse
  // once per character of a long line.
  const std::string &source = metaText.source;
  const std::string open = "<" + blockName + ">", close = "</" + blockName + ">";
  auto findBlock = [&](std::size_t from, std::size_t *start, std::size_t *end) {
    for (std::size_t at = source.find(open, from); at != std::string::npos; at = source.find(open, at + 1)) {
      std::size_t stop = source.find(close, at + open.size());
      std::size_t lineEnd = source.find_first_of("\r\n", at);
      // The closing tag must end before the line does. "<Name>Glow</Name>" at offset 0 has stop 10
      // and end 17, so a line break at 17 is accepted. A block that fails the test is skipped and
      // the search goes on.
      if (stop != std::string::npos && (lineEnd == std::string::npos || stop + close.size() <= lineEnd)) {
        *start = at;
        *end = stop + close.size();
        return true;
      }
    }
    return false;
  };
  std::size_t start = 0, end = 0;
  if (!findBlock(0, &start, &end)) return;
  std::string block = source.substr(start, end - start);
  TiXmlDocument document;
  // Only the cut-out block is parsed, so the rest of the source need not be valid XML.
  document.Parse(block.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  const TiXmlElement *root = document.FirstChildElement();
  if (blockName == "Name") {
    name = EffectDescriptionReader::GetText(root);
  } else if (blockName == "Condition") {
    EffectDescriptionReader reader(this);
    if (root) reader.ReadCondition(root);
  } else {
    CLog::Print("Error: unknown block name '%s' in meta effect \n", blockName.c_str());
    return;
  }
  std::size_t secondStart = 0, secondEnd = 0;
  if (blockName == "Condition" && findBlock(end, &secondStart, &secondEnd))
    CLog::Print("Error: second %s block in meta effect \n", blockName.c_str());
}

void Effect::Compile() {
  // The reader appends, so anything left from SetMetaText or an earlier compile would appear
  // twice.
  conditions.clear();
  techniques.clear();
  EffectDescriptionReader reader;
  reader.Load(metaText.output.data(), metaText.output.size(), this);
  if (!reader.messages.empty()) {
    CLog::Print("Messages on load meta effect %s:\n", name.c_str());
    for (const std::string &message : reader.messages) CLog::Print("%s\n", message.c_str());
  }
  // Set even when the reader had complaints, so a faulty text is not parsed again on every
  // request.
  compiled = true;
}

void Effect::MakeMetaEffectWithoutStaticVariables(Effect *effect) {
  if (!effect || !effect->isMeta) return;
  if (!effect->metaText.updated) {
    effect->compiled = false;
    StaticVariableMap none;
    if (!effect->metaText.Update(&none).empty())
      CLog::Print("Error in MakeMetaEffectWithoutStaticVariables - pNewAccessedVariables exist \n");
  }
  // Compile reads metaText.output, so the update above has to come first.
  if (!effect->compiled) effect->Compile();
}

void Effect::AddCondition(const std::string &texture, const std::string &type) {
  conditions.push_back({texture, type});
}

// Techniques are tried in their stored order and the first whose passes all validate wins, so
// preferred ones belong at the front. The reference points into the vector and is invalid after
// the next Compile.
Technique &Effect::FindValidTechnique() {
  CRenderDevice *rd = CRenderDevice::Instance();
  for (Technique &technique : techniques) {
    bool valid = true;
    for (std::size_t i = 0; i < technique.passes.size() && valid; ++i) {
      // Each trial applies real device states, so they are pushed and popped around it, whatever
      // the result.
      rd->PushStates();
      if (technique.beforePass) technique.beforePass(technique);
      technique.passes[i].Apply();
      DWORD passes = 0;
      valid = rd->m_Device && SUCCEEDED(rd->m_Device->ValidateDevice(&passes));
      rd->PopStates();
    }
    if (valid) return technique;
  }
  CLog::Print("Error: Can't find valid technique in effect %s\n", name.c_str());
  // One shared object serves every failure, so changes made through the returned reference would
  // persist.
  static Technique empty;
  return empty;
}

void Effect::LogVariables() const {
  CLog::Print("Variables========================= \n");
  for (const Technique &technique : techniques) {
    std::vector<std::string> names;
    for (const auto &[key, binding] : technique.variables) names.push_back(key);
    // Sorted so that the listing does not depend on the order of the container.
    std::sort(names.begin(), names.end());
    for (const std::string &key : names) {
      const VariableBinding &binding = technique.variables.at(key);
      if (!binding.variable) continue;
      CLog::Print(">>> %s >>>", key.c_str());
      binding.variable->LogValue();
      CLog::Print("\n");
    }
  }
  CLog::Print("================================== \n");
}
