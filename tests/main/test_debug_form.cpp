/*
 * Drives a debug window against a real log. It expects the window's list to stay empty while
 * logging is off, to keep only the newest 34 lines once its box is clicked, to widen with the
 * window, and to empty together with the log on Clear. It also expects the window to tick its own
 * boxes when code changes the log's flags.
 */
#include "core/debugger.h"
#include "main/debugger_form.h"

#include "support/test_home.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(DebugForm, ShowsTheLogAndFollowsItsBoxes)
{
    TDebugLog log;
    log.setLogFilePath(qlt::test::homeFile("form_debug.log"));
    TDebug_Form form(log);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.height(), 518);

    log.debuggaa("hidden");
    EXPECT_EQ(form.Debug_Box->count(), 0);

    // Clicks near the check box's left edge at half its height, so the click goes through the box
    // rather than through code.
    QTest::mouseClick(form.debug_enabled, Qt::LeftButton, {}, QPoint(5, form.debug_enabled->height() / 2));
    EXPECT_TRUE(log.debug_enabled());
    for (int i = 1; i <= 40; ++i)
        log.debuggaa(QString("line %1").arg(i));
    ASSERT_EQ(form.Debug_Box->count(), 34);
    EXPECT_EQ(form.Debug_Box->item(0)->text(), "line 7");
    EXPECT_EQ(form.Debug_Box->item(33)->text(), "line 40");

    form.resize(600, form.height());
    // A window 600 wide gives a list 590 wide, which leaves 10 pixels of margin in all.
    EXPECT_EQ(form.Debug_Box->width(), 590);

    QTest::mouseClick(form.Clear_button, Qt::LeftButton);
    EXPECT_EQ(form.Debug_Box->count(), 0);
    EXPECT_TRUE(log.lines().isEmpty());

    // The form follows the log when code switches a flag.
    log.setDebug2file(true);
    EXPECT_TRUE(form.debug2file->isChecked());
}
