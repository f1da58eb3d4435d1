# Outside libraries the engine (underworld::platform) links. Loaded by the
# project's CMakeLists.txt and by the installed package config alike, so a
# consumer of find_package(underworld) finds them the same way the build did.
# Each one found here is a target in UW_PLATFORM_DEPENDENCIES (what the
# engine's headers need too) or UW_PLATFORM_PRIVATE_DEPENDENCIES (only its
# .cpp files).

# The settings store syncs its save on a thread of its own.
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
set(UW_PLATFORM_DEPENDENCIES Threads::Threads)

# Navigation meshes: Recast bakes them, Detour finds paths on them and its
# crowd steers the walkers round each other (Debian's librecast-dev, installed by tools/deps.sh). It ships no CMake package, so
# the engine links it through a target of our own; only the engine's .cpp
# files see its headers.
if(NOT TARGET underworld::recast)
  find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
  find_library(RECAST_LIBRARY Recast REQUIRED)
  find_library(DETOUR_LIBRARY Detour REQUIRED)
  find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)
  add_library(underworld::recast INTERFACE IMPORTED)
  set_target_properties(underworld::recast PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}"
                                                      INTERFACE_LINK_LIBRARIES "${RECAST_LIBRARY};${DETOUR_CROWD_LIBRARY};${DETOUR_LIBRARY}")
endif()
set(UW_PLATFORM_PRIVATE_DEPENDENCIES underworld::recast)

# The renderer (underworld::render, when built: UW_RENDER) draws with
# OpenGL ES 3 through EGL, headless on Mesa, and writes pictures with
# libpng (Debian's libegl-dev, libgles-dev, libgl1-mesa-dri and
# libpng-dev, installed by tools/deps.sh). Only its .cpp files see them.
if(UW_RENDER)
  if(NOT TARGET underworld::gles)
    find_path(UW_EGL_INCLUDE_DIR EGL/egl.h REQUIRED)
    find_path(UW_GLES3_INCLUDE_DIR GLES3/gl3.h REQUIRED)
    find_library(UW_EGL_LIBRARY EGL REQUIRED)
    find_library(UW_GLESV2_LIBRARY GLESv2 REQUIRED)
    add_library(underworld::gles INTERFACE IMPORTED)
    set_target_properties(underworld::gles PROPERTIES
                          INTERFACE_INCLUDE_DIRECTORIES "${UW_EGL_INCLUDE_DIR};${UW_GLES3_INCLUDE_DIR}"
                          INTERFACE_LINK_LIBRARIES "${UW_EGL_LIBRARY};${UW_GLESV2_LIBRARY}")
  endif()
  find_package(PNG REQUIRED)
  set(UW_RENDER_PRIVATE_DEPENDENCIES underworld::gles PNG::PNG)
endif()
