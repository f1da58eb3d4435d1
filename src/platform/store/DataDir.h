#pragma once
// Where the game keeps its saves: the directory given on the command line
// (`--data-dir DIR`), else $UNDERWORLD_DATA, else $XDG_DATA_HOME/underworld,
// else ~/.local/share/underworld.

#include <optional>
#include <string>

namespace uw {

// Picks the directory, creates it (and its parents) if need be and checks
// that files can be made in it. Nothing, with `error` saying which
// directory, where it came from and what is wrong, when it cannot be used:
// the game then stops rather than play on without saving.
std::optional<std::string> resolve_data_dir(const std::optional<std::string>& cli_dir, std::string& error);

}  // namespace uw
