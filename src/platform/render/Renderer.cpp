#include "platform/render/Renderer.h"

#include <GLES3/gl3.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/render/Meshes.h"
#include "platform/render/Shaders.h"

namespace uw::render {

namespace {

struct MeshGpu {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei count = 0;
};

struct Run {
    Pass pass;
    Mesh mesh;
    size_t first;
    size_t count;
};

// GL takes an offset into the bound buffer in the place of a pointer.
const void* at_byte(size_t offset) {
    return reinterpret_cast<const void*>(offset);  // NOLINT(performance-no-int-to-ptr): GL's own convention
}

bool compile(GLenum kind, const char* source, GLuint& shader, std::string& error) {
    shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    std::array<char, 4096> log{};
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    return false;
}

GLuint link(const std::string& vertex, const std::string& fragment, std::string& error) {
    GLuint vs = 0, fs = 0;
    const bool compiled = compile(GL_VERTEX_SHADER, vertex.c_str(), vs, error) &&
                          compile(GL_FRAGMENT_SHADER, fragment.c_str(), fs, error);
    GLuint program = 0;
    if (compiled) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            std::array<char, 4096> log{};
            glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
            error = std::string("linking the shaders: ") + log.data();
            glDeleteProgram(program);
            program = 0;
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return program;
}

// GL ES 3.0 or later: "OpenGL ES 3.2 Mesa 22.3.6".
bool es3_or_later(const char* version) {
    constexpr const char* kPrefix = "OpenGL ES ";
    if (!version || std::strncmp(version, kPrefix, std::strlen(kPrefix)) != 0) return false;
    return std::atoi(version + std::strlen(kPrefix)) >= 3;
}

void pass_state(Pass pass) {
    const bool opaque = pass == Pass::Solid || pass == Pass::Windows || pass == Pass::Road;
    glDepthMask(opaque ? GL_TRUE : GL_FALSE);
    if (opaque) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        // The picture's own alpha stays whole: only the colour blends.
        if (pass == Pass::Glow)
            glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    }
    // Rings and columns are seen from either side; shadows lie on the ground.
    if (pass == Pass::Solid || pass == Pass::Windows || pass == Pass::Road || pass == Pass::Glass)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    if (pass == Pass::Blob) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1, -1);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
}

}  // namespace

struct Renderer::Gpu {
    GLuint look = 0, screen = 0, empty = 0, instances = 0;
    std::array<MeshGpu, kMeshes> meshes{};
    GLint view_proj = -1, pass = -1, mesh = -1, eye = -1, fog = -1;
    GLint mode = -1, right = -1, up = -1, ahead = -1, fade = -1;
    std::vector<Instance> upload;
    std::vector<Run> runs;

    ~Gpu() {
        for (MeshGpu& m : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vertices);
            glDeleteBuffers(1, &m.indices);
        }
        glDeleteVertexArrays(1, &empty);
        glDeleteBuffers(1, &instances);
        glDeleteProgram(look);
        glDeleteProgram(screen);
    }

    bool build(std::string& error) {
        look = link(shaders::look_vertex(), shaders::look_fragment(), error);
        if (!look) return false;
        screen = link(shaders::screen_vertex(), shaders::screen_fragment(), error);
        if (!screen) return false;
        view_proj = glGetUniformLocation(look, "u_view_proj");
        pass = glGetUniformLocation(look, "u_pass");
        mesh = glGetUniformLocation(look, "u_mesh");
        eye = glGetUniformLocation(look, "u_eye");
        fog = glGetUniformLocation(look, "u_fog");
        mode = glGetUniformLocation(screen, "u_mode");
        right = glGetUniformLocation(screen, "u_right");
        up = glGetUniformLocation(screen, "u_up");
        ahead = glGetUniformLocation(screen, "u_ahead");
        fade = glGetUniformLocation(screen, "u_fade");
        glGenVertexArrays(1, &empty);
        glGenBuffers(1, &instances);
        for (size_t i = 0; i < kMeshes; ++i) build_mesh(static_cast<Mesh>(i), meshes[i]);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
            error = "GL error " + std::to_string(e) + " while setting up";
            return false;
        }
        return true;
    }

    void build_mesh(Mesh which, MeshGpu& m) const {
        const MeshData data = make_mesh(which);
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)),
                     data.vertices.data(), GL_STATIC_DRAW);
        constexpr GLsizei kStride = 6 * sizeof(float);
        glEnableVertexAttribArray(shaders::kPosition);
        glVertexAttribPointer(shaders::kPosition, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
        glEnableVertexAttribArray(shaders::kNormal);
        glVertexAttribPointer(shaders::kNormal, 3, GL_FLOAT, GL_FALSE, kStride, at_byte(3 * sizeof(float)));
        glGenBuffers(1, &m.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.count = static_cast<GLsizei>(data.indices.size());
        for (GLuint a = shaders::kModel; a <= shaders::kEmissive; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }

    // The instance attributes of the mesh's vertex array, at the run's first
    // instance in the one buffer of the frame.
    void point_at(const MeshGpu& m, size_t first) const {
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        const size_t base = first * sizeof(Instance);
        constexpr GLsizei kStride = sizeof(Instance);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(shaders::kModel + c, 4, GL_FLOAT, GL_FALSE, kStride,
                                  at_byte(base + offsetof(Instance, model) + size_t{c} * 4 * sizeof(float)));
        glVertexAttribPointer(shaders::kColour, 4, GL_FLOAT, GL_FALSE, kStride,
                              at_byte(base + offsetof(Instance, colour)));
        glVertexAttribPointer(shaders::kEmissive, 4, GL_FLOAT, GL_FALSE, kStride,
                              at_byte(base + offsetof(Instance, emissive)));
    }
};

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

bool Renderer::init(std::string& error) {
    gpu_.reset();
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) {
        error = "no current GL context";
        return false;
    }
    if (!es3_or_later(version)) {
        error = std::string("needs OpenGL ES 3.0 or later, the context is ") + version;
        return false;
    }
    auto gpu = std::make_unique<Gpu>();
    if (!gpu->build(error)) return false;
    gpu_ = std::move(gpu);
    return true;
}

