#pragma once
// OpenGL ES 3.0, the common subset of phones' GPUs and of the desktop's
// Mesa: what the window draws with.

#include <GLES3/gl3.h>
