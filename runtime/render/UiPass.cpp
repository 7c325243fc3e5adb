/*
 * Turns the frame's UI entries into textured quads and sends them to OpenGL in as few draw calls
 * as their order allows. init must succeed before the first draw, which binds the program, vertex
 * array and buffer made there. draw then passes each entry to entry(), which finds its texture
 * through texture_for or text_for and hands four corners to quad. Quads gather in batch_ until the
 * texture changes or the frame ends, and flush sends them. frame_ times both the expiry of texts
 * and the switch to mipmaps, and span_ holds the range of canvas y that positions are measured
 * against.
 */
#include "runtime/render/UiPass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace sufia {

namespace {

// Positions run from 0 to u_size and are mapped to -1..1, so half of u_size lands on 0. quad has
// already taken span_.lo off y, which is why no offset is needed here.
const char* kVertex = R"(layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_tint;
uniform vec2 u_size;
out vec2 v_uv;
out vec4 v_tint;
void main() {
    v_uv = a_uv;
    v_tint = a_tint;
    gl_Position = vec4(a_pos / u_size * 2.0 - 1.0, 0.0, 1.0);
}
)";

// v_tint arrives with its colour already multiplied by its alpha (see quad), to suit the GL_ONE,
// GL_ONE_MINUS_SRC_ALPHA blending set in draw.
const char* kFragment = R"(in vec2 v_uv;
in vec4 v_tint;
uniform sampler2D u_tex;
out vec4 frag;
void main() {
    frag = texture(u_tex, v_uv) * v_tint;
}
)";

// Texts not drawn for this many frames give their texture back.
constexpr std::int64_t kTextKeepFrames = 180;
// Counted in drawn frames, not in time: half a second at 60 frames a second.
constexpr int kSmallFramesForMipmaps = 30;

}  // namespace

// Only stores its arguments; the work that needs OpenGL or SDL_ttf waits for init, which can
// report failure.
UiPass::UiPass(Engine& engine, ImageSource images, std::string font_file)
    : engine_(engine), images_(std::move(images)), font_file_(std::move(font_file)) {}

UiPass::~UiPass() {
    // Fonts have to be closed before TTF_Quit. An entry may be null, because font() also remembers
    // sizes that failed to open.
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (TTF_WasInit()) TTF_Quit();
}

// Fails only when the shaders cannot be built. Without SDL_ttf it still succeeds: font() then
// returns null and entry skips the texts, while images are drawn as usual.
bool UiPass::init(std::string& error) {
    program_ = gl::Program(gl::program(kVertex, kFragment, error));
    if (!program_) return false;
    u_size_ = glGetUniformLocation(program_.get(), "u_size");
    glUseProgram(program_.get());
    // Texture unit 0 is the one draw makes active. glUniform1i sets the program in use, so
    // glUseProgram has to come first.
    glUniform1i(glGetUniformLocation(program_.get(), "u_tex"), 0);
    vao_ = gl::make_vertex_array();
    vbo_ = gl::make_buffer();
    glBindVertexArray(vao_.get());
    // The buffer must be bound before the attribute pointers are set, since the vertex array
    // records the buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
    glEnableVertexAttribArray(0);
    // These offsets mirror Vertex: eight floats, with position at 0, texture coordinates after two
    // floats and tint after four. A change to that struct has to be repeated here and in the
    // shader's locations.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
    // One white pixel serves images that name no texture: white times the tint is the tint itself,
    // a plain coloured rect.
    const unsigned char px[4] = {255, 255, 255, 255};
    white_.name = gl::upload_rgba(1, 1, px);
    white_.w = white_.h = 1;
    if (TTF_Init() != 0) std::fprintf(stderr, "sufia: text is off (%s)\n", TTF_GetError());
    // Comes after the program, vertex array and buffer are made, since it draws with all three.
    warm_up();
    return true;
}

