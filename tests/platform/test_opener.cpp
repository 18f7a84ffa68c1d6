// The desktop opener runs xdg-open without waiting for the program that shows
// the address, and reports a hand-over that fails.
#include "platform/opener.h"
#include "support/fake_xdg_open.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using qlt::test::FakeXdgOpen;

namespace {

bool handlers_running()
{
    return !QCoreApplication::instance()->findChildren<QProcess *>().isEmpty();
}

} // namespace

TEST(DesktopOpener, ReportsAFailedHandOverWithoutWaitingForIt)
{
    struct Case {
        const char *script; // null: no xdg-open on PATH
        bool started;
        int failures;
    } const cases[] = {
        {"exit 0", true, 0},
        {"exit 4", true, 1},               // no program for the address
        {"/bin/sleep 1; exit 3", true, 1}, // slow to fail: reported when it ends
        {"kill -9 $$", true, 1},
        {nullptr, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script ? c.script : "missing");
        FakeXdgOpen xdg(c.script ? QByteArray(c.script) : QByteArray());
        int failures = 0;
        QElapsedTimer kello;
        kello.start();
        EXPECT_EQ(qlt::opener().open(QUrl(QStringLiteral("http://example.invalid/")), [&] { ++failures; }), c.started);
        EXPECT_LT(kello.elapsed(), 800) << "the GUI thread does not wait for the handler";
        EXPECT_EQ(failures, 0) << "a failure that comes later is never reported at once";
        ASSERT_TRUE(QTest::qWaitFor([] { return !handlers_running(); }, 5000));
        EXPECT_EQ(failures, c.failures);
    }
}

TEST(DesktopOpener, PassesTheAddressAsOneArgument)
{
    FakeXdgOpen xdg("for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"${0%/*}/args\"");
    const struct {
        QUrl url;
        QByteArray argument;
    } cases[] = {
        {QUrl(QStringLiteral("http://example.invalid/a b?x=\u00e4&y=1;z")), "[http://example.invalid/a%20b?x=%C3%A4&y=1;z]"},
        {QUrl::fromLocalFile(QStringLiteral("/tmp/a folder/\u00e4 $x.html")), QByteArray("[/tmp/a folder/") + QStringLiteral("\u00e4").toUtf8() + " $x.html]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        QFile::remove(xdg.file(QStringLiteral("args")));
        ASSERT_TRUE(qlt::opener().open(c.url, {}));
        ASSERT_TRUE(QTest::qWaitFor([] { return !handlers_running(); }, 5000));
        QFile f(xdg.file(QStringLiteral("args")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.argument);
    }
}
