/*
 * Draws the engine's meshes, blob shadows, background and UI with OpenGL calls. Create compiles
 * four programs and sets up the shared buffers; after that BeginFrame clears the view and paints
 * the background, and the Draw methods add to it, each setting most of the GL state it depends on.
 * Mesh data lives in a cache keyed by mesh id, which Upload fills on demand and BeginFrame sweeps
 * from time to time, using a frame counter as the clock. Once LoseContext has run, a shared flag
 * turns the later drawing, texture and reading calls into no-ops.
 */
#include "engine/render/gl_backend.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <cstring>
#include <string>

#include "engine/render/mesh.h"

namespace engine {
namespace {

// 16 + 4 + 4 floats, so 96 bytes per instance. The packing loop and the attribute offsets in
// DrawMeshes both rely on this layout and must change together with it.
constexpr int kInstanceFloats = 24;  // model matrix, colour, emission
// The sweep runs once in this many frames and drops what has been idle at least as long, so an
// unused mesh stays for 300 to 599 frames: last drawn in frame 1, it survives the sweep at 300
// (299 idle) and goes at 600.
constexpr int64_t kForgetAfterFrames = 300;

// Locations 0 and 7 advance per vertex, 1 to 6 per instance; the numbers are repeated in Upload
// and DrawMeshes. Normal example: with a scale of (2, 1, 1), the normal (1, 1, 0) is divided to
// (0.25, 1, 0) and multiplied to (0.5, 1, 0), which stays perpendicular to the stretched surface,
// whose tangent (1, -1, 0) has become (2, -1, 0).
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aModel0;
layout(location = 2) in vec4 aModel1;
layout(location = 3) in vec4 aModel2;
layout(location = 4) in vec4 aModel3;
layout(location = 5) in vec4 aColor;
layout(location = 6) in vec4 aEmission;
layout(location = 7) in vec3 aNormal;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
flat out vec4 vColor;
flat out vec4 vEmission;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  // For a rotation times a scale, dividing by the squared scale gives the
  // inverse transpose without inverting. A mesh without normals passes zero.
  mat3 m = mat3(model);
  vNormal = m * (aNormal / vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])));
  vColor = aColor;
  vEmission = aEmission;
  gl_Position = uViewProjection * world;
}
)";

// Smooth meshes use their interpolated normal; flat ones take the face normal
// from the screen-space slope of the world position, so it always faces the
// viewer (the view is mirrored to put +x on the right, hence dFdy before dFdx).
// A key and a fill light, ambient brighter from the sky, a soft highlight of
// the key and a faint rim keep shapes readable against the background.
constexpr const char* kMeshFragment = R"(
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
flat in vec4 vColor;
flat in vec4 vEmission;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uFillDirection;
uniform vec3 uFillColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
out vec4 fragColor;
void main() {
  vec3 flatNormal = normalize(cross(dFdy(vWorld), dFdx(vWorld)));
  vec3 normal = dot(vNormal, vNormal) > 1e-8 ? normalize(vNormal) : flatNormal;
  vec3 toEye = normalize(uEye - vWorld);
  float key = max(dot(normal, -uLightDirection), 0.0);
  float fill = max(dot(normal, -uFillDirection), 0.0);
  vec3 ambient = uAmbient * (0.9 + 0.1 * normal.y);
  vec3 halfway = normalize(toEye - uLightDirection);
  float highlight = key > 0.0 ? pow(max(dot(normal, halfway), 0.0), 40.0) * 0.3 : 0.0;
  float rim = pow(1.0 - max(dot(normal, toEye), 0.0), 3.0) * 0.12;
  vec3 lit = vColor.rgb * (ambient + uLightColor * key + uFillColor * fill + rim)
           + uLightColor * highlight + vEmission.rgb;
  fragColor = vec4(min(lit, vec3(1.0)), 1.0);
}
)";

// The background: one triangle over the whole view, the top colour fading into the bottom one.
constexpr const char* kSkyVertex = R"(
uniform vec3 uTop;
uniform vec3 uBottom;
out vec3 vColor;
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  vColor = mix(uBottom, uTop, corner.y * 0.5 + 0.5);
  gl_Position = vec4(corner, 1.0, 1.0);
}
)";

