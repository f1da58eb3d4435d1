#pragma once
// Whether what a command wrote to standard output got there. Standard
// tools check before they exit: output sent to a full disk, or to a file
// that cannot take it, is an error, never a silent success.

// Flushes and closes standard output. Returns `status`, the command's own
// exit status, when everything was written; otherwise says so on standard
// error (`underworld COMMAND: cannot write the output: REASON`) and
// returns a failing status (`status` itself when it already fails).
int output_checked(const char* command, int status);
