// Speed of the script engine: the three comparison programs of bench/script/ run by the
// interpreter in-process, a 1,000-line script file run through RunPiece, and the
// rewriting of an expression with groups and calls. bench/script/compare.sh measures
// the same programs against Lua 5.4 by instruction counts.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Form1.h"
#include "platform/headless/HeadlessBackend.h"
#include "script/RunPiece.h"
#include "script/untExecute.h"

namespace fs = std::filesystem;

namespace {

// A headless world for the length of one benchmark.
struct World {
    World() : backend(Options()), form(backend) {
        backend.SetBoxOutput(nullptr);
        platform::SetCurrent(&backend);
        ResetWorld();
        Form1 = &form;
        dir = fs::temp_directory_path() / ("tolvek-bench-script-" + std::to_string(::getpid()));
        fs::create_directories(dir / "scripts");
        oldDir = fs::current_path();
        fs::current_path(dir);   // piece.txt lands here
        DataDir = dir.string() + "/";
    }
    ~World() {
        fs::current_path(oldDir);
        fs::remove_all(dir);
        Form1 = nullptr;
        platform::SetCurrent(nullptr);
    }
    static platform::Options Options() {
        platform::Options o;
        o.Headless = true;
        return o;
    }
    platform::HeadlessBackend backend;
    TForm1 form;
    fs::path dir, oldDir;
};

std::vector<std::string> Piece(const std::vector<std::string>& body) {
    std::vector<std::string> lines = {"begin_script"};
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back("end_script");
    return lines;
}

std::string Count(benchmark::State& state) { return std::to_string(state.range(0)); }

// (a) s = s + i in a counted loop.
void BM_SumLoop(benchmark::State& state) {
    World world;
    const auto piece = Piece({"s = 0", "for (i, 1, " + Count(state) + ", 1)", "  s = s + i", "next"});
    for (auto _ : state) {
        TExecute ex;
        ex.Run(piece);
        benchmark::DoNotOptimize(ex.Variables.Value("s"));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SumLoop)->Arg(10000)->Arg(100000);

// (a) with 1,000 other variables defined: lookups must not depend on their number.
void BM_SumLoopManyVariables(benchmark::State& state) {
    World world;
    std::vector<std::string> body;
    for (int k = 0; k < 1000; ++k) body.push_back("v" + std::to_string(k) + " = " + std::to_string(k));
    for (const char* line : {"s = 0", "for (i, 1, 100000, 1)", "  s = s + i", "next"}) body.push_back(line);
    const auto piece = Piece(body);
    for (auto _ : state) {
        TExecute ex;
        ex.Run(piece);
        benchmark::DoNotOptimize(ex.Variables.Value("s"));
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_SumLoopManyVariables);

// (b) appending one character at a time, then the length.
void BM_Append(benchmark::State& state) {
    World world;
    const auto piece =
        Piece({"s = \"\"", "for (i, 1, " + Count(state) + ", 1)", "  s = s & \"x\"", "next", "n = StrLen(s)"});
    for (auto _ : state) {
        TExecute ex;
        ex.Run(piece);
        benchmark::DoNotOptimize(ex.Variables.Value("n"));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Append)->Arg(10000)->Arg(20000);

// (c) two levels of if/elseif/else chains with == and <>.
void BM_Branches(benchmark::State& state) {
    World world;
    const auto piece = Piece({
        "n = 0", "for (i, 1, " + Count(state) + ", 1)", "  a = i % 3", "  b = i % 5", "  if (a == 0)",
        "    if (b == 0)", "      n = n + 15", "    elseif (b == 1)", "      n = n + 1", "    else",
        "      n = n + 2", "    endif", "  elseif (a == 1)", "    if (b <> 0)", "      n = n + 3", "    else",
        "      n = n + 4", "    endif", "  else", "    n = n + 5", "  endif", "next",
    });
    for (auto _ : state) {
        TExecute ex;
        ex.Run(piece);
        benchmark::DoNotOptimize(ex.Variables.Value("n"));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Branches)->Arg(10000)->Arg(100000);

// RunPiece on a script file of 1,000 lines: reading, the piece search, piece.txt and the
// run of a piece of about 300 lines among other pieces.
void BM_RunPieceThousandLines(benchmark::State& state) {
    World world;
    std::string text;
    int lines = 0;
    auto add = [&](const std::string& line) {
        text += line + "\r\n";
        ++lines;
    };
    for (const char* name : {"onExit", "onLoop"}) {
        add(std::string(name) + "()");
        add("begin_script");
        for (int k = 0; k < 300; ++k) add("x" + std::to_string(k) + " = " + std::to_string(k) + " * 2");
        add("end_script");
    }
    add("onEnter()");
    add("begin_script");
    for (int k = 0; lines < 997; ++k) {
        add("# step " + std::to_string(k));
        add("v = v + " + std::to_string(k));
        add("if (v == 100000)");
        add("  v = 0");
        add("endif");
    }
    add("end_script");
    std::ofstream(world.dir / "scripts" / "big.txt", std::ios::binary) << text;
    for (auto _ : state) world.form.RunEvent("big.txt", "onEnter");
    state.counters["lines"] = lines;
}
BENCHMARK(BM_RunPieceThousandLines);

// The rewriting of a text with groups and calls, evaluated afresh every time.
void BM_RewriteExpression(benchmark::State& state) {
    World world;
    TExecute ex;
    ex.Variables.Store("s", "hello world");
    ex.Variables.Store("a", "7");
    ex.Variables.Store("b", "3");
    ScriptValue v;
    for (auto _ : state) {
        ex.EvaluateExpression("StrLen(Mid(s, 1, 5)) + (a * (b + 1)) & UCase(\"x\")", v);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_RewriteExpression);

} // namespace

BENCHMARK_MAIN();