// GLSL ES gives floats no default precision in fragment shaders, so each one states it; desktop
// GLSL 3.30 accepts the line without effect.
constexpr const char* kSkyFragment = R"(
precision mediump float;
in vec3 vColor;
out vec4 fragColor;
void main() {
  fragColor = vec4(vColor, 1.0);
}
)";

// Blob shadows: a ground-aligned square per shadow whose darkness falls off smoothly to its rim.
constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec4 aCentreRadius;
layout(location = 1) in float aStrength;
uniform mat4 uViewProjection;
out vec2 vLocal;
out float vStrength;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1) * 2.0 - 1.0, float((gl_VertexID >> 1) & 1) * 2.0 - 1.0);
  vLocal = corner;
  vStrength = aStrength;
  vec3 world = aCentreRadius.xyz + vec3(corner.x, 0.0, corner.y) * aCentreRadius.w;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Full strength holds up to r = 0.15, half is left at r = 0.575 and nothing from r = 1 on. The
// square's corners lie at r = 1.41, so they are fully transparent and the blob looks round.
constexpr const char* kShadowFragment = R"(
precision mediump float;
in vec2 vLocal;
in float vStrength;
out vec4 fragColor;
void main() {
  float r = length(vLocal);
  float alpha = vStrength * (1.0 - smoothstep(0.15, 1.0, r));
  fragColor = vec4(0.08, 0.1, 0.2, alpha);
}
)";

// Takes pixels from the top-left corner, y down, and flips y for GL. On an 800 x 600 screen the
// point (200, 150) becomes (-0.5, 0.5).
constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// The atlas has a single channel, which scales the vertex alpha; the colour itself comes from the
// vertices alone.
constexpr const char* kUiFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

// On success the caller owns the shader and must delete it. On failure the log is read before the
// shader is deleted, because it goes with it; the buffer cuts a long log at 1023 characters.
Result<GLuint> CompileShader(GLenum stage, const std::string& source) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  char log[1024] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  glDeleteShader(shader);
  return Error{fmt::format("{} shader does not compile: {}",
                           stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log)};
}

// The header goes in front because the #version directive must precede all other shader code. On
// each failure path whatever was already made is deleted, so the caller gets either a program to
// own or only an error.
Result<GLuint> LinkProgram(const char* header, const char* vertex, const char* fragment) {
  auto vs = CompileShader(GL_VERTEX_SHADER, std::string(header) + vertex);
  if (!vs) return Error{vs.error()};
  auto fs = CompileShader(GL_FRAGMENT_SHADER, std::string(header) + fragment);
  if (!fs) {
    glDeleteShader(vs.value());
    return Error{fs.error()};
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs.value());
  glAttachShader(program, fs.value());
  glLinkProgram(program);
  // An attached shader is only marked for deletion here; GL frees it when the program goes, so
  // deleting the program later is enough.
  glDeleteShader(vs.value());
  glDeleteShader(fs.value());
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  char log[1024] = {};
  glGetProgramInfoLog(program, sizeof log, nullptr, log);
  glDeleteProgram(program);
  return Error{fmt::format("shader program does not link: {}", log)};
}

void* Offset(size_t bytes) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): GL takes a buffer offset as a pointer.
  return reinterpret_cast<void*>(bytes);
}

}  // namespace

