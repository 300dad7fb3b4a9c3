#pragma once
// A fresh world for script tests: a headless back end (boxes recorded, not printed), a
// main window without start-up, an empty game-data folder and one interpreter.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Form1.h"
#include "platform/Random.h"
#include "platform/headless/HeadlessBackend.h"
#include "script/untExecute.h"
#include "support/TestSupport.h"

class ScriptFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Time and date texts follow LC_TIME; the tests read them in the C locale.
        setenv("LC_ALL", "C", 1);
        options.Headless = true;
        backend = std::make_unique<platform::HeadlessBackend>(options);
        backend->SetBoxOutput(nullptr);
        platform::SetCurrent(backend.get());
        ResetWorld();
        platform::SeedRandom(1);
        form = std::make_unique<TForm1>(*backend);
        Form1 = form.get();
        DataDir = testsupport::FreshDir(std::string("script-") +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/";
        ex = std::make_unique<TExecute>();
        ex->ProcArg = ScriptValue::FromInt(0);
    }

    void TearDown() override {
        ex.reset();
        Form1 = nullptr;
        form.reset();
        platform::SetCurrent(nullptr);
        ResetWorld();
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

    // The texts of the boxes shown so far (from the `from`-th on), "kind:title:text".
    std::vector<std::string> Boxes(size_t from = 0) const {
        std::vector<std::string> out;
        const auto& boxes = backend->Boxes();
        for (size_t i = from; i < boxes.size(); ++i)
            out.push_back(std::string(platform::BoxKindName(boxes[i].Kind)) + ":" + boxes[i].Title + ":" + boxes[i].Text);
        return out;
    }

    platform::Options options;
    std::unique_ptr<platform::HeadlessBackend> backend;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TExecute> ex;
};