// The byte count must match the size exactly, as 2 x 2 needs 16 bytes; otherwise the upload would
// read past the end of the data.
UiPass::Tex UiPass::upload(const PixelImage& img) {
    Tex tex;
    if (img.width > 0 && img.height > 0 && img.rgba.size() == static_cast<std::size_t>(img.width) * img.height * 4) {
        tex.name = gl::upload_rgba(img.width, img.height, img.rgba.data());
        tex.w = img.width;
        tex.h = img.height;
    } else {
        // No art for it: a mid grey, so the rect still shows.
        const unsigned char px[4] = {128, 128, 128, 255};
        tex.name = gl::upload_rgba(1, 1, px);
        tex.w = tex.h = 1;
    }
    return tex;
}

// Looks by id first, then among the preloaded pictures by name, and asks the image source last.
// The grey pixel of a missing picture is kept too, so the source is asked once per id. The
// reference stays good while more textures are added, because an unordered_map does not move its
// elements.
UiPass::Tex& UiPass::texture_for(Texture t) {
    if (!t) return white_;
    auto it = textures_.find(t.id);
    if (it != textures_.end()) return it->second;
    const std::string& name = engine_.texture_name(t);
    if (auto pre = preloaded_.find(name); pre != preloaded_.end()) {
        // The texture changes owner, from its name to its id, without a second upload.
        Tex tex = std::move(pre->second);
        preloaded_.erase(pre);
        return textures_.emplace(t.id, std::move(tex)).first->second;
    }
    PixelImage img;
    if (images_) img = images_(name);
    ++pictures_made_in_draw_;
    return textures_.emplace(t.id, upload(img)).first->second;
}

void UiPass::preload(const std::string& name, const PixelImage& image) {
    if (has_picture(name)) return;
    preloaded_.emplace(name, upload(image));
}

// A picture is either waiting under its name or held under an id, so both maps are searched; the
// second knows only ids and has to be walked, comparing names.
bool UiPass::has_picture(const std::string& name) const {
    if (preloaded_.count(name)) return true;
    for (const auto& [id, tex] : textures_)
        if (engine_.texture_name(Texture{id}) == name) return true;
    return false;
}

// Counts the textures held by id; pictures still waiting in preloaded_ are not included.
std::size_t UiPass::picture_pixels(bool mipmapped_only) const {
    std::size_t n = 0;
    for (const auto& [id, t] : textures_)
        if (t.mipmapped || !mipmapped_only) n += static_cast<std::size_t>(t.w) * static_cast<std::size_t>(t.h);
    return n;
}

void UiPass::warm_up() {
    // One texture of each kind the game's pictures and texts come in: widths and heights a
    // power of two or not, with and without mipmaps (a software rasteriser builds separate
    // code for each, both for making the mipmaps and for sampling), drawn once as the frame
    // draws them. Fully transparent, and the first frame clears the buffer anyway.
    glViewport(0, 0, 1, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(program_.get());
    glUniform2f(u_size_, 1, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
    for (const auto& [w, h] : {std::pair{4, 4}, std::pair{3, 4}, std::pair{4, 3}, std::pair{3, 3}}) {
        PixelImage img;
        img.width = w;
        img.height = h;
        img.rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
        const Tex tex = upload(img);
        // Plain first, then with mipmaps, because add_mipmaps changes this same texture.
        for (bool mipmaps : {false, true}) {
            if (mipmaps) gl::add_mipmaps(tex.name);
            quad({Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}}, Color{1, 1, 1, 0}, tex.name.get());
            // Flushed on each turn: both turns use one texture name, so quad would merge them into
            // a single draw made after the mipmaps were added.
            flush();
        }
    }
    batch_tex_ = 0;
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glFinish();  // the building happens here, not in the first frame
}

// The outline is part of the key because it is set on the font handle itself. A failed open is
// stored as null, so the file is not tried again for that size on every frame.
TTF_Font* UiPass::font(int pixels, int outline) {
    if (!TTF_WasInit()) return nullptr;
    const auto key = std::make_pair(pixels, outline);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    if (fonts_.size() >= 24) {  // a text whose scale is animated asks for many sizes
        // Closes every handle, so a font pointer obtained earlier must not be used after another
        // call to font().
        for (auto& [k, f] : fonts_)
            if (f) TTF_CloseFont(f);
        fonts_.clear();
    }
    TTF_Font* f = TTF_OpenFont(font_file_.c_str(), pixels);
    if (!f && !font_warned_) {
        std::fprintf(stderr, "sufia: no UI font at %s (%s); texts are not drawn\n", font_file_.c_str(), TTF_GetError());
        font_warned_ = true;
    }
    if (f && outline > 0) TTF_SetFontOutline(f, outline);
    fonts_[key] = f;
    return f;
}

namespace {
// Red goes in the top byte and alpha in the lowest: {1, 0.5, 0, 1} gives 0xFF8000FF. Serves as a
// cache key, so colours that round to the same bytes share a texture.
std::uint32_t pack(Color c) {
    auto b = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    return b(c.r) << 24 | b(c.g) << 16 | b(c.b) << 8 | b(c.a);
}
// Alpha is fixed at 255, since a text's opacity is applied by the tint when it is drawn.
SDL_Color sdl_colour(Color c) {
    auto b = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    return {b(c.r), b(c.g), b(c.b), 255};
}
}  // namespace

// The caller frees the surface; null means rendering or conversion failed. Alignment is set on
// each call because texts with different alignments share a font handle. A wrap of 0 breaks lines
// only at newlines.
SDL_Surface* UiPass::render_text(TTF_Font* f, const std::string& text, int wrap, TextAlign align, Color c) {
    TTF_SetFontWrappedAlign(f, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_CENTER);
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), sdl_colour(c),
                                                    static_cast<Uint32>(std::max(wrap, 0)));
    if (!s) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(s);
    return rgba;
}

