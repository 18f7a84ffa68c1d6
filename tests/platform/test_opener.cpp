// The desktop opener runs xdg-open without waiting for the program that shows
// the address, and reports a hand-over that fails. Web pages go to a web
// browser only.
#include "platform/opener.h"
#include "support/fake_desktop.h"
#include "support/fake_xdg_open.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using qlt::test::FakeXdgOpen;

namespace {

// The tests poll this as the sign that every xdg-open started for a case has ended and had its
// exit handled.
bool handlers_running()
{
    return !QCoreApplication::instance()->findChildren<QProcess *>().isEmpty();
}

} // namespace

TEST(DesktopOpener, ReportsAFailedHandOverWithoutWaitingForIt)
{
    struct Case {
        const char *script; // null: no xdg-open on PATH
        // Expected return of open(): whether a handler could be started at all.
        bool started;
        // How often the failure callback must have run once every handler has ended.
        int failures;
    } const cases[] = {
        {"exit 0", true, 0},
        {"exit 4", true, 1}, // no program for the address
        // Slow to fail: it ends once the GUI thread has run on after the
        // hand-over, and is reported then. Left waiting for 10 seconds, as
        // by an opener that waited for it, it gives up and says so.
        {"i=0; while [ ! -e \"${0%/*}/go\" ]; do i=$((i + 1)); "
         "[ $i -lt 200 ] || { echo gave up >\"${0%/*}/ended\"; exit 3; }; /bin/sleep 0.05; done; "
         "echo gate >\"${0%/*}/ended\"; exit 3",
         true, 1},
        {"kill -9 $$", true, 1},
        {nullptr, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script ? c.script : "missing");
        // The fake lives for one iteration, so each case gets its own script and folder.
        FakeXdgOpen xdg(c.script ? QByteArray(c.script) : QByteArray());
        int failures = 0;
        // Owns the zero-delay timer, so its callback cannot outlive this iteration.
        QObject gate;
        // Runs only once the event loop turns after open() has returned; the slow script waits for
        // this go file, so an opener that blocked until the handler ended would hold the file back
        // until the script gave up after 200 rounds of 0.05 s, about 10 seconds.
        QTimer::singleShot(0, &gate, [&xdg] {
            QFile go(xdg.file(QStringLiteral("go")));
            go.open(QIODevice::WriteOnly);
        });
        // For a missing xdg-open, open() returns false and the callback never runs.
        EXPECT_EQ(qlt::opener().open(QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf")), [&] { ++failures; }), c.started);
        EXPECT_EQ(failures, 0) << "a failure that comes later is never reported at once";
        // qWaitFor spins the event loop, which fires the go timer and delivers the handler's exit;
        // a nonzero status or a kill -9 counts as one failure.
        ASSERT_TRUE(QTest::qWaitFor([] { return !handlers_running(); }, 30000));
        EXPECT_EQ(failures, c.failures);
        QFile ended(xdg.file(QStringLiteral("ended")));
        // Only the slow script writes ended: gate means it saw the go file, gave up means the GUI
        // thread was held.
        if (ended.open(QIODevice::ReadOnly))
            EXPECT_EQ(ended.readAll().trimmed(), "gate") << "the GUI thread waited for the handler";
    }
}

TEST(DesktopOpener, PassesTheAddressAsOneArgument)
{
    // Each argument is printed in brackets, so splitting or shell expansion of the address would
    // show as extra or altered brackets.
    FakeXdgOpen xdg("for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"${0%/*}/args\"");
    const struct {
        QUrl url;
        QByteArray argument;
    } cases[] = {
        {QUrl(QStringLiteral("ftp://example.invalid/a b?x=\u00e4&y=1;z")), "[ftp://example.invalid/a%20b?x=%C3%A4&y=1;z]"},
        {QUrl::fromLocalFile(QStringLiteral("/tmp/a folder/\u00e4 $x.pdf")), QByteArray("[/tmp/a folder/") + QStringLiteral("\u00e4").toUtf8() + " $x.pdf]"},
    };
    // The ftp address arrives percent-encoded, ä as %C3%A4, while a local file arrives as its
    // plain UTF-8 path with its space and $x untouched.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        // Removing the old output first keeps a stale args file from passing for this case.
        QFile::remove(xdg.file(QStringLiteral("args")));
        ASSERT_TRUE(qlt::opener().open(c.url, {}));
        ASSERT_TRUE(QTest::qWaitFor([] { return !handlers_running(); }, 5000));
        QFile f(xdg.file(QStringLiteral("args")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.argument);
    }
}

namespace {

// Entries for the web-page cases: a browser by its WebBrowser category, a terminal, an editor that
// claims text/html, and a browser whose entry asks for a terminal.
const QByteArray kBrowserEntry = "[Desktop Entry]\nType=Application\nName=Web\nExec=webby --new-tab %u\n"
                                 "Categories=Network;WebBrowser;\n";
const QByteArray kTerminalEntry = "[Desktop Entry]\nType=Application\nName=Term\nExec=term -e %u\n"
                                  "Categories=System;TerminalEmulator;\n";
const QByteArray kEditorEntry = "[Desktop Entry]\nType=Application\nName=Edit\nExec=editor %F\n"
                                "Categories=Utility;TextEditor;\nMimeType=text/html;\n";
const QByteArray kTextBrowserEntry = "[Desktop Entry]\nType=Application\nName=Text web\nExec=textweb %u\n"
                                     "Terminal=true\nCategories=Network;WebBrowser;ConsoleOnly;\n";

} // namespace

// A web page is started in a web browser: the desktop's default when that is
// one, else BROWSER's, else a well-known one on PATH. Anything else that
// claims the page (xdg-open's fall-through, a terminal, an editor) is never
// started, and the caller hears that nothing opened the page.
TEST(DesktopOpener, AWebPageGoesOnlyToAWebBrowser)
{
    const QUrl web(QStringLiteral("http://example.invalid/a b"));
    const QString page = QStringLiteral("/tmp/list prev.html");
    const QUrl file = QUrl::fromLocalFile(page);
    const struct Case {
        const char *what;
        QUrl url;
        // Fills the fake desktop for one case with programs on PATH, the default handler, desktop
        // entries and BROWSER.
        std::function<void(qlt::test::FakeDesktop &)> setUp;
        QString started; // empty: nothing may start
    } cases[] = {
        {"the default is a browser", web,
         [&](auto &d) {
             d.program("webby");
             // firefox is on PATH as well, so webby starting shows the default browser wins over a
             // well-known one.
             d.program("firefox");
             d.defaultProgram("web.desktop");
             d.desktopEntry("web.desktop", kBrowserEntry, true);
         },
         "webby [--new-tab][http://example.invalid/a%20b]"},
        {"a local page to the default browser", file,
         [&](auto &d) {
             d.program("webby");
             d.defaultProgram("web.desktop");
             d.desktopEntry("web.desktop", kBrowserEntry);
         },
         "webby [--new-tab][file:///tmp/list%20prev.html]"},
        {"the default is a terminal, BROWSER names a browser", web,
         [&](auto &d) {
             d.program("term");
             d.program("lynxish");
             d.defaultProgram("term.desktop");
             d.desktopEntry("term.desktop", kTerminalEntry);
             // BROWSER holds colon-separated commands; the first names a program not on PATH, so
             // the second runs with %s replaced by the address and its quotes removed.
             d.browserVariable("missing-browser:lynxish --remote \"open(%s)\"");
         },
         "lynxish [--remote][open(http://example.invalid/a%20b)]"},
        {"a well-known browser on PATH", file, [&](auto &d) { d.program("firefox"); }, "firefox [" + page + "]"},
        {"the default browser's program is missing", file,
         [&](auto &d) {
             // webby, named by the default entry, is not on PATH, so chromium from PATH gets the
             // page as a plain path.
             d.program("chromium");
             d.defaultProgram("web.desktop");
             d.desktopEntry("web.desktop", kBrowserEntry);
         },
         "chromium [" + page + "]"},
        {"only an editor and xdg-open", file,
         [&](auto &d) {
             // xdg-open is there but must not run, since the only handler claiming text/html is
             // the editor.
             d.program("xdg-open");
             d.program("editor");
             d.defaultProgram("editor.desktop");
             d.desktopEntry("editor.desktop", kEditorEntry);
         },
         {}},
        {"a browser that needs a terminal", web,
         [&](auto &d) {
             d.program("xdg-open");
             // textweb is on PATH, yet its entry has Terminal=true, so it is passed over and
             // open() returns false.
             d.program("textweb");
             d.defaultProgram("textweb.desktop");
             d.desktopEntry("textweb.desktop", kTextBrowserEntry);
         },
         {}},
        {"the user's entry of that name hides the system's browser", web,
         [&](auto &d) {
             d.program("webby");
             d.program("term");
             d.defaultProgram("web.desktop");
             // Per the case name, the terminal entry written next under the same name hides this
             // one, so the default resolves to the terminal and nothing starts.
             d.desktopEntry("web.desktop", kBrowserEntry, true);
             d.desktopEntry("web.desktop", kTerminalEntry);
         },
         {}},
        {"nothing at all", web, [](auto &) {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        qlt::test::FakeDesktop desktop;
        c.setUp(desktop);
        int failures = 0;
        // open() must return true exactly when a program is expected, and failures stays 0
        // throughout: a refusal shows in the return value, not in the callback.
        EXPECT_EQ(qlt::opener().open(c.url, [&] { ++failures; }), !c.started.isEmpty());
        if (c.started.isEmpty()) {
            // Anything started by mistake has logged by the time a program
            // started afterwards has.
            desktop.program("later");
            // Started directly rather than through the opener, so its log line marks that earlier
            // starts have logged.
            ASSERT_TRUE(QProcess::startDetached(desktop.file("bin/later"), {}));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.started().isEmpty(); }, 5000));
            // Only the marker's line may be there; with no arguments it ends in a space.
            EXPECT_EQ(desktop.started(), QStringList{"later "});
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.started().isEmpty(); }, 5000)) << "nothing started";
            // A logged line is the program name followed by each argument in brackets.
            EXPECT_EQ(desktop.started(), QStringList{c.started});
        }
        EXPECT_EQ(failures, 0);
    }
}

TEST(DesktopOpener, DesktopEntryCommandLines)
{
    const QUrl web(QStringLiteral("http://example.invalid/?q=a b"));
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/a b.html"));
    const struct {
        const char *exec;
        QUrl page;
        QStringList command;
    } cases[] = {
        {"webby %u", web, {"webby", "http://example.invalid/?q=a%20b"}},
        {"webby %U", file, {"webby", "file:///tmp/a%20b.html"}},
        {"webby --new-window %f", file, {"webby", "--new-window", "/tmp/a b.html"}},
        {"webby %F", web, {"webby", "http://example.invalid/?q=a%20b"}},
        {"webby", file, {"webby", "/tmp/a b.html"}},
        {"webby %i %c %k --ratio=100%% %u", web, {"webby", "--ratio=100%", "http://example.invalid/?q=a%20b"}},
        {R"("/opt/my web/run" --title "say \\"hi\\" \\$HOME" "" %u)", web,
         {"/opt/my web/run", "--title", "say \"hi\" $HOME", "", "http://example.invalid/?q=a%20b"}},
        {R"(webby   --a\sb   %u  )", web, {"webby", "--a", "b", "http://example.invalid/?q=a%20b"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.exec);
        // %u and %U give the URL, %f and %F a local path when the page is local and the URL
        // otherwise; %i, %c and %k are dropped, %% becomes %, quoted parts keep spaces and
        // backslash escapes, an unquoted \s splits like a space, and with no field code the page
        // is appended.
        EXPECT_EQ(qlt::desktopExecCommand(QString::fromUtf8(c.exec), c.page), c.command);
    }
}
