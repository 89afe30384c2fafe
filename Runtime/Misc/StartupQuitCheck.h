#pragma once

// A look for a quit request between the files that start-up loads one at a
// time (each script assembly), so that a quit asked for during a long stage
// is answered at its next file instead of at the next stage.
//
// The platform's start-up installs the look for as long as it runs and
// removes it before the player loop; with none installed (tests, tools, a
// reload after start-up) CheckStartupQuitBeforeFile reads one pointer. The
// installed look runs once a file, so it must be as cheap: a read of what
// is pending, no allocation, no logging unless it stops. When it finds a request it does
// not return: it names the file it stopped before and ends the process.
// Main thread only.
typedef void (*StartupQuitCheck)(const char* nextFile);

// Installs `check` (nullptr removes it).
void SetStartupQuitCheck(StartupQuitCheck check);

// Calls the installed look with the path of the file about to be loaded.
void CheckStartupQuitBeforeFile(const char* nextFile);
