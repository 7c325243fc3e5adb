#pragma once
// Small OpenGL helpers: shader programs that report their compile log, and owned names.

#include "GlApi.h"

#include <string>

namespace sufia::gl {

// Compiles and links a program; on failure returns 0 and puts the log into error.
GLuint program(const char* vertex, const char* fragment, std::string& error);

// Owns one buffer / vertex array / texture / program name.
template <void (*Free)(GLuint)>
class Name {
public:
    Name() = default;
    explicit Name(GLuint n) : n_(n) {}
    Name(Name&& o) noexcept : n_(o.n_) { o.n_ = 0; }
    Name& operator=(Name&& o) noexcept {
        if (this != &o) {
            reset();
            n_ = o.n_;
            o.n_ = 0;
        }
        return *this;
    }
    ~Name() { reset(); }
    void reset() {
        if (n_) Free(n_);
        n_ = 0;
    }
    GLuint get() const { return n_; }
    explicit operator bool() const { return n_ != 0; }

private:
    GLuint n_ = 0;
};

void free_buffer(GLuint n);
void free_vertex_array(GLuint n);
void free_texture(GLuint n);
void free_program(GLuint n);

using Buffer = Name<free_buffer>;
using VertexArray = Name<free_vertex_array>;
using TextureName = Name<free_texture>;
using Program = Name<free_program>;

Buffer make_buffer();
VertexArray make_vertex_array();
TextureName make_texture();

// Uploads straight-alpha RGBA (rows from the top) as a premultiplied texture, sampled
// linearly, without mipmaps.
TextureName upload_rgba(int width, int height, const unsigned char* rgba);
// Builds the texture's mipmaps and samples it through them (for one drawn smaller than its
// pixels, where a single level would flicker and lose thin lines).
void add_mipmaps(const TextureName& texture);

}  // namespace sufia::gl
