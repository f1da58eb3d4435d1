#!/usr/bin/env bash
# Installs what the build needs that this machine lacks (Debian packages).
set -euo pipefail
missing=()
need_cmd() { command -v "$1" >/dev/null 2>&1 || missing+=("$2"); }
need_file() { [ -e "$1" ] || missing+=("$2"); }
need_cmd cmake cmake
need_cmd ninja ninja-build
need_cmd g++ g++
need_cmd clang++ clang
need_cmd clang-format clang-format
need_cmd clang-tidy clang-tidy
need_cmd python3 python3
need_file /usr/include/gtest/gtest.h libgtest-dev
need_file /usr/include/gmock/gmock.h libgmock-dev
need_file /usr/include/benchmark/benchmark.h libbenchmark-dev
need_file /usr/include/recastnavigation/Recast.h librecast-dev
need_file /usr/include/ncursesw/curses.h libncurses-dev
# The renderer: OpenGL ES 3 through EGL, drawn by Mesa's software
# rasterizer when there is no GPU, and its pictures written with libpng.
need_file /usr/include/EGL/egl.h libegl-dev
need_file /usr/include/GLES3/gl3.h libgles-dev
need_glob() { compgen -G "$1" >/dev/null || missing+=("$2"); }
need_glob "/usr/lib/*/dri/swrast_dri.so" libgl1-mesa-dri
need_file /usr/include/png.h libpng-dev
# Window play: SDL2 and its TrueType fonts, and the font; its test runs an
# X server of its own, presses keys there and takes pictures of it.
need_file /usr/include/SDL2/SDL.h libsdl2-dev
need_file /usr/include/SDL2/SDL_ttf.h libsdl2-ttf-dev
need_file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf fonts-dejavu-core
need_cmd Xvfb xvfb
need_cmd xdotool xdotool
need_cmd import imagemagick
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
