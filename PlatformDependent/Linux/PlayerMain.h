#pragma once

// The player's start-up: stores the command line, applies the log options,
// runs the native tests when asked, then starts the game. Returns the exit
// status.
int PlayerMain(int argc, const char** argv);
