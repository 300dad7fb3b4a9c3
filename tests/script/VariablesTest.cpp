// The variable store: a list of "name=value" texts looked up without regard to case.

#include <gtest/gtest.h>

#include <string>

#include "script/Variables.h"

namespace {

std::string All(const TVariables& v) {
    std::string out;
    for (int i = 0; i < v.Count(); ++i) out += v.Text(i) + ";";
    return out;
}

TEST(ScriptVariables, StoreReplacesDeletesAndAppends) {
    TVariables v;
    v.Store("x", "5");
    v.Store("y", "a b");
    v.Store("X", "7"); // the same variable, now spelled X
    EXPECT_EQ(All(v), "X=7;y=a b;");
    EXPECT_EQ(v.Value("x"), "7");
    EXPECT_EQ(v.IndexOf("Y"), 1);
    v.Store("x", ""); // the empty text deletes
    EXPECT_EQ(All(v), "y=a b;");
    EXPECT_EQ(v.IndexOf("x"), -1);
    EXPECT_EQ(v.Value("x"), "");
    v.Store("x", "1"); // and a later store appends again
    EXPECT_EQ(All(v), "y=a b;x=1;");
    v.Store("nothing", "");
    EXPECT_EQ(All(v), "y=a b;x=1;");
}

TEST(ScriptVariables, CaseFollowsTheCodePageLetters) {
    TVariables v;
    v.Store("\xC7"
            "ok",
            "1"); // Çok in code page 1254
    EXPECT_EQ(v.Value("\xE7"
                      "OK"),
              "1"); // çOK
    EXPECT_EQ(v.Value("cok"), "");
    v.Store("Score", "3");
    EXPECT_EQ(v.Value("SCORE"), "3");
    EXPECT_EQ(v.Value("Scor"), "");
}

TEST(ScriptVariables, NamesHoldingAnEqualsSignKeepTheListMeaning) {
    TVariables v;
    v.Store("a=b", "1"); // the entry "a=b=1": found by the name a, with the value b=1
    EXPECT_EQ(All(v), "a=b=1;");
    EXPECT_EQ(v.Value("a"), "b=1");
    EXPECT_EQ(v.Value("a=b"), "");
    v.Store("a=b", "2"); // a=b never finds its entry: every store appends
    EXPECT_EQ(All(v), "a=b=1;a=b=2;");
    v.Store("a", "3"); // a finds the first
    EXPECT_EQ(All(v), "a=3;a=b=2;");
    v.Store("A", "");
    EXPECT_EQ(All(v), "a=b=2;");
    EXPECT_EQ(v.Value("a"), "b=2");
}

TEST(ScriptVariables, IntegersStoredAsTextsOnDemand) {
    TVariables v;
    TVariables::Entry* e = v.StoreInt(nullptr, "n", -42);
    EXPECT_EQ(v.Value("N"), "-42");
    int32_t i = 0;
    EXPECT_TRUE(e->ReadInt(i));
    EXPECT_EQ(i, -42);
    e->SetValue(std::string(" 05"));
    EXPECT_TRUE(e->ReadInt(i));
    EXPECT_EQ(i, 5);
    EXPECT_FALSE(e->HoldsInt(5)); // " 05" is not the text of 5
    e->SetValue(std::string("5 "));
    EXPECT_FALSE(e->ReadInt(i));
    EXPECT_EQ(All(v), "n=5 ;");
}

TEST(ScriptVariables, ManyVariablesAndTheirOrder) {
    TVariables v;
    for (int i = 0; i < 2000; ++i) v.Store("v" + std::to_string(i), std::to_string(i));
    for (int i = 0; i < 2000; i += 2) v.Store("V" + std::to_string(i), "");
    EXPECT_EQ(v.Count(), 1000);
    EXPECT_EQ(v.Text(0), "v1=1");
    EXPECT_EQ(v.IndexOf("v1999"), 999);
    EXPECT_EQ(v.Value("v1001"), "1001");
    EXPECT_EQ(v.Value("v1000"), "");
    const uint64_t before = v.Version();
    v.Store("v1", "changed"); // a replacement moves nothing
    EXPECT_EQ(v.Version(), before);
    v.Clear();
    EXPECT_EQ(v.Count(), 0);
    EXPECT_NE(v.Version(), before);
}

} // namespace
