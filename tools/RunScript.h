#pragma once
// tolvek-tool run-script [--quiet] [--seed N] [--date YYYY-MM-DD] [--map MAP] FILE [PIECE]
//
// Runs a piece of a script file (default "onEnter", with the integer 0 as its argument)
// against a fresh world without a window and prints, one JSON line each and in the
// order they happen, what the piece did:
//   every message box:   {"box": KIND, "title": TITLE, "text": TEXT}  (the headless lines)
//   an error that ends the run: {"box": "error", "title": "Tolvek", "text": MESSAGE}
//   and, unless --quiet: {"event": "showmsg" | "debugmsg" | "talk" | "create_new_sprite" |
//   "sprite" | "open_media" | "play_media" | "stop_media" | "load_map", ...}.
// The clock is the headless one: fixed (midnight plus --seed ms, the date 2000-01-01 or
// --date) and moved on only by sleep; the random generator starts from --seed (0).
// --map loads a map of the script's game folder (silently, its "onEnter" included)
// before the piece runs. argv[0] is "run-script".
//
// Exit codes: 0 the piece ran to its end_script; 1 a raised error ended it, or it ran
// out of lines; 2 bad arguments, a file that cannot be read, or a piece the file lacks
// (the message on standard error lists the pieces it has).
int RunScriptCommand(int argc, char** argv);
