#pragma once

// True when a token of the command line, split by the shell's rules, is "-silent" in
// any letter case (the program path in position 0 included). A command line that cannot
// be split selects nothing.
bool HasSilentSwitch(const wchar_t* commandLine);
