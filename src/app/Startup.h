#pragma once

// The whole run of the program: answers the command line's questions (--help,
// --version) without a display, ends in one line when the window cannot open, and
// otherwise shows the window, opening the card file the command line names.
int RunCardcal(int argc, char** argv);
