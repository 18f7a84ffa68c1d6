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
