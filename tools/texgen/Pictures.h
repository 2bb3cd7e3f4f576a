#pragma once
// The show's shared textures, drawn procedurally: particle atlases of two by two cells (steam and fire), the
// firefly's and the lights' glows, the environment cube of the night sky, the fog map, the shared normal map,
// the logo and the program's icon. Each kind is a pure function of its size and seed.

#include <string>
#include <vector>

#include "ImageData.h"

namespace texgen {

using fernmoor::d3dx::FloatImage;

// The kinds a list line may name.
const std::vector<std::string>& Kinds();
// Six faces for the environment cube (+X, -X, +Y, -Y, +Z, -Z, Y up), one image for every other kind.
// The logo is size × size·3/8 and needs the font file; everything else is size × size.
std::vector<FloatImage> Draw(const std::string& kind, unsigned size, const std::string& seed, const std::string& font,
                             std::string* error);

// The next smaller level (each side halved, at least 1) by the mean of each 2×2 block.
FloatImage HalfSize(const FloatImage& image);

}  // namespace texgen