// Needs a current GL context. Programs are built before the backend object exists, so a failure
// must delete them by hand; from the moment the object holds them, its destructor does that.
Result<std::unique_ptr<GlBackend>> GlBackend::Create(bool gles) {
  const char* header = gles ? "#version 300 es\n" : "#version 330 core\n";
  auto mesh = LinkProgram(header, kMeshVertex, kMeshFragment);
  if (!mesh) return Error{mesh.error()};
  auto ui = LinkProgram(header, kUiVertex, kUiFragment);
  auto sky = LinkProgram(header, kSkyVertex, kSkyFragment);
  auto shadow = LinkProgram(header, kShadowVertex, kShadowFragment);
  // The three programs are all tried before the check, so any mixture may have succeeded. The loop
  // deletes those that did, the mesh program among them, and the error reported is the first in
  // the order UI, sky, shadow.
  if (!ui || !sky || !shadow) {
    for (const auto* made : {&mesh, &ui, &sky, &shadow}) {
      if (*made) glDeleteProgram(made->value());
    }
    return Error{!ui ? ui.error() : !sky ? sky.error() : shadow.error()};
  }
  std::unique_ptr<GlBackend> backend(new GlBackend());
  backend->_meshProgram = mesh.value();
  backend->_uiProgram = ui.value();
  backend->_skyProgram = sky.value();
  backend->_shadowProgram = shadow.value();
  // Locations are looked up once, since they stay fixed after linking. A uniform the driver has
  // removed as unused gives -1, and GL ignores writes to that location.
  backend->_uViewProjection = glGetUniformLocation(mesh.value(), "uViewProjection");
  backend->_uLightDirection = glGetUniformLocation(mesh.value(), "uLightDirection");
  backend->_uLightColor = glGetUniformLocation(mesh.value(), "uLightColor");
  backend->_uFillDirection = glGetUniformLocation(mesh.value(), "uFillDirection");
  backend->_uFillColor = glGetUniformLocation(mesh.value(), "uFillColor");
  backend->_uAmbient = glGetUniformLocation(mesh.value(), "uAmbient");
  backend->_uEye = glGetUniformLocation(mesh.value(), "uEye");
  backend->_uScreen = glGetUniformLocation(ui.value(), "uScreen");
  backend->_uAtlas = glGetUniformLocation(ui.value(), "uAtlas");
  backend->_uSkyTop = glGetUniformLocation(sky.value(), "uTop");
  backend->_uSkyBottom = glGetUniformLocation(sky.value(), "uBottom");
  backend->_uShadowViewProjection = glGetUniformLocation(shadow.value(), "uViewProjection");
  glGenBuffers(1, &backend->_instanceBuffer);

  glGenVertexArrays(1, &backend->_skyVao);  // no attributes: corners come from the vertex id
  glGenVertexArrays(1, &backend->_shadowVao);
  glGenBuffers(1, &backend->_shadowBuffer);
  glBindVertexArray(backend->_shadowVao);
  // A vertex array remembers the buffer bound at the moment of glVertexAttribPointer, so this
  // binding has to come first. DrawShadows later refills the same buffer, and the pointers set
  // here stay valid.
  glBindBuffer(GL_ARRAY_BUFFER, backend->_shadowBuffer);
  glEnableVertexAttribArray(0);
  // Reads four floats beginning at centre: the shader uses the first three as position and the
  // fourth as half the square's side. The float that follows centre in BlobShadow must therefore
  // stay there.
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(BlobShadow),
                        Offset(offsetof(BlobShadow, centre)));
  // A divisor of 1 advances the attribute once per instance, so the four corners of a square share
  // one BlobShadow.
  glVertexAttribDivisor(0, 1);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(BlobShadow),
                        Offset(offsetof(BlobShadow, strength)));
  glVertexAttribDivisor(1, 1);

  glGenVertexArrays(1, &backend->_uiVao);
  glGenBuffers(1, &backend->_uiBuffer);
  glBindVertexArray(backend->_uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, backend->_uiBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        Offset(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        Offset(offsetof(UiVertex, color)));
  glBindVertexArray(0);
  // GL expects rows to start at multiples of four bytes by default. Atlas rows are one byte per
  // texel and tightly packed: a row 5 texels wide would otherwise be taken as 8 bytes long and the
  // image would come out skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  return backend;
}

// Deletes GL objects, so the context must still be current here unless LoseContext was called
// earlier.
GlBackend::~GlBackend() {
  LoseContext();
}

// The flag makes a second call harmless, which matters because the destructor always calls this as
// well. Deleting the name 0 is ignored by GL, so flat-shaded meshes without a normal buffer need
// no special case.
void GlBackend::LoseContext() {
  if (_lost) return;
  _lost = true;
  for (auto& [id, mesh] : _meshes) {
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vertexBuffer);
    glDeleteBuffers(1, &mesh.indexBuffer);
    glDeleteBuffers(1, &mesh.normalBuffer);
  }
  glDeleteBuffers(1, &_instanceBuffer);
  glDeleteBuffers(1, &_shadowBuffer);
  glDeleteVertexArrays(1, &_shadowVao);
  glDeleteVertexArrays(1, &_skyVao);
  glDeleteProgram(_skyProgram);
  glDeleteProgram(_shadowProgram);
  glDeleteBuffers(1, &_uiBuffer);
  glDeleteVertexArrays(1, &_uiVao);
  glDeleteProgram(_meshProgram);
  glDeleteProgram(_uiProgram);
  _meshes.clear();
}

