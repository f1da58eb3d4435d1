#include "platform/render/Shaders.h"

namespace uw::render::shaders {

namespace {

const char* const kVersion = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// Colours are authored as a screen shows them; light adds up in linear
// light, and goes back to the screen's curve at the end. The sun stands
// high in the south-west, so the missions' northward views see lit faces.
const char* const kLight = R"(
const vec3 kSunDir = vec3(-0.3478, 0.7950, -0.4969);
const vec3 kSunLight = vec3(1.00, 0.93, 0.80);
const vec3 kZenith = vec3(0.16, 0.32, 0.66);
const vec3 kHorizon = vec3(0.62, 0.71, 0.84);
const vec3 kBelow = vec3(0.40, 0.42, 0.45);

vec3 sky(vec3 dir) {
    float up = dir.y;
    vec3 c = up >= 0.0 ? mix(kHorizon, kZenith, pow(up, 0.55)) : mix(kHorizon, kBelow, min(-up * 5.0, 1.0));
    float toward = max(dot(dir, kSunDir), 0.0);
    return c + vec3(1.0, 0.82, 0.55) * (pow(toward, 16.0) * 0.22);
}

vec3 to_linear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }

// Half a step of 8 bits of ordered noise keeps the sky's gradient from
// banding; it is the same noise at the same pixel in every frame.
vec4 to_screen(vec3 c, float a) {
    vec2 p = floor(gl_FragCoord.xy);
    float noise = fract(dot(p, vec2(0.0625, 0.3125)) + fract(p.y * 0.5) * 0.5) - 0.5;
    return vec4(clamp(pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)) + noise / 255.0, 0.0, 1.0), a);
}
)";

const char* const kLookVertexBody = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_model0;
layout(location = 3) in vec4 a_model1;
layout(location = 4) in vec4 a_model2;
layout(location = 5) in vec4 a_model3;
layout(location = 6) in vec4 a_colour;
layout(location = 7) in vec4 a_emissive;

uniform mat4 u_view_proj;

out vec3 v_world;
out vec3 v_normal;
out vec3 v_local;
out vec3 v_local_normal;
flat out vec3 v_extent;
flat out vec2 v_origin;
flat out vec4 v_colour;
flat out vec4 v_emissive;

void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(a_position, 1.0);
    vec3 extent = vec3(length(model[0].xyz), length(model[1].xyz), length(model[2].xyz));
    vec3 safe = max(extent, vec3(1e-6));
    // The inverse transpose of a turn and a scale: the turn, over the scale.
    v_normal = mat3(model) * (a_normal / (safe * safe));
    v_world = world.xyz;
    v_local = a_position;
    v_local_normal = a_normal;
    v_extent = extent;
    v_origin = model[3].xz;
    v_colour = a_colour;
    v_emissive = a_emissive;
    gl_Position = u_view_proj * world;
}
)";

const char* const kLookFragmentBody = R"(
in vec3 v_world;
in vec3 v_normal;
in vec3 v_local;
in vec3 v_local_normal;
flat in vec3 v_extent;
flat in vec2 v_origin;
flat in vec4 v_colour;
flat in vec4 v_emissive;

uniform int u_pass;   // Pass: 0 solid, 1 windows, 2 road, 3 shadow, 4 glass, 5 zone, 6 particle, 7 glow
uniform int u_mesh;   // Mesh: 0 box, 1 sphere, 2 cylinder, 3 plane, 4 disc, 5 quad
uniform vec3 u_eye;
uniform vec2 u_fog;   // where the fog starts and where it is whole, metres

out vec4 o_colour;

vec3 lit(vec3 albedo, vec3 n) {
    float sun = max(dot(n, kSunDir), 0.0);
    vec3 ambient = mix(vec3(0.24, 0.22, 0.20), vec3(0.42, 0.48, 0.60), n.y * 0.5 + 0.5);
    return albedo * (ambient + kSunLight * (sun * 0.95));
}

float fog_at(float d) {
    float f = clamp((d - u_fog.x) / max(u_fog.y - u_fog.x, 1e-3), 0.0, 1.0);
    return f * f * (3.0 - 2.0 * f);
}