// Null when there is no font or rendering fails, and nothing is cached then, so the next frame
// tries again. The pointer stays good until draw drops old texts at its end.
const UiPass::Tex* UiPass::text_for(const std::string& text, const TextLook& look) {
    const bool outlined = look.outline > 0;
    // Plain texts are white and take their colour from the tint, so one texture serves all.
    const TextKey key{text,
                      look.pixels,
                      look.wrap,
                      static_cast<int>(look.align),
                      look.outline,
                      outlined ? pack(look.fill) : 0u,
                      outlined ? pack(look.border) : 0u};
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        it->second.last_used = frame_;
        return &it->second.tex;
    }
    TTF_Font* f = font(look.pixels);
    if (!f) return nullptr;
    // The letters are rendered before the outline font is asked for, because that second font()
    // call may empty a full cache and close f.
    SDL_Surface* rgba = render_text(f, text, look.wrap, look.align, outlined ? look.fill : Color{});
    if (!rgba) return nullptr;
    if (outlined) {
        // The border: the same text drawn with the font's outline, the letters laid over it.
        TTF_Font* of = font(look.pixels, look.outline);
        SDL_Surface* border = of ? render_text(of, text, look.wrap > 0 ? look.wrap + 2 * look.outline : 0, look.align,
                                               look.border)
                                 : nullptr;
        // If the border could not be made, the letters are used alone.
        if (border) {
            // The outlined picture has a margin of the outline's width on each side, so the
            // letters move in by as much: an outline of 3 puts them at 3, 3. Blending keeps their
            // transparent pixels from wiping out the border beneath.
            SDL_Rect at{look.outline, look.outline, rgba->w, rgba->h};
            SDL_SetSurfaceBlendMode(rgba, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(rgba, nullptr, border, &at);
            SDL_FreeSurface(rgba);
            rgba = border;
        }
    }
    // Surface rows may be padded (pitch above w * 4), so they are copied one by one into a tight
    // buffer.
    std::vector<unsigned char> px(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y)
        std::copy_n(static_cast<const unsigned char*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4, px.data() + static_cast<std::size_t>(y) * rgba->w * 4);
    TextEntry e;
    e.tex.name = gl::upload_rgba(rgba->w, rgba->h, px.data());
    e.tex.w = rgba->w;
    e.tex.h = rgba->h;
    // Where the letters are: a wrapped text's picture is as wide as its wrap, not its words.
    e.tex.ink_x0 = rgba->w;
    e.tex.ink_y0 = rgba->h;
    // The far edges are exclusive: letters in columns 5 to 9 give ink_x0 = 5 and ink_x1 = 10. With
    // no visible pixel the near edges stay past the far ones, and entry clamps the size to 0.
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x)
            if (px[(static_cast<std::size_t>(y) * rgba->w + x) * 4 + 3] > 0) {
                e.tex.ink_x0 = std::min(e.tex.ink_x0, x);
                e.tex.ink_x1 = std::max(e.tex.ink_x1, x + 1);
                e.tex.ink_y0 = std::min(e.tex.ink_y0, y);
                e.tex.ink_y1 = std::max(e.tex.ink_y1, y + 1);
            }
    e.last_used = frame_;
    SDL_FreeSurface(rgba);
    return &texts_.emplace(key, std::move(e)).first->second.tex;
}

