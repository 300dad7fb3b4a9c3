// Speed of the script engine: the three comparison programs of bench/script/ run by the
// interpreter in-process, a 1,000-line script file run through RunPiece, and the
// rewriting of an expression with groups and calls. bench/script/compare.sh measures
// the same programs against Lua 5.4 by instruction counts.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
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
        fs::current_path(dir); // piece.txt lands here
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
        "n = 0",
        "for (i, 1, " + Count(state) + ", 1)",
        "  a = i % 3",
        "  b = i % 5",
        "  if (a == 0)",
        "    if (b == 0)",
        "      n = n + 15",
        "    elseif (b == 1)",
        "      n = n + 1",
        "    else",
        "      n = n + 2",
        "    endif",
        "  elseif (a == 1)",
        "    if (b <> 0)",
        "      n = n + 3",
        "    else",
        "      n = n + 4",
        "    endif",
        "  else",
        "    n = n + 5",
        "  endif",
        "next",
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

// ---- Instruction counts ------------------------------------------------------------------
// `bench_script --count SCRIPT PIECE` runs the piece as the engine's event does (the file
// read afresh, piece.txt written, the piece run) and the same piece compiled once and run
// again and again, each inside a function of its own for callgrind to count: bench/run
// reads the inclusive counts of BenchCountEvents and BenchCountCompiled from one run.

constexpr int kCountedRuns = 200;

__attribute__((noinline)) void BenchCountEvents(TForm1& form, const std::string& file, const std::string& piece) {
    for (int i = 0; i < kCountedRuns; ++i) form.RunEvent(file, piece);
}

__attribute__((noinline)) void BenchCountCompiled(const std::shared_ptr<CompiledPiece>& piece) {
    for (int i = 0; i < kCountedRuns; ++i) {
        TExecute ex;
        ex.Run(piece);
    }
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--count") {
        World world;
        std::ifstream in(argv[2], std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(world.dir / "scripts" / "events.txt", std::ios::binary) << content;
        // The piece's lines, found as RunPiece finds them.
        const std::vector<std::string> lines = SplitScriptLines(content);
        std::vector<std::string> piece;
        for (size_t h = 0; h < lines.size() && piece.empty(); ++h) {
            if (lines[h].find(std::string(argv[3]) + "()") == std::string::npos) continue;
            size_t begin = h;
            while (begin < lines.size() && lines[begin].find("begin_script") == std::string::npos) ++begin;
            size_t end = begin;
            while (end < lines.size() && lines[end].find("end_script") == std::string::npos) ++end;
            if (end < lines.size()) piece.assign(lines.begin() + long(begin), lines.begin() + long(end) + 1);
        }
        if (piece.empty()) return 1;
        const auto compiled = std::make_shared<CompiledPiece>(piece);
        // Both sides start from the same world, once run before.
        Sprites[1].Y = 38;
        Sprites[64].SP = 0;
        world.form.RunEvent("events.txt", argv[3]);
        TExecute().Run(compiled);
        Sprites[64].SP = 0;
        BenchCountEvents(world.form, "events.txt", argv[3]);
        Sprites[64].SP = 0;
        BenchCountCompiled(compiled);
        std::printf("runs %d\n", kCountedRuns);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