uint hash3(ivec3 v) {
    uvec3 u = uvec3(v + ivec3(1048576));
    uint h = u.x * 73856093u ^ u.y * 19349663u ^ u.z * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// 1 inside [lo, hi], 0 outside, blurred over w at each edge.
float band(float x, float lo, float hi, float w) {
    return smoothstep(lo - w, lo + w, x) - smoothstep(hi - w, hi + w, x);
}

// A wall's face: floors of windows in bays, shop windows at the street;
// the roof plain. Far off, where a window is smaller than a pixel, the
// pattern gives way to its average so that it does not shimmer.
vec3 facade(vec3 albedo, vec3 n, vec3 dir, out vec3 light) {
    light = vec3(0.0);
    vec3 ln = v_local_normal;
    if (abs(ln.y) > 0.5) return lit(albedo * 0.75, n);
    bool side = abs(ln.x) > 0.5;
    float width = side ? v_extent.z : v_extent.x;
    float u = (side ? v_local.z : v_local.x) * width + width * 0.5;
    float height = (v_local.y + 0.5) * v_extent.y;
    const float kStorey = 3.2;
    const float kBay = 3.0;
    const float kMargin = 1.5;
    vec3 wall = lit(albedo, n);
    if (u < kMargin || u > width - kMargin || height < 0.5 || height > v_extent.y - 1.2) return wall;
    float bu = (u - kMargin) / kBay;
    float bv = height / kStorey;
    float w = max(fwidth(bu), fwidth(bv));
    bool street = height < kStorey;
    float pane = band(fract(bu), 0.2, 0.8, w) * (street ? band(fract(bv), 0.06, 0.8, w) : band(fract(bv), 0.32, 0.8, w));
    float frame = band(fract(bu), 0.14, 0.86, w) * band(fract(bv), street ? 0.03 : 0.27, 0.85, w);
    vec3 glass = mix(vec3(0.035, 0.05, 0.075), sky(reflect(dir, n)) * 0.6, 0.35 + 0.55 * pow(1.0 - abs(dot(dir, n)), 3.0));
    uint h = hash3(ivec3(floor(bu), floor(bv), int(floor(v_origin.x * 7.0 + v_origin.y * 3.0))));
    if ((h & 7u) == 0u && !street) light = vec3(0.95, 0.75, 0.45) * 0.35 * pane;
    vec3 c = mix(mix(wall, wall * 0.62, frame), glass, pane);
    float detail = 1.0 - smoothstep(0.25, 0.5, w);
    return mix(mix(wall, glass, 0.3), c, detail);
}

// Asphalt with a dashed middle line along the part's z axis and a solid
// line near each edge.
vec3 road(vec3 albedo, vec3 n) {
    float across = v_local.x * v_extent.x;
    float along = v_local.z * v_extent.z;
    float half_width = v_extent.x * 0.5;
    float w = max(fwidth(across), fwidth(along / 6.0) * 6.0) * 0.75;
    float dash = band(across, -0.1, 0.1, w) * band(fract(along / 6.0), 0.0, 0.5, w / 6.0);
    float edge = band(abs(across), half_width - 0.42, half_width - 0.28, w);
    float grain = float(hash3(ivec3(floor(v_world * 3.0))) & 255u) / 255.0;
    vec3 base = albedo * (0.93 + 0.07 * grain);
    return lit(mix(base, vec3(0.78, 0.78, 0.72), clamp(dash + edge, 0.0, 1.0)), n);
}

void main() {
    vec3 to_eye = u_eye - v_world;
    float d = length(to_eye);
    vec3 dir = -to_eye / max(d, 1e-6);
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 albedo = to_linear(v_colour.rgb);
    vec3 glow = to_linear(v_emissive.rgb);
    float alpha = v_colour.a;
    float fog = fog_at(d);
    vec3 c;
    if (u_pass == 1) {
        vec3 windows_lit;
        c = facade(albedo, n, dir, windows_lit) + windows_lit + glow;
    } else if (u_pass == 2) {
        c = road(albedo, n) + glow;
    } else if (u_pass == 3) {
        float r = length(v_local.xz) * 2.0;
        alpha *= 1.0 - smoothstep(0.25, 1.0, r);
        c = vec3(0.0);
    } else if (u_pass == 5) {
        if (u_mesh == 4) {
            float r = length(v_local.xz) * 2.0;
            if (r < v_emissive.a) discard;
            float inner = smoothstep(v_emissive.a, min(v_emissive.a + 0.08, 1.0), r);
            alpha *= inner * (1.0 - smoothstep(0.93, 1.0, r)) * (0.6 + 0.4 * smoothstep(0.6, 1.0, r));
        } else if (u_mesh == 2) {
            if (abs(v_local_normal.y) > 0.5) discard;
            alpha *= pow(clamp(0.5 - v_local.y, 0.0, 1.0), 1.6);
        }
        c = albedo + glow;
    } else if (u_pass == 6) {
        float r = length(v_local.xy) * 2.0;
        alpha *= 1.0 - smoothstep(0.15, 1.0, r);
        c = albedo + glow;
    } else if (u_pass == 7) {
        // Light seen through a soft body: brightest where it faces the eye.
        float facing = u_mesh == 5 ? 1.0 - smoothstep(0.2, 1.0, length(v_local.xy) * 2.0)
                                   : smoothstep(0.05, 0.8, abs(dot(n, dir)));
        vec3 light = (dot(glow, glow) > 0.0 ? glow : albedo) * (alpha * facing * (1.0 - fog));
        o_colour = vec4(pow(clamp(light, 0.0, 1.0), vec3(1.0 / 2.2)), 1.0);
        return;
    } else {
        c = lit(albedo, n) + glow;
    }
    o_colour = to_screen(mix(c, sky(dir), fog), alpha);
}
)";

const char* const kScreenVertexBody = R"(
out vec2 v_ndc;
void main() {
    // One triangle over the whole viewport.
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    v_ndc = p;
    // At the far end of the depth range: the sky lies behind everything.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kScreenFragmentBody = R"(
in vec2 v_ndc;
uniform int u_mode;  // 0 the sky, 1 the fade
uniform vec3 u_right;
uniform vec3 u_up;
uniform vec3 u_ahead;
uniform float u_fade;
out vec4 o_colour;

void main() {
    if (u_mode == 1) {
        o_colour = vec4(0.0, 0.0, 0.0, u_fade);
        return;
    }
    vec3 dir = normalize(u_ahead + v_ndc.x * u_right + v_ndc.y * u_up);
    float toward = max(dot(dir, kSunDir), 0.0);
    vec3 sun = vec3(1.0, 0.96, 0.88) * (smoothstep(0.9994, 0.9997, toward) * 3.0);
    o_colour = to_screen(sky(dir) + sun, 1.0);
}
)";

}  // namespace

// The version line, then for a fragment program the light and sky both
// share, then its own body.
std::string look_vertex() { return std::string(kVersion) + kLookVertexBody; }
std::string look_fragment() { return std::string(kVersion) + kLight + kLookFragmentBody; }
std::string screen_vertex() { return std::string(kVersion) + kScreenVertexBody; }
std::string screen_fragment() { return std::string(kVersion) + kLight + kScreenFragmentBody; }

}  // namespace uw::render::shaders