void UiPass::quad(const std::array<Vec2, 4>& c, Color tint, GLuint tex) {
    // The waiting quads belong to the old texture, so they must be sent before batch_tex_ changes.
    if (tex != batch_tex_) flush();
    batch_tex_ = tex;
    // Colour is multiplied by alpha here: {1, 0.5, 0} at alpha 0.5 becomes 0.5, 0.25, 0, 0.5.
    const float r = tint.r * tint.a, g = tint.g * tint.a, b = tint.b * tint.a, a = tint.a;
    // Corners run bottom left, bottom right, top right, top left; images' rows run from the top.
    const float lo = span_.lo;
    const Vertex v[4] = {{c[0].x, c[0].y - lo, 0, 1, r, g, b, a},
                         {c[1].x, c[1].y - lo, 1, 1, r, g, b, a},
                         {c[2].x, c[2].y - lo, 1, 0, r, g, b, a},
                         {c[3].x, c[3].y - lo, 0, 0, r, g, b, a}};
    batch_.insert(batch_.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
}

// Relies on the caller having bound the program, vertex array and buffer. With an empty batch it
// does nothing, so the first quad of a frame costs no draw call.
void UiPass::flush() {
    if (batch_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, batch_tex_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Vertex)), batch_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
    batch_.clear();
}

