#pragma once
// The renderer's two programs, in GLSL ES 3.00 (OpenGL ES 3.0, what
// phones and Mesa's software rasterizer share):
//  - the look program draws instanced primitives, one pass at a time
//    (lit, walls with windows, roads, seen-through, glowing, shadows,
//    particles), with the sun, the sky light and the fog;
//  - the screen program fills the viewport: the sky, or the fade.
// Both light and fog with the same sky, so that the far distance fades
// into it without a seam.

#include <string>

namespace uw::render::shaders {

std::string look_vertex();
std::string look_fragment();
std::string screen_vertex();
std::string screen_fragment();

// Instance attributes of the look program: the model matrix's four
// columns from kModel, then the colour and the emissive light.
inline constexpr unsigned kPosition = 0, kNormal = 1, kModel = 2, kColour = 6, kEmissive = 7;

}  // namespace uw::render::shaders
