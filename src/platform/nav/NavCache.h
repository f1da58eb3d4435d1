#pragma once
// Baked navigation meshes kept on disk, so that a scene's bake is paid once
// on a machine rather than at every start of the program: one file per
// bake, named by the fingerprint of everything the bake was made from (the
// colliders' geometry and the settings, and the baker's own revision).
//
// Where: the first of $UNDERWORLD_CACHE, $XDG_CACHE_HOME/underworld (an
// unset, empty or relative XDG_CACHE_HOME is skipped) and
// ~/.cache/underworld, found the way the saves' directory is, but apart
// from it: a cache may be thrown away at any time, and the runs that play
// on a directory of saves of their own (scripts, the bot) still share it.
//
// A file is the bake's tile as Detour reads it, after a header with a
// magic number, a version, the fingerprint, the layout of Detour's
// structures, the size and a checksum of everything else. A file that is
// cut short, damaged, of another version or layout, or of another
// fingerprint is not used (the scene is baked again and the file written
// anew), and neither is a tile whose counts or indices point outside it:
// nothing in a file is trusted until it has been checked. A file is
// written whole or not at all: into a temporary file beside it, then
// renamed over it, so a reader (another program starting at the same
// moment) sees the old file or the new one. A folder that cannot be made
// or written just means baking. At most kKeep files are kept: writing
// another removes the oldest.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace uw::navcache {

constexpr uint32_t kVersion = 1;
constexpr size_t kKeep = 16;
// No tile we bake is near this; a file claiming more is not read.
constexpr uint64_t kMaxTile = uint64_t{256} << 20;

// The folder, or none when there is no home to put it in.
std::optional<std::string> default_dir();
// The file of a bake in `dir`.
std::string file_for(const std::string& dir, uint64_t fingerprint);

// The whole file for a tile of `fingerprint`.
std::vector<unsigned char> encode(uint64_t fingerprint, const unsigned char* tile, size_t size);
// The tile a file holds, when it is a sound bake of `fingerprint`; else
// none, with `why` saying what is wrong with it.
std::optional<std::vector<unsigned char>> decode(std::string_view file, uint64_t fingerprint,
                                                 std::string& why);
// Whether the tile's counts and indices all lie within it, as Detour will
// follow them.
bool tile_is_sound(const unsigned char* tile, size_t size, std::string& why);

// Reads the bake of `fingerprint` from `dir`: none when there is no such
// file (`why` empty) or it cannot be used (`why` says why).
std::optional<std::vector<unsigned char>> load(const std::string& dir, uint64_t fingerprint,
                                               std::string& why);
// Writes it; false (and nothing changed but maybe the oldest file gone)
// when the folder cannot take it.
bool store(const std::string& dir, uint64_t fingerprint, const unsigned char* tile, size_t size);

}  // namespace uw::navcache