// Starts the frame's counters afresh and advances the frame number before anything is drawn, so
// that Upload stamps meshes with the current frame.
void GlBackend::BeginFrame(int width, int height, const Color& top, const Color& bottom) {
  if (_lost) return;
  _stats = {};
  _width = width;
  _height = height;
  ++_frame;
  _drewFrame = true;
  // glClear obeys the depth mask and the scissor box. With depth writes off the old depths would
  // survive, and with last frame's scissor still on the bars would not be cleared.
  glDepthMask(GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  if (_windowWidth > 0) {
    // The bars: the whole window first, then the frame is cleared again over it. The
    // scissor stays on for the frame, so nothing drawn in it spills onto the bars.
    glViewport(0, 0, _windowWidth, _windowHeight);
    glClearColor(_bars.r, _bars.g, _bars.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // The viewport does not limit glClear, only the scissor does; this box is what keeps the
    // second clear off the bars.
    glScissor(_windowFrame.x, _windowFrame.y, width, height);
  }
  glViewport(_windowFrame.x, _windowFrame.y, width, height);
  glClearColor(top.r, top.g, top.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Alpha is not compared or used. With equal colours the clear has already produced the
  // background, which saves a draw call.
  if (top.r != bottom.r || top.g != bottom.g || top.b != bottom.b) {
    // With the depth test off GL writes no depth either, so the cleared depth stays in place and
    // every mesh can draw over the background.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(_skyProgram);
    glUniform3f(_uSkyTop, top.r, top.g, top.b);
    glUniform3f(_uSkyBottom, bottom.r, bottom.g, bottom.b);
    glBindVertexArray(_skyVao);
    // Vertex ids 0, 1 and 2 give the corners (-1, -1), (3, -1) and (-1, 3). This oversized
    // triangle covers the whole view, and the parts outside are clipped.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++_stats.drawCalls;
  }
  if (_frame % kForgetAfterFrames == 0) ForgetUnusedMeshes();
}

// Returns the GPU copy of a mesh, creating it on first sight and refilling it when the version
// differs. The early return leaves the vertex array unbound, so the caller has to bind it itself.
GlBackend::GpuMesh& GlBackend::Upload(const Mesh& mesh) {
  auto [it, made] = _meshes.try_emplace(mesh.Id());
  GpuMesh& gpu = it->second;
  // Set before the version check, so that a mesh that never changes still counts as used and is
  // not swept away.
  gpu.lastUsed = _frame;
  if (made) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vertexBuffer);
    glGenBuffers(1, &gpu.indexBuffer);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), Offset(0));
    if (!mesh.Normals().empty()) {
      // Meshes without normals leave attribute 7 off: it reads the constant zero (flat shading).
      glGenBuffers(1, &gpu.normalBuffer);
      glBindBuffer(GL_ARRAY_BUFFER, gpu.normalBuffer);
      glEnableVertexAttribArray(7);
      glVertexAttribPointer(7, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), Offset(0));
    }
    // The index buffer binding is stored in the bound vertex array, which is why drawing needs to
    // bind only the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    // Attributes 1 to 6 are switched on here but receive their pointers in DrawMeshes, since the
    // offset depends on the batch.
    for (GLuint a = 1; a <= 6; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  } else if (gpu.version == mesh.Version()) {
    return gpu;
  }
  // Required for a refill too: GL_ELEMENT_ARRAY_BUFFER refers to the index buffer of the bound
  // array, and without this the index upload below would go into another mesh's buffer or fail.
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Positions().size() * sizeof(Vec3)),
               mesh.Positions().data(), made ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
  if (gpu.normalBuffer != 0 && mesh.Normals().size() == mesh.Positions().size()) {
    glBindBuffer(GL_ARRAY_BUFFER, gpu.normalBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Normals().size() * sizeof(Vec3)),
                 mesh.Normals().data(), made ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
  }
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh.Indices().size() * sizeof(uint32_t)),
               mesh.Indices().data(), GL_STATIC_DRAW);
  gpu.version = mesh.Version();
  gpu.indexCount = static_cast<int>(mesh.Indices().size());
  return gpu;
}

