#pragma once

namespace replay {

// `underworld replay FILE [--until SECONDS] [--scenario SCRIPT] [--record DIR|FILE.mp4]`:
// plays a session's replay back headless, as fast as it runs, on a copy of
// the settings it started with; prints the log the game wrote, how the
// session ended, and whether it went as the session did.
int replay_command(int argc, char** argv);

}  // namespace replay
