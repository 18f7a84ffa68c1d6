// The scripted seam that every test answers boxes through: an answer that no
// box or window took fails the test that queued it.
#include "support/scripted_interaction.h"

#include <QDialog>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using qlt::test::scripted;

TEST(ScriptedInteraction, AnswersThatNoBoxTookFailTheTestNamingTheirKind)
{
    const struct {
        const char *kind;
        std::function<void()> queue;
    } cases[] = {
        {"message box: answer 6", [] { scripted().answer(qlt::mrYes); }},
        {"message box: Esc", [] { scripted().answerEscape(); }},
        {"file dialog: \"beta.qlt\"", [] { scripted().answerFile(QStringLiteral("beta.qlt")); }},
        {"file dialog: cancel", [] { scripted().answerFile(std::nullopt); }},
        {"input box: \"Alien\"", [] { scripted().answerInput(QStringLiteral("Alien")); }},
        {"modal window: a handler", [] { scripted().answerModal([](QDialog &) { return 1; }); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_NONFATAL_FAILURE(
            {
                c.queue();
                scripted().reset();
            },
            c.kind);
        EXPECT_TRUE(scripted().unusedAnswers().isEmpty()) << "the failure is reported once";
    }
}

// A handler for every window checks only what it is given: a test in which no
// window came to it fails, whatever commands it ran and resets it made.
TEST(ScriptedInteraction, AHandlerForEveryWindowThatTookNoneFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            scripted().answerEveryModal([](QDialog &) {
                ADD_FAILURE() << "never runs";
                return 1;
            });
            scripted().reset();
            scripted().answerEveryModal([](QDialog &) { return 1; });
            scripted().endTest();
        },
        "a handler for every window was set and no window opened");

    for (const bool resetBetween : {false, true}) {
        SCOPED_TRACE(resetBetween ? "reset between" : "one go");
        scripted().answerEveryModal([](QDialog &) { return 1; });
        QDialog first;
        EXPECT_EQ(scripted().execModal(first), 1);
        if (resetBetween) {
            scripted().reset();
            scripted().answerEveryModal([](QDialog &) { return 1; });
        }
        scripted().endTest();
    }
}
