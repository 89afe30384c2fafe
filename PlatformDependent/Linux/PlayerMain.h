#pragma once

// The whole life of the player process: the command line, the runtime, the
// log options, the native tests when asked, the graphics options, then the
// set-up and the frames of batch mode or of the windowed application.
// Returns the exit status when the frames end without ending the process.
int PlayerMain(int argc, const char** argv);
