#pragma once
// Draws one frame of the engine's world into the window: bars, the 3D world from the active
// camera, then the UI canvas; and reads the frame back for screenshots.

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "runtime/render/Layout.h"
#include "runtime/render/UiPass.h"
#include "runtime/render/WorldPass.h"

namespace sufia {

class OutputFile;

// A frame read back: RGBA, rows from the top.
struct FramePixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // The pixel at x, y counted from the bottom left, as the canvas counts.
    const unsigned char* at(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
    }
};

class Renderer {
public:
    // Needs the window's OpenGL context to be current. Null (with error) when the shaders
    // cannot be built.
    static std::unique_ptr<Renderer> create(Engine& engine, ImageSource images, std::string font_file,
                                            std::string& error);
    // The frame; `overlay` is drawn over the scene's UI (see UiPass::draw).
    void draw(Size drawable, const std::vector<UiEntry>& overlay = {});
    FramePixels read_back(Size drawable) const;
    UiPass& ui() { return ui_; }
    // = false (letterboxed); true: a taller target is filled (see TallFit), as on a phone.
    void set_fill_tall(bool on) { fill_tall_ = on; }

private:
    Renderer(Engine& engine, ImageSource images, std::string font_file);
    Engine& engine_;
    WorldPass world_;
    UiPass ui_;
    bool fill_tall_ = false;
};

// Writes a PNG; false when the file cannot be written.
std::string write_png(const std::string& file, const FramePixels& frame);
// The same into a file opened before (see OutputFile.h), which it finishes.
std::string write_png(OutputFile& out, const FramePixels& frame);

}  // namespace sufia
