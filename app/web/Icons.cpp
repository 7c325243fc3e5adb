// Draws the page's icons into a folder at build time (run under node):
//   node sufia_icons.js OUT_DIR
// icon-192.png, icon-512.png and icon-maskable-512.png, from the game's own art.

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdio>
#include <string>

#include "scenes/art/Icon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sufia_icons OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Icon {
        const char* file;
        int size;
        bool maskable;
    };
    for (const Icon& i : {Icon{"icon-192.png", 192, false}, Icon{"icon-512.png", 512, false},
                          Icon{"icon-maskable-512.png", 512, true}}) {
        const sufia::PixelImage img = sufia::art::app_icon(i.size, i.maskable);
        const std::string path = dir + "/" + i.file;
        if (!stbi_write_png(path.c_str(), img.width, img.height, 4, img.rgba.data(), img.width * 4)) {
            std::fprintf(stderr, "sufia_icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