void UiPass::entry(const UiEntry& e, float px_per_unit) {
    if (e.image) {
        const UiImage& img = *e.image;
        if (img.tint.a <= 0 || img.rect.w == 0 || img.rect.h == 0) return;
        std::array<Vec2, 4> c = e.place.corners(img.rect);
        // Bands and backgrounds (the canvas's whole width) reach on; ornaments keep their shape.
        if (!(span_ == CanvasSpan{}) && e.place.sin_roll == 0 && c[1].x - c[0].x >= kCanvasWidth - 1) {
            // Only corners on or beyond a canvas edge move, with half a unit of tolerance, so a
            // band along the top grows upwards and keeps its lower edge. The picture is stretched,
            // not repeated.
            for (Vec2& p : c) {
                if (p.y >= kCanvasHeight - 0.5f) p.y = span_.hi;
                if (p.y <= 0.5f) p.y = span_.lo;
            }
        }
        Tex& tex = texture_for(img.texture);
        if (!tex.mipmapped && img.texture) {
            // Drawn at under two thirds of its pixels in either direction for half a second
            // on end (not just while it grows in): from now on through mipmaps.
            const float w = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y) * px_per_unit;
            // Side lengths are taken along the quad's own edges, so a rolled picture measures the
            // same as an upright one.
            const float h = std::hypot(c[3].x - c[0].x, c[3].y - c[0].y) * px_per_unit;
            if (static_cast<float>(tex.w) > 1.5f * w || static_cast<float>(tex.h) > 1.5f * h) {
                // Counts at most once per frame, however many entries share the texture. A frame
                // without a small draw breaks the run, and the next small one starts again at 1.
                if (tex.small_at != frame_) {
                    tex.small_frames = tex.small_at == frame_ - 1 ? tex.small_frames + 1 : 1;
                    tex.small_at = frame_;
                }
                if (tex.small_frames >= kSmallFramesForMipmaps) {
                    gl::add_mipmaps(tex.name);
                    tex.mipmapped = true;
                }
            }
        }
        quad(c, img.tint, tex.name.get());
        return;
    }
    const UiText& t = *e.text;
    if (t.color.a <= 0 || t.size <= 0) return;
    // The larger axis decides the raster size, and the absolute value lets mirrored texts through.
    const float scale = std::max(std::fabs(e.place.scale.x), std::fabs(e.place.scale.y));
    float want = t.size * px_per_unit * scale;
    if (scale >= 0.95f) want = std::max(want, min_text_px_);  // not while it pops in or out
    int pixels = std::clamp(static_cast<int>(std::lround(want)), 4, 400);
    // The least size in whole pixels rounds up (down, it came out under 12 CSS px).
    if (scale >= 0.95f) pixels = std::max(pixels, static_cast<int>(std::ceil(min_text_px_ - 0.01f)));
    const Rect r = text_rect(e);
    // In window pixels, like the font size; 0 for a box without width, which means no wrapping.
    int wrap = r.w > 0 ? static_cast<int>(r.w * px_per_unit * scale) : 0;
    std::string fitted;
    const bool single = t.least > 0 && wrap > 0;
    if (single) {
        // least is a fraction of the wanted size: 0.7 of 40 pixels allows shrinking to 28, but for
        // a text at rest not below the host's minimum.
        const float floor_px = scale >= 0.95f ? std::max(t.least * want, min_text_px_) : t.least * want;
        const int least_px = std::clamp(static_cast<int>(std::ceil(floor_px)), 4, pixels);
        // The outline widens the line by its width on either side.
        const int border = t.outline > 0
                               ? 2 * std::max(1, static_cast<int>(std::lround(t.outline * px_per_unit * scale)))
                               : 0;
        std::tie(pixels, fitted) = one_line(t.text, pixels, least_px, wrap - border);
        // The line has been fitted already; a wrap left here could still break it in two.
        wrap = 0;
    }
    const std::string& words = single ? fitted : t.text;
    TextLook look;
    look.pixels = pixels;
    look.wrap = wrap;
    look.align = t.align;
    look.outline = t.outline > 0 ? std::max(1, static_cast<int>(std::lround(t.outline * px_per_unit * scale))) : 0;
    look.fill = t.color;
    look.border = t.outline_color;
    const Tex* tex = text_for(words, look);
    if (!tex) return;
    // Back to the object's own units: the text's size on the canvas, before its scale.
    const float k = 1.f / (px_per_unit * std::max(scale, 1e-6f));
    // Example: at 2 pixels per unit and scale 1.5, k is 1/3, so a texture 60 pixels wide becomes
    // 20 units, which the placement's scale and the window bring back to 60 pixels. The 1e-6 in k
    // avoids dividing by a scale of zero.
    const float w = static_cast<float>(tex->w) * k, h = static_cast<float>(tex->h) * k;
    float x = r.x + (r.w - w) / 2;
    // Alignment moves the text only within a box that has a width; otherwise it is centred on r.x.
    if (t.align == TextAlign::Left && r.w > 0) x = r.x;
    if (t.align == TextAlign::Right && r.w > 0) x = r.x + r.w - w;
    const float y = r.y + (r.h - h) / 2;
    // An outlined text has its colours in the texture, so only its opacity is left to apply.
    const Color tint = look.outline > 0 ? Color{1, 1, 1, t.color.a} : t.color;
    quad(e.place.corners({x, y, w, h}), tint, tex->name.get());
    if (keep_drawn_) {
        auto bounds = [](const std::array<Vec2, 4>& c) {
            float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
            for (const Vec2& p : c) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
            return Rect{x0, y0, x1 - x0, y1 - y0};
        };
        // Ink rows count from the top and canvas y from the bottom, so the lower edge comes from
        // ink_y1: with 20 rows, ink_y1 = 16 and k = 1, it lies 4 above y.
        const Rect ink{x + static_cast<float>(tex->ink_x0) * k, y + h - static_cast<float>(tex->ink_y1) * k,
                       static_cast<float>(std::max(tex->ink_x1 - tex->ink_x0, 0)) * k,
                       static_cast<float>(std::max(tex->ink_y1 - tex->ink_y0, 0)) * k};
        drawn_.push_back(
            {t.text, words, bounds(e.place.corners(r)), bounds(e.place.corners(ink)), pixels, scale >= 0.95f});
    }
}

