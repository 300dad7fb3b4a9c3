#pragma once
// A fresh world for script tests: a headless back end (boxes recorded, not printed), a
// main window without start-up, an empty game-data folder and one interpreter.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "script/untExecute.h"
#include "support/HeadlessWorld.h"

class ScriptFixture : public testsupport::HeadlessWorld {
protected:
    void SetUp() override {
        // Time and date texts follow LC_TIME; the tests read them in the C locale.
        setenv("LC_ALL", "C", 1);
        HeadlessWorld::SetUp();
        UseFreshDataDir("script-");
        ex = std::make_unique<TExecute>();
        ex->ProcArg = ScriptValue::FromInt(0);
    }

    void TearDown() override {
        ex.reset();
        HeadlessWorld::TearDown();
    }

    struct Result {
        bool ok;
        std::string text;
        ScriptValue::Kind kind;
    };
    // EvaluateExpression, with the text of the value it left.
    Result Eval(const std::string& expression) {
        ScriptValue v;
        const bool ok = ex->EvaluateExpression(expression, v);
        return {ok, ToText(v), v.kind()};
    }

    // Runs a piece given as its statement lines (begin_script and end_script added).
    bool RunLines(const std::vector<std::string>& statements) {
        std::vector<std::string> piece = {"begin_script"};
        piece.insert(piece.end(), statements.begin(), statements.end());
        piece.push_back("end_script");
        return ex->Run(piece);
    }

    std::string Var(const std::string& name) { return ex->Variables.Value(name); }

    std::unique_ptr<TExecute> ex;
};
