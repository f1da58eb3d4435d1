// The scenario parser on its own: what a well-formed script reads as, step
// by step (the runner acts on exactly this), without running the program.

#include "app/scenario/Script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using scenario::CondKind;
using scenario::Literal;
using scenario::Script;
using scenario::StepKind;

Script parsed(const std::string& text) {
    Script s;
    std::string error;
    EXPECT_TRUE(scenario::parse_script("t.scn", text, s, error)) << error;
    return s;
}

TEST(Script, EachStepReadsAsItsKindNamesAndValues) {
    const Script s = parsed(
        "# set-up\n"
        "seed 7\n"
        "store set text Name \"Big \\\"Al\\\" \\\\ Co\"   # a comment after a step\n"
        "\n"
        "start 90\n"
        "call FixturePanel Add 3\n"
        "set FixturePanel.Speed (1.5, -2)\n"
        "until not log \"fixture: ready\" within 2.5\n"
        "frames 4\n");
    ASSERT_EQ(s.steps.size(), 7u);
    EXPECT_EQ(s.steps[0].kind, StepKind::Seed);
    EXPECT_EQ(s.steps[0].value.integer, 7);

    const auto& store = s.steps[1];
    EXPECT_EQ(store.kind, StepKind::StoreSet);
    EXPECT_EQ(store.line, 3);
    EXPECT_EQ(store.store_kind, scenario::StoreKind::Text);
    EXPECT_EQ(store.name, "Name");
    EXPECT_EQ(store.value.text, "Big \"Al\" \\ Co");
    EXPECT_EQ(store.source.find('#'), std::string::npos) << "the comment is not part of the step";

    EXPECT_EQ(s.steps[2].kind, StepKind::Start);
    EXPECT_EQ(s.steps[2].number, 90);
    EXPECT_EQ(s.steps[2].line, 5);

    const auto& call = s.steps[3];
    EXPECT_EQ(call.kind, StepKind::Call);
    ASSERT_EQ(call.words.size(), 3u) << "which word is what is read as the call runs";
    EXPECT_EQ(call.words[0].text, "FixturePanel");
    EXPECT_EQ(call.words[1].text, "Add");
    EXPECT_EQ(call.words[2].text, "3");

    const auto& set = s.steps[4];
    EXPECT_EQ(set.kind, StepKind::Set);
    EXPECT_EQ(set.name, "FixturePanel.Speed");
    EXPECT_EQ(set.value.kind, Literal::Kind::Vector);
    EXPECT_EQ(set.value.dims, 2);
    EXPECT_EQ(set.value.vec[0], 1.5f);
    EXPECT_EQ(set.value.vec[1], -2.0f);

    const auto& until = s.steps[5];
    EXPECT_EQ(until.kind, StepKind::Until);
    EXPECT_EQ(until.within, 2.5);
    EXPECT_EQ(until.cond.kind, CondKind::Log);
    EXPECT_EQ(until.cond.negations, 1);
    EXPECT_EQ(until.cond.subject, "fixture: ready");

    EXPECT_EQ(s.steps[6].kind, StepKind::Frames);
    EXPECT_EQ(s.steps[6].number, 4);
}

TEST(Script, WordsReadAsTheValuesTheyWrite) {
    const struct {
        const char* word;
        bool quoted;
        Literal::Kind kind;
        const char* text;
    } cases[] = {
        {"true", false, Literal::Kind::Bool, ""},         {"-12", false, Literal::Kind::Int, ""},
        {"0.25", false, Literal::Kind::Float, ""},        {"(0, 1, 2)", false, Literal::Kind::Vector, ""},
        {"Level3", false, Literal::Kind::Word, "Level3"}, {"true", true, Literal::Kind::Text, "true"},
        {"12", true, Literal::Kind::Text, "12"},
    };
    for (const auto& c : cases) {
        const Literal l = scenario::parse_literal({c.word, c.quoted});
        EXPECT_EQ(l.kind, c.kind) << c.word << (c.quoted ? " quoted" : "");
        if (*c.text) {
            EXPECT_EQ(l.text, c.text) << c.word;
        }
    }
}

}  // namespace
