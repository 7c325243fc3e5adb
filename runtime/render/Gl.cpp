/*
 * Compiles shader programs and creates GL objects in the current context. Buffers, vertex arrays
 * and textures come back inside an owning Name, while a program comes back as a bare name that the
 * caller must own. A failed compile or link deletes what was made on the way and leaves its log in
 * error. A texture is filled by upload_rgba first; add_mipmaps can then extend that same texture.
 */
#include "runtime/render/Gl.h"

#include <vector>

#include "runtime/render/GlTarget.h"

namespace sufia::gl {

namespace {
GLuint compile(GLenum kind, const char* src, std::string& error) {
    GLuint s = glCreateShader(kind);
    // One source for every target: the target's preamble names the language version.
    const char* parts[] = {gl_target::shader_preamble(), src};
    // The null length array makes GL read both strings up to their terminating zero, so neither
    // may be null or unterminated.
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

// error is written only on failure; after a success it still holds whatever the caller had in it.
GLuint program(const char* vertex, const char* fragment, std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting an attached shader only marks it: GL frees it together with the program. That holds
    // whether or not the link worked, so the failure path below has just the program to delete.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// These give Name the one-argument function its template parameter needs, since most GL delete
// calls take a count and a pointer. Name::reset skips 0, so they run only for real names.
void free_buffer(GLuint n) { glDeleteBuffers(1, &n); }
void free_vertex_array(GLuint n) { glDeleteVertexArrays(1, &n); }
void free_texture(GLuint n) { glDeleteTextures(1, &n); }
void free_program(GLuint n) { glDeleteProgram(n); }

Buffer make_buffer() {
    GLuint n = 0;
    glGenBuffers(1, &n);
    return Buffer(n);
}
VertexArray make_vertex_array() {
    GLuint n = 0;
    glGenVertexArrays(1, &n);
    return VertexArray(n);
}
TextureName make_texture() {
    GLuint n = 0;
    glGenTextures(1, &n);
    return TextureName(n);
}

TextureName upload_rgba(int width, int height, const unsigned char* rgba) {
    // Premultiplied alpha: filtering and mipmaps then never bleed the colour of transparent
    // pixels into edges.
    std::vector<unsigned char> pm(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pm.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 = 100. Alpha
        // 255 keeps the colour exactly and alpha 0 makes it black.
        for (int c = 0; c < 3; ++c) pm[i + c] = static_cast<unsigned char>((rgba[i + c] * a + 127) / 255);
        pm[i + 3] = static_cast<unsigned char>(a);
    }
    TextureName t = make_texture();
    glBindTexture(GL_TEXTURE_2D, t.get());
    // The rows in pm are tightly packed; a larger alignment left set elsewhere, such as 8, would
    // make GL skip bytes after each row of an odd width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pm.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

void add_mipmaps(const TextureName& texture) {
    glBindTexture(GL_TEXTURE_2D, texture.get());
    // glGenerateMipmap fills levels only up to this limit, which upload_rgba set to 0, so it must
    // be raised first. The chain still ends at 1x1: a 256x64 texture gets levels 1 to 8.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
}

}  // namespace sufia::gl
