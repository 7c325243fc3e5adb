#pragma once
// The 2D pass: UI images and texts of the canvas over the 3D world, in drawing order, as
// textured quads batched while the texture stays the same. Textures are made on first use
// from their names (the image source) and kept; texts are rendered with SDL_ttf at the
// window's real pixel size, so they stay sharp at any window size, and kept while in use.
// Pictures get their mipmaps once drawn clearly smaller than their pixels for half a second:
// most are drawn at or above their size but for a pop-in's few frames, and a mipmap chain is
// a third more memory.
//
// A host can hand pictures over ahead of their first use (preload), so that a scene's first
// frame finds them uploaded; and init draws once with a texture of each shape of size, since
// a software rasteriser builds code for each new kind of texture at its first upload and draw
// (a tenth of a second each), which would otherwise land in some scene's first frame.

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
    // The scene's UI, then `overlay` over all of it (what the host itself shows). On a
    // canvas filling a taller target (see TallFit) a picture as wide as the canvas with an
    // edge on a canvas edge is drawn on to the target's edge (backgrounds cover the screen).
    void draw(Size drawable, const std::vector<UiEntry>& overlay = {});
    // = 0; texts at rest are drawn at least this many pixels high (a phone's smallest
    // legible text, set by the host from the screen's density).
    void set_min_text_pixels(float px) { min_text_px_ = px; }

    // Uploads a picture now under its name; a texture of that name later takes it instead of
    // asking the image source. Does nothing for a name already uploaded.
    void preload(const std::string& name, const PixelImage& image);
    bool has_picture(const std::string& name) const;

    std::size_t cached_textures() const { return textures_.size(); }
    // Pictures uploaded while drawing, from the image source (not preloaded): what a scene's
    // frame had to make and upload itself.
    std::size_t pictures_made_in_draw() const { return pictures_made_in_draw_; }
    // Pixels of the pictures uploaded, all and those with mipmaps.
    std::size_t picture_pixels(bool mipmapped_only) const;
    std::size_t cached_texts() const { return texts_.size(); }

    // Every text of the last frame as drawn: its words as set, the box it is laid out in and
    // the rect its letters cover, both on the canvas. Kept only once asked for (the tests that
    // measure text against its panel).
    struct DrawnText {
        std::string text, shown;  // as set; as drawn (a one-line text may be cut)
        Rect box, drawn;          // drawn: what its letters (and their outline) cover
        int pixels = 0;
        bool at_rest = true;  // not popping in or out (drawn at its scale of 1)
    };
    void keep_drawn_texts(bool keep) { keep_drawn_ = keep; }
    const std::vector<DrawnText>& drawn_texts() const { return drawn_; }

private:
    struct Tex {
        gl::TextureName name;
        int w = 0, h = 0;
        bool mipmapped = false;
        int ink_x0 = 0, ink_y0 = 0, ink_x1 = 0, ink_y1 = 0;  // a text's letters in its pixels (rows from the top)
        int small_frames = 0;                                // frames in a row it has been drawn well under its size
        std::int64_t small_at = -1;                          // the last of them
    };
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    Tex& texture_for(Texture t);
    static Tex upload(const PixelImage& img);
    void warm_up();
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
    // A one-line text (UiText::least) set to fit `wrap` pixels: its pixel size and words.
    std::pair<int, std::string> one_line(const std::string& text, int pixels, int least_pixels, int wrap);
    std::pair<int, std::string> measure_line(const std::string& text, int pixels, int least_pixels, int wrap);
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
    std::unordered_map<std::string, Tex> preloaded_;  // by name, until a texture id asks for it
    std::size_t pictures_made_in_draw_ = 0;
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
    CanvasSpan span_;  // the canvas y the target shows (this frame)
    float min_text_px_ = 0;
    bool keep_drawn_ = false;
    std::vector<DrawnText> drawn_;
    std::map<std::tuple<std::string, int, int, int>, std::pair<int, std::string>> fits_;
};

}  // namespace sufia