// Erasing returns the next valid iterator, so the loop steps forward by hand only when it keeps an
// entry.
void GlBackend::ForgetUnusedMeshes() {
  for (auto it = _meshes.begin(); it != _meshes.end();) {
    if (_frame - it->second.lastUsed < kForgetAfterFrames) {
      ++it;
      continue;
    }
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vertexBuffer);
    glDeleteBuffers(1, &it->second.indexBuffer);
    glDeleteBuffers(1, &it->second.normalBuffer);
    it = _meshes.erase(it);
  }
}

// Packs all instances into one buffer once, then issues one instanced draw per batch. A batch is a
// run of consecutive instances given by first and count, so instances sharing a draw must lie next
// to each other.
void GlBackend::DrawMeshes(const Mat4& viewProjection, const Lighting& lighting,
                           std::span<const DrawInstance> instances,
                           std::span<const MeshBatch> batches) {
  if (_lost) return;
  _instanceData.resize(instances.size() * kInstanceFloats);
  float* out = _instanceData.data();
  for (const DrawInstance& d : instances) {
    std::memcpy(out, &d.model[0][0], 16 * sizeof(float));
    std::memcpy(out + 16, &d.color, 4 * sizeof(float));
    std::memcpy(out + 20, &d.emission, 4 * sizeof(float));
    out += kInstanceFloats;
  }
  glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instanceData.size() * sizeof(float)),
               _instanceData.data(), GL_STREAM_DRAW);

  glEnable(GL_DEPTH_TEST);
  // Less-or-equal lets a surface at exactly the same depth as an earlier one draw over it.
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);  // cloth and billboards show both sides
  glDisable(GL_BLEND);
  glUseProgram(_meshProgram);
  glUniformMatrix4fv(_uViewProjection, 1, GL_FALSE, &viewProjection[0][0]);
  glUniform3f(_uLightDirection, lighting.direction.x, lighting.direction.y, lighting.direction.z);
  glUniform3f(_uLightColor, lighting.light.r, lighting.light.g, lighting.light.b);
  glUniform3f(_uFillDirection, lighting.fillDirection.x, lighting.fillDirection.y,
              lighting.fillDirection.z);
  glUniform3f(_uFillColor, lighting.fill.r, lighting.fill.g, lighting.fill.b);
  glUniform3f(_uAmbient, lighting.ambient.r, lighting.ambient.g, lighting.ambient.b);
  glUniform3f(_uEye, lighting.eye.x, lighting.eye.y, lighting.eye.z);
  // The value read by meshes whose attribute 7 is off. It belongs to the context rather than to a
  // vertex array, so setting it once serves all batches.
  glVertexAttrib3f(7, 0.0f, 0.0f, 0.0f);

  constexpr GLsizei kStride = kInstanceFloats * sizeof(float);
  for (const MeshBatch& batch : batches) {
    GpuMesh& gpu = Upload(*batch.mesh);
    glBindVertexArray(gpu.vao);
    // Must follow Upload, which may leave a mesh's own buffer bound; the pointers below would then
    // read instance data from vertex positions.
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    // GL ES 3.0 and GL 3.3 have no draw call with a first instance, so the attribute pointers are
    // moved instead. For first = 10 the base is 960: the matrix columns start at 960, 976, 992 and
    // 1008, the colour at 1024 and the emission at 1040.
    size_t base = size_t{batch.first} * kStride;
    for (GLuint column = 0; column < 4; ++column) {
      glVertexAttribPointer(1 + column, 4, GL_FLOAT, GL_FALSE, kStride,
                            Offset(base + size_t{column} * 16));
    }
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, kStride, Offset(base + 64));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, kStride, Offset(base + 80));
    glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(batch.count));
    ++_stats.drawCalls;
    _stats.instances += static_cast<int>(batch.count);
  }
  glBindVertexArray(0);
}

