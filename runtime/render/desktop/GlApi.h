#pragma once
// OpenGL 3.3 core on the desktop, through libepoxy's loader.
#include <epoxy/gl.h>
