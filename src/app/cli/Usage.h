#pragma once
// What each command answers to --help: its usage line and its options, and
// the check every command makes for that question before anything else.

namespace cli {

struct Usage {
    const char* line;   // "underworld run [--junit FILE] ..."
    const char* about;  // what it does and what each option means, a line each
};

inline constexpr Usage kPlay = {
    "underworld play [--window | --terminal] [--data-dir DIR] [--seed N] [--verbose] [--replay-out FILE]",
    "Plays the game from the loading scene: in a window when a display is there, else full screen on a\n"
    "terminal; line by line from a pipe.\n"
    "  --window        in a window (an error when there is no display to open it on)\n"
    "  --terminal      in the terminal, display or not\n"
    "  --data-dir DIR  play on the saves in DIR (the player's own data folder when not given)\n"
    "  --seed N        the seed of the game's random numbers, 0 to 9223372036854775807 (1)\n"
    "  --verbose       show the game's diagnostic lines as they are written\n"
    "  --replay-out FILE  keep the session's replay in FILE (a new one, or a replay), not in the\n"
    "                  replays folder beside the saves\n"};

inline constexpr Usage kReplay = {
    "underworld replay FILE [--until SECONDS] [--scenario SCRIPT] [--record DIR|FILE.mp4 [--every K] "
    "[--size WxH]]",
    "Plays a session's replay back, headless and on a copy of its settings: the log the game wrote,\n"
    "then how the session ended and whether it went the same way.\n"
    "  --until SECONDS    stop that far into the session (at most 172800, two days)\n"
    "  --scenario SCRIPT  also write the replay out as a scenario script for `underworld run`\n"
    "  --record DIR|FILE.mp4  its frames as pictures (the 3D view's): numbered PNG files in DIR (made\n"
    "                     when it is not there), or a video (with ffmpeg)\n"
    "  --every K          a picture of every K-th frame, 1 to 100000 (1)\n"
    "  --size WxH         the pictures' pixels, each side 16 to 4096 (1280x720)\n"
    "It exits 0 when it went as the session did (or the session did not close), 1 when it did not,\n"
    "2 when FILE is no replay this program plays.\n"};

inline constexpr Usage kRun = {
    "underworld run [--junit FILE] [--data-dir DIR] SCRIPT...",
    "Runs scenario scripts, each in a process of its own, and checks what they expect.\n"
    "  --junit FILE    also write a JUnit report to FILE (a regular file, or a new one)\n"
    "  --data-dir DIR  run on the saves in DIR (a new temporary folder, removed afterwards, when not given)\n"
    "It exits 0 when everything passed, 1 when anything failed, 2 when a script is malformed.\n"};

inline constexpr Usage kAutoplay = {
    "underworld autoplay [--mission N | --all] [--seed S] [--vehicle V] [--data-dir DIR] [--verbose] "
    "[--replay-out FILE] [--record DIR|FILE.mp4 [--every K] [--size WxH]]",
    "Lets the bot play the missions through the player's inputs, from the loading scene.\n"
    "  --mission N     play mission N, 1 to 10\n"
    "  --all           play the ten missions in order on one profile (when no --mission is given)\n"
    "  --seed S        the seed of the game's random numbers, 0 to 9223372036854775807 (1)\n"
    "  --vehicle V     the vehicle chosen, 1 to 3 (1; bought when the coins cover it)\n"
    "  --data-dir DIR  play on the saves in DIR (a new temporary folder, removed afterwards, when not "
    "given)\n"
    "  --verbose       the game's diagnostic lines on standard error\n"
    "  --replay-out FILE  keep the bot's session as a replay in FILE\n"
    "  --record DIR|FILE.mp4  the missions' frames as pictures (the 3D view's): numbered PNG files in DIR\n"
    "                  (made when it is not there), or a video (with ffmpeg)\n"
    "  --every K       a picture of every K-th frame, 1 to 100000 (1: every frame, 30 a second)\n"
    "  --size WxH      the pictures' pixels, each side 16 to 4096 (1280x720)\n"};

// Whether the words after the command (from argv[2]) ask for its usage:
// --help or -h anywhere among them.
bool asks_for_help(int argc, char** argv);

// The usage and what it explains, on standard output; returns 0, the exit
// status of a question answered.
int print_help(const Usage& usage);

}  // namespace cli
