// Writes the fixed-function effect descriptions that give every set of texture maps a material can load an
// effect: one per set for the "Basic" family and one per set for the "MatDiffMix" family, whose second
// diffuse map is mixed in by the material's "MatDiffMixType" and read on its "MatDiffMixIndex" channel.
//
//   effectgen OUTPUT_DIR [--skip-basic N,N,...] [--skip-mix N,N,...]
//
// A set is a number whose bits are, from bit 0: Diffuse, Diffuse2, Diffuse3, Bump, Environment, Alpha,
// Light, EnvironmentAlpha. Skipped sets have descriptions of their own in the resources.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ToolSupport.h"

namespace {

const char *const kMapNames[8] = {"Diffuse",     "Diffuse2", "Diffuse3", "Bump",
                                  "Environment", "Alpha",    "Light",    "EnvironmentAlpha"};
enum Bit { Diffuse = 1, Diffuse2 = 2, Diffuse3 = 4, Bump = 8, Environment = 16, Alpha = 32, Light = 64, EnvAlpha = 128 };

// "N,N,...": set numbers from 0 to 255; false on anything else.
bool ParseList(const std::string &text, std::set<int> *codes) {
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    long code = 0;
    if (!tool::ParseInteger(item, &code) || code < 0 || code > 255) return false;
    codes->insert(static_cast<int>(code));
  }
  return true;
}

std::string Code(int set) {
  char text[8];
  std::snprintf(text, sizeof text, "%03d", set);
  return text;
}

class Writer {
public:
  void Line(const std::string &text) { out << text << "\n"; }
  void StageState(const std::string &state, const std::string &value) {
    Line("        <TextureStageState State=\"" + state + "\" Value=\"" + value + "\"/>");
  }
  void Sampler(const std::string &state, const std::string &value) {
    Line("        <SamplerState State=\"" + state + "\" Value=\"" + value + "\"/>");
  }
  // The texture of one map with its coordinates, transform and address modes bound to the map's variables.
  void MapStage(const std::string &map, int stage, const std::string &texCoordIndex = std::string()) {
    Line("        <Texture Value=\"Variable:" + map + "\"/>");
    StageState("TexCoordIndex", texCoordIndex.empty() ? "Variable:" + map + "TexCoordIndex" : texCoordIndex);
    StageState("TextureTransformFlags", "Variable:" + map + "TransformFlags");
    Sampler("AddressU", "Variable:" + map + "AddressU");
    Sampler("AddressV", "Variable:" + map + "AddressV");
    Sampler("MinFilter", "Linear");
    Sampler("MagFilter", "Linear");
    Sampler("MipFilter", "Linear");
    transforms.push_back("      <Transform State=\"Texture" + std::to_string(stage) + "\" Value=\"Variable:" + map +
                         "TransformMatrix\"/>");
  }
  std::ostringstream out;
  std::vector<std::string> transforms;
};

// The stage that mixes the second diffuse map in: the layer mode chosen by the material (multiply, overlay,
// add, colour, screen as near as the fixed pipeline comes). Single quotes: the text stands in an attribute.
const char *kMixOperation =
    "<lua>local ops = {'Modulate', 'Modulate2x', 'Add', 'SelectArg1', 'AddSmooth'}; "
    "print(ops[Variable.MatDiffMixType] or 'Modulate')</lua>";

