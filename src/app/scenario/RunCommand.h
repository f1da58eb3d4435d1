#pragma once
// `underworld run [--junit FILE] [--data-dir DIR] FILE...`

int run_command(int argc, char** argv);
