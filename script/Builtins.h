#pragma once
// The names and argument counts of the built-in commands and functions, as the
// interpreter's own registration tables hold them (for tools that read scripts).

#include <string>
#include <vector>

struct BuiltinArity {
    std::string Name;      // commands in lower case; functions as written (matched with case)
    int Count;             // the argument count; -1: any number
    bool Evaluates = true; // commands: whether the arguments are evaluated at all
};

// In lookup order.
std::vector<BuiltinArity> CommandArities();
std::vector<BuiltinArity> FunctionArities();
