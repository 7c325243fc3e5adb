#pragma once
// WebGL2 in the browser: emscripten's OpenGL ES 3.0 bindings.
#include <GLES3/gl3.h>