std::string Describe(int set, bool mix) {
  Writer w;
  std::string name = std::string(mix ? "MatDiffMixFixed_" : "BasicFixed_") + Code(set);
  std::string condition = "<Condition>";
  for (int bit = 0; bit < 8; ++bit)
    if (set & (1 << bit)) condition += std::string("<Texture>") + kMapNames[bit] + "</Texture>";
  condition += "</Condition>";
  bool meta = mix && (set & Diffuse2);
  w.Line("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  w.Line("<Effect>");
  // A meta effect's name and condition are read from one line each.
  w.Line("<Name>" + name + "</Name>");
  w.Line(condition);
  w.Line("  <Description>Generated: the maps of the set combined by the fixed pipeline.</Description>");
  w.Line("  <Technique>");
  w.Line("    <Name>Without shaders</Name>");
  w.Line("    <Pass>");
  int stage = 0;
  auto open = [&] { w.Line("      <Stage>"); };
  auto close = [&] {
    w.Line("      </Stage>");
    ++stage;
  };
  auto colourAndAlpha = [&](const std::string &colourOp, const std::string &colourArg1, const std::string &colourArg2,
                            const std::string &alphaOp, const std::string &alphaArg1, const std::string &alphaArg2) {
    w.StageState("ColorOp", colourOp);
    w.StageState("ColorArg1", colourArg1);
    if (!colourArg2.empty()) w.StageState("ColorArg2", colourArg2);
    w.StageState("AlphaOp", alphaOp);
    w.StageState("AlphaArg1", alphaArg1);
    if (!alphaArg2.empty()) w.StageState("AlphaArg2", alphaArg2);
  };
  if (set & Diffuse) {
    open();
    colourAndAlpha("Modulate", "Texture", "Diffuse", "Modulate", "Texture", "Diffuse");
    w.MapStage("Diffuse", stage);
    close();
  }
  for (Bit layer : {Diffuse2, Diffuse3}) {
    if (!(set & layer)) continue;
    const std::string map = layer == Diffuse2 ? "Diffuse2" : "Diffuse3";
    open();
    bool mixed = meta && layer == Diffuse2;
    colourAndAlpha(mixed ? kMixOperation : "Modulate", "Texture", stage == 0 ? "Diffuse" : "Current", "SelectArg1",
                   stage == 0 ? "Diffuse" : "Current", "");
    w.MapStage(map, stage, mixed ? "<lua>print(Variable.MatDiffMixIndex)</lua>" : "");
    close();
  }
  if (set & Alpha) {
    open();
    colourAndAlpha("SelectArg1", stage == 0 ? "Diffuse" : "Current", "", "Modulate", "Texture",
                   stage == 0 ? "Diffuse" : "Current");
    w.MapStage("Alpha", stage);
    close();
  }
  if (set & Light) {
    open();
    colourAndAlpha("Modulate2x", "Texture", stage == 0 ? "Diffuse" : "Current", "SelectArg1",
                   stage == 0 ? "Diffuse" : "Current", "");
    w.MapStage("Light", stage);
    close();
  }
  if (set & Environment) {
    // The reflection is added, weighed by the environment alpha map when there is one (kept in the temporary
    // register by the stage before).
    if (set & EnvAlpha) {
      open();
      colourAndAlpha("SelectArg1", "Texture", "", "SelectArg1", stage == 0 ? "Diffuse" : "Current", "");
      w.StageState("ResultArg", "Temp");
      w.MapStage("EnvironmentAlpha", stage);
      close();
    }
    open();
    const std::string base = stage == 0 ? "Diffuse" : "Current";
    if (set & EnvAlpha) {
      w.StageState("ColorOp", "MultiplyAdd");
      w.StageState("ColorArg0", base);
      w.StageState("ColorArg1", "Texture");
      w.StageState("ColorArg2", "Temp");
      w.StageState("AlphaOp", "SelectArg1");
      w.StageState("AlphaArg1", base);
    } else {
      colourAndAlpha("Add", "Texture", base, "SelectArg1", base, "");
    }
    w.MapStage("Environment", stage);
    close();
  }
  if (stage == 0) {
    open();
    colourAndAlpha("SelectArg1", "Diffuse", "", "SelectArg1", "Diffuse", "");
    close();
  }
  for (const std::string &transform : w.transforms) w.Line(transform);
  w.Line("      <RenderState State=\"Lighting\" Value=\"TRUE\"/>");
  w.Line("    </Pass>");
  w.Line("  </Technique>");
  w.Line("</Effect>");
  return w.out.str();
}

}  // namespace

int main(int argc, char **argv) {
  constexpr const char *Usage = "effectgen OUTPUT_DIR [--skip-basic N,...] [--skip-mix N,...]";
  tool::CommandLine command("effectgen", Usage, {{"--skip-basic", true, false}, {"--skip-mix", true, false}}, 1, 1);
  if (!command.Parse(argc, argv)) return command.ExitCode();
  const std::string outputDir = command.Positional()[0];
  std::set<int> skipBasic, skipMix;
  for (const auto &[option, list] : {std::pair{"--skip-basic", &skipBasic}, std::pair{"--skip-mix", &skipMix}})
    if (command.Has(option) && !ParseList(command.Value(option), list)) {
      std::fprintf(stderr, "effectgen: %s takes set numbers from 0 to 255, not \"%s\"\nusage: %s\n", option,
                   command.Value(option).c_str(), Usage);
      return tool::BadUsage;
    }
  tool::OutputSet outputs;
  std::string error;
  for (int family = 0; family < 2; ++family)
    for (int set = 0; set < 256; ++set) {
      bool mix = family == 1;
      if ((mix ? skipMix : skipBasic).count(set)) continue;
      std::string path = outputDir + "/" + (mix ? "MATDIFFMIXFIXED_" : "BASICFIXED_") + Code(set) + ".XML";
      if (!outputs.Write(path, Describe(set, mix), &error)) return tool::Fail("effectgen", error);
    }
  if (!outputs.Commit(&error)) return tool::Fail("effectgen", error);
  return tool::Done;
}