// Blends over the colours and tests against the depths already in the frame, so the ground must
// have been drawn before.
void GlBackend::DrawShadows(const Mat4& viewProjection, std::span<const BlobShadow> shadows) {
  if (_lost) return;
  if (shadows.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, _shadowBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadows.size_bytes()), shadows.data(),
               GL_STREAM_DRAW);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);  // shadows darken the ground, they hide nothing
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Negative values pull the squares slightly towards the viewer in depth, so that a shadow lying
  // on the ground does not flicker against it.
  glPolygonOffset(-1.0f, -4.0f);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(_shadowProgram);
  glUniformMatrix4fv(_uShadowViewProjection, 1, GL_FALSE, &viewProjection[0][0]);
  glBindVertexArray(_shadowVao);
  // As a strip, the four vertex ids make two triangles that form the square.
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(shadows.size()));
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
  // DrawMeshes does not set the depth mask itself; left off, meshes drawn later in the frame would
  // write no depth.
  glDepthMask(GL_TRUE);
  ++_stats.drawCalls;
  _stats.shadows += static_cast<int>(shadows.size());
}

// No depth is involved, so order decides: later batches cover earlier ones. Positions are scaled
// by the frame size from BeginFrame, not by the window size.
void GlBackend::DrawUi(std::span<const UiVertex> vertices, std::span<const UiBatch> batches) {
  if (_lost) return;
  if (vertices.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(_uiProgram);
  glUniform2f(_uScreen, static_cast<float>(_width), static_cast<float>(_height));
  glUniform1i(_uAtlas, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(_uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, _uiBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data(),
               GL_STREAM_DRAW);
  for (const UiBatch& batch : batches) {
    glBindTexture(GL_TEXTURE_2D, batch.texture);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first), static_cast<GLsizei>(batch.count));
    ++_stats.drawCalls;
  }
  _stats.uiVertices += static_cast<int>(vertices.size());
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

// Makes a one-channel texture filled with zeros, so texels not yet written are transparent in the
// UI shader. Returns 0, which GL never hands out as a texture name, once the context is lost.
uint32_t GlBackend::CreateTexture(int width, int height) {
  if (_lost) return 0;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  std::vector<uint8_t> zeros(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, zeros.data());
  // The default minifying filter expects mipmaps. None are uploaded, so without this line the
  // texture would be incomplete and could not be sampled properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

// Expects width * height bytes with no padding between rows, and a rectangle that lies inside the
// texture.
void GlBackend::UpdateTexture(uint32_t texture, int x, int y, int width, int height,
                              const uint8_t* texels) {
  if (_lost) return;
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RED, GL_UNSIGNED_BYTE, texels);
}

void GlBackend::DestroyTexture(uint32_t texture) {
  if (_lost) return;
  GLuint id = texture;
  glDeleteTextures(1, &id);
}

// On false the output arguments are left untouched; this happens before the first BeginFrame or
// when the frame has no area.
bool GlBackend::ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
  if (_lost) return false;
  if (!_drewFrame || _width <= 0 || _height <= 0) return false;
  width = _width;
  height = _height;
  ReadBlock(_windowFrame.x, _windowFrame.y, width, height, rgba);
  return true;
}

bool GlBackend::ReadWindowPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
  if (_lost) return false;
  // Without a window size the frame is the whole window, so the frame's pixels are the answer.
  if (_windowWidth <= 0) return ReadPixels(width, height, rgba);
  if (!_drewFrame) return false;
  width = _windowWidth;
  height = _windowHeight;
  ReadBlock(0, 0, width, height, rgba);
  return true;
}

// If either size is zero or negative, both are stored as 0, which the other methods read as having
// no bars. Nothing is drawn here; BeginFrame applies the values.
void GlBackend::SetWindowFrame(int windowWidth, int windowHeight, const ScreenFrame& frame,
                               const Color& bars) {
  const bool fits = windowWidth > 0 && windowHeight > 0;
  _windowWidth = fits ? windowWidth : 0;
  _windowHeight = fits ? windowHeight : 0;
  _windowFrame = fits ? frame : ScreenFrame{};
  _bars = bars;
}

// GL delivers the bottom row first, so the rows are copied in reverse: with a height of 3, output
// row 0 comes from row 2 and output row 2 from row 0.
void GlBackend::ReadBlock(int x, int y, int width, int height, std::vector<uint8_t>& rgba) {
  size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height));
  glFinish();
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  rgba.resize(bottomUp.size());
  for (int line = 0; line < height; ++line) {
    std::memcpy(rgba.data() + static_cast<size_t>(line) * row,
                bottomUp.data() + static_cast<size_t>(height - 1 - line) * row, row);
  }
}

}  // namespace engine
