#pragma once
// tolvek-tool run-script FILE [PIECE]: runs a piece of a script file (default "onEnter",
// with the integer 0 as its argument) against a fresh world without a window, and prints
// every message box as a JSON line; an error that ends the run is printed as the line
// {"box": "error", "title": "Tolvek", "text": MESSAGE}. argv[0] is "run-script".
// Returns 0, or 2 (with a message on standard error) for bad arguments or a file that
// cannot be read.
int RunScriptCommand(int argc, char** argv);
