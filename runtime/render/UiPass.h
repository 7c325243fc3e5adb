#pragma once
// The 2D pass: UI images and texts of the canvas over the 3D world, in drawing order, as
// textured quads batched while the texture stays the same. Textures are made on first use
// from their names (the image source) and kept; texts are rendered with SDL_ttf at the
// window's real pixel size, so they stay sharp at any window size, and kept while in use.

#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/Engine.h"
#include "runtime/render/Gl.h"
#include "runtime/render/Layout.h"
#include "runtime/render/UiList.h"

namespace sufia {

class UiPass {
public:
    UiPass(Engine& engine, ImageSource images, std::string font_file);
    ~UiPass();
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    bool init(std::string& error);
    // The scene's UI, then `overlay` over all of it (what the host itself shows).
    void draw(Size drawable, const std::vector<UiEntry>& overlay = {});

    std::size_t cached_textures() const { return textures_.size(); }
    std::size_t cached_texts() const { return texts_.size(); }

private:
    struct Tex {
        gl::TextureName name;
        int w = 0, h = 0;
    };
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    const Tex& texture_for(Texture t);
    // Texts are white and tinted when drawn; an outlined text bakes both its colours in.
    struct TextLook {
        int pixels = 0, wrap = 0, outline = 0;
        TextAlign align = TextAlign::Center;
        Color fill, border;
    };
    const Tex* text_for(const std::string& text, const TextLook& look);
    SDL_Surface* render_text(TTF_Font* f, const std::string& text, int wrap, TextAlign align, Color c);
    TTF_Font* font(int pixels, int outline = 0);
    void entry(const UiEntry& e, float px_per_unit);
    void quad(const std::array<Vec2, 4>& corners, Color tint, GLuint tex);
    void flush();

    Engine& engine_;
    ImageSource images_;
    std::string font_file_;
    bool font_warned_ = false;
    gl::Program program_;
    GLint u_size_ = -1;
    gl::VertexArray vao_;
    gl::Buffer vbo_;
    Tex white_;
    std::unordered_map<std::uint32_t, Tex> textures_;
    std::map<std::pair<int, int>, TTF_Font*> fonts_;  // by size and outline
    struct TextEntry {
        Tex tex;
        std::int64_t last_used = 0;
    };
    using TextKey = std::tuple<std::string, int, int, int, int, std::uint32_t, std::uint32_t>;
    std::map<TextKey, TextEntry> texts_;
    std::int64_t frame_ = 0;
    std::vector<Vertex> batch_;
    GLuint batch_tex_ = 0;
};

}  // namespace sufia
