#include "runtime/render/Renderer.h"

#include "GlApi.h"
#include <stb_image_write.h>

#include <algorithm>

#include "runtime/config/OutputFile.h"

namespace sufia {

Renderer::Renderer(Engine& engine, ImageSource images, std::string font_file)
    : engine_(engine), ui_(engine, std::move(images), std::move(font_file)) {}

std::unique_ptr<Renderer> Renderer::create(Engine& engine, ImageSource images, std::string font_file, std::string& error) {
    std::unique_ptr<Renderer> r(new Renderer(engine, std::move(images), std::move(font_file)));
    if (!r->world_.init(error) || !r->ui_.init(error)) return nullptr;
    return r;
}

void Renderer::draw(Size drawable, const std::vector<UiEntry>& overlay) {
    const WorldDrawList list = collect_world(engine_.world());
    if (fill_tall_) {
        // A view on the canvas's upper part down to a line (the stage's field over its board)
        // takes a taller screen's extra height; anything else is centred in it.
        const Camera* cam = list.camera;
        const bool upper = cam && cam->viewport.y > 0.5f && cam->viewport.y + cam->viewport.h >= kCanvasHeight - 0.5f;
        set_tall_fit(upper ? TallFit::Bottom : TallFit::Centre);
    } else {
        set_tall_fit(TallFit::Letterbox);  // the fit is process-wide: another window may have set it
    }
    // Bars first: the whole framebuffer black, then the canvas's own ground (all of a
    // filled screen).
    const PixelRect box = letterbox(drawable);
    const bool filled = !(shown_span(drawable) == CanvasSpan{});
    const PixelRect ground = filled ? PixelRect{box.x, 0, box.w, drawable.h} : box;
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawable.w, drawable.h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(ground.x, ground.y, ground.w, ground.h);
    glClearColor(0.035f, 0.04f, 0.07f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    world_.draw(list, drawable);
    glEnable(GL_SCISSOR_TEST);
    glScissor(ground.x, ground.y, ground.w, ground.h);
    ui_.draw(drawable, overlay);
    glDisable(GL_SCISSOR_TEST);
}

FramePixels Renderer::read_back(Size drawable) const {
    FramePixels f;
    f.width = drawable.w;
    f.height = drawable.h;
    f.rgba.resize(static_cast<std::size_t>(f.width) * f.height * 4);
    std::vector<unsigned char> up(f.rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
    // OpenGL reads from the bottom row; images run from the top.
    const std::size_t row = static_cast<std::size_t>(f.width) * 4;
    for (int y = 0; y < f.height; ++y)
        std::copy_n(up.data() + static_cast<std::size_t>(f.height - 1 - y) * row, row,
                    f.rgba.data() + static_cast<std::size_t>(y) * row);
    for (std::size_t i = 3; i < f.rgba.size(); i += 4) f.rgba[i] = 255;  // the frame is opaque
    return f;
}

std::string write_png(const std::string& file, const FramePixels& frame) {
    OutputFile out;
    if (std::string why = out.open(file); !why.empty()) return why;
    return write_png(out, frame);
}

std::string write_png(OutputFile& out, const FramePixels& frame) {
    if (frame.width <= 0 || frame.height <= 0) {
        out.discard();
        return "no picture";
    }
    // stb hands the encoded picture over in pieces; each is checked.
    const int encoded = stbi_write_png_to_func(
        [](void* to, void* data, int size) { static_cast<OutputFile*>(to)->write(data, static_cast<std::size_t>(size)); },
        &out, frame.width, frame.height, 4, frame.rgba.data(), frame.width * 4);
    if (!encoded) {
        out.discard();
        return "the picture could not be encoded";
    }
    return out.finish();
}

}  // namespace sufia