bool Renderer::ready() const { return gpu_ != nullptr; }

void Renderer::draw(const Scene& scene, const Target& target, const Overlay& overlay) {
    stats_ = {};
    if (!gpu_ || target.width <= 0 || target.height <= 0) return;
    const float aspect = static_cast<float>(target.width) / static_cast<float>(target.height);
    const bool seen = frame_.gather(scene, aspect);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(target.x, target.y, target.width, target.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(target.x, target.y, target.width, target.height);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepthf(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Meshes wind counter-clockwise about their outward normals; the
    // left-handed world seen through the z-flipped view turns that round.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    if (seen) draw_looks();
    stats_.culled = frame_.looks_culled();
    const float fade = std::isfinite(overlay.fade) ? std::min(std::max(overlay.fade, 0.0f), 1.0f) : 0.0f;
    if (fade > 0) draw_fade(fade);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
}

// After what stands in the way and before what is seen through: only the
// pixels nothing covers are shaded as sky, and a zone's column still shows
// the sky through it.
void Renderer::draw_sky(const View& view) {
    Gpu& g = *gpu_;
    const float tan_half = std::tan(view.fov_y * 0.5f * kDegToRad);
    const Vec3 right = view.rotation * Vec3::right() * (tan_half * view.aspect);
    const Vec3 up = view.rotation * Vec3::up() * tan_half;
    const Vec3 ahead = view.rotation * Vec3::forward();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glUseProgram(g.screen);
    glUniform1i(g.mode, 0);
    glUniform3f(g.right, right.x, right.y, right.z);
    glUniform3f(g.up, up.x, up.y, up.z);
    glUniform3f(g.ahead, ahead.x, ahead.y, ahead.z);
    glBindVertexArray(g.empty);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.draw_calls;
}

void Renderer::draw_looks() {
    Gpu& g = *gpu_;
    g.upload.clear();
    g.runs.clear();
    for (size_t p = 0; p < kPasses; ++p)
        for (size_t m = 0; m < kMeshes; ++m) {
            const std::vector<Instance>& batch = frame_.batch(static_cast<Pass>(p), static_cast<Mesh>(m));
            if (batch.empty()) continue;
            g.runs.push_back({static_cast<Pass>(p), static_cast<Mesh>(m), g.upload.size(), batch.size()});
            g.upload.insert(g.upload.end(), batch.begin(), batch.end());
        }
    const View& v = frame_.view();
    if (g.upload.empty()) {
        draw_sky(v);
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.instances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.upload.size() * sizeof(Instance)),
                 g.upload.data(), GL_STREAM_DRAW);
    const auto use_looks = [&] {
        glUseProgram(g.look);
        glUniformMatrix4fv(g.view_proj, 1, GL_FALSE, v.view_projection.m.data());
        glUniform3f(g.eye, v.eye.x, v.eye.y, v.eye.z);
        // The fog thickens from a third of the way to the far clipping
        // plane, and is whole there: nothing pops out of the distance.
        glUniform2f(g.fog, v.far_clip * 0.3f, v.far_clip);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    };
    use_looks();
    bool sky = false;
    for (const Run& run : g.runs) {
        if (!sky && run.pass >= Pass::Blob) {
            draw_sky(v);
            use_looks();
            sky = true;
        }
        pass_state(run.pass);
        glUniform1i(g.pass, static_cast<GLint>(run.pass));
        glUniform1i(g.mesh, static_cast<GLint>(run.mesh));
        const MeshGpu& mesh = g.meshes[static_cast<size_t>(run.mesh)];
        g.point_at(mesh, run.first);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(run.count));
        ++stats_.draw_calls;
        stats_.instances += static_cast<int>(run.count);
    }
    if (!sky) draw_sky(v);
}

void Renderer::draw_fade(float fade) {
    Gpu& g = *gpu_;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glUseProgram(g.screen);
    glUniform1i(g.mode, 1);
    glUniform1f(g.fade, fade);
    glBindVertexArray(g.empty);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.draw_calls;
}

}  // namespace uw::render