std::pair<int, std::string> UiPass::one_line(const std::string& text, int pixels, int least_pixels, int wrap) {
    // With no room left there is nothing to fit to, and the text keeps its size and words.
    if (wrap <= 0) return {pixels, text};
    // Measured once per text and size: the fit is asked again every frame.
    const auto key = std::make_tuple(text, pixels, least_pixels, wrap);
    if (auto it = fits_.find(key); it != fits_.end()) return it->second;
    if (fits_.size() > 512) fits_.clear();
    return fits_[key] = measure_line(text, pixels, least_pixels, wrap);
}

std::pair<int, std::string> UiPass::measure_line(const std::string& text, int pixels, int least_pixels, int wrap) {
    // Asks font() anew for each measurement, since trying many sizes can empty the font cache. A
    // failure measures as 0, which counts as fitting and leaves the text as it was.
    auto width = [this](int px, const std::string& s) {
        TTF_Font* f = font(px);
        int w = 0, h = 0;
        if (!f || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
        return w;
    };
    int px = pixels;
    int w = width(px, text);
    if (w <= wrap) return {px, text};
    // Straight to the size that should fit, then down a pixel at a time (hinting rounds).
    px = std::max(least_pixels, std::min(px - 1, static_cast<int>(static_cast<float>(px) * wrap / std::max(w, 1))));
    while ((w = width(px, text)) > wrap && px > least_pixels) --px;
    // Example: 300 wide at 40 pixels with room for 200 starts at 40 * 200 / 300 = 26 and steps
    // down from there, no further than least_pixels. Only a text still too wide at that size is
    // cut.
    if (w <= wrap) return {px, text};
    // Whole letters while they and the ellipsis still fit.
    const std::string kEllipsis = "\u2026";
    std::string keep;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The first byte of a UTF-8 character tells its length, 0xE2 for instance three bytes, so
        // a cut never splits a character. The next line keeps a truncated last one within the
        // string.
        std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        n = std::min(n, text.size() - i);
        if (width(px, text.substr(0, i + n) + kEllipsis) > wrap) break;
        i += n;
        keep = text.substr(0, i);
    }
    // If not even the first letter fits, the ellipsis stands alone.
    return {px, keep + kEllipsis};
}

void UiPass::draw(Size drawable, const std::vector<UiEntry>& overlay) {
    ++frame_;
    const PixelRect box = letterbox(drawable);
    if (box.w <= 0) return;
    span_ = shown_span(drawable);
    drawn_.clear();
    // A filled target uses its full height, and u_size below takes the span's height to match, so
    // shapes keep their proportions.
    if (span_ == CanvasSpan{}) glViewport(box.x, box.y, box.w, box.h);
    else glViewport(box.x, 0, box.w, drawable.h);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(program_.get());
    glUniform2f(u_size_, kCanvasWidth, span_.hi - span_.lo);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
    batch_tex_ = 0;
    // Window pixels per canvas unit: texts are rasterised at that size.
    const float px_per_unit = static_cast<float>(box.h) / kCanvasHeight;
    // The scale comes from the letterbox height, not the filled one, so a taller target shows more
    // canvas and not larger texts.
    for (const UiEntry& e : ui_draw_list(engine_.world())) entry(e, px_per_unit);
    for (const UiEntry& e : overlay) entry(e, px_per_unit);
    // The last batch has no texture change after it to send it. It must also go before the loop
    // below deletes textures.
    flush();
    glBindVertexArray(0);
    glDisable(GL_BLEND);

    // Runs after drawing, so texts used in this frame have been marked already. One last used in
    // frame 100 is kept through frame 280 and dropped in 281.
    for (auto it = texts_.begin(); it != texts_.end();)
        it = frame_ - it->second.last_used > kTextKeepFrames ? texts_.erase(it) : std::next(it);
}

}  // namespace sufia
