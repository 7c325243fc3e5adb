// The PNG writer's code: the desktop links Debian's compiled stb, the browser compiles it here.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
