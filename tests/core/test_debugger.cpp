/*
 * Tests the debug log TDebugLog: which calls reach the on-screen list and which reach the log
 * file, the header before the first file line, the caption shown while writing, the cap on kept
 * lines and the time prefix. SetUp points every test at a log file in the test home and deletes
 * any earlier one.
 */
#include "core/debugger.h"

#include "platform/cp1252.h"
#include "support/test_home.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        log.setLogFilePath(qlt::test::homeFile("test_debug.log"));
        // Deleting first lets each test assert whether the file exists.
        log.poista_lokitiedosto();
    }
    QByteArray logFile() const
    {
        QFile f(log.logFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TDebugLog log;
};

} // namespace

TEST_F(DebugLogTest, NothingIsLoggedWithBothBoxesOff)
{
    log.debuggaa("quiet");
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_FALSE(QFile::exists(log.logFilePath()));
    // With both boxes off, debuggaa_aina and debuggaa_aika still reach the list, in call order,
    // and no call creates the file.
    log.debuggaa_aina("always");
    log.debuggaa_aika("timed");
    EXPECT_EQ(log.lines().size(), 2);
    EXPECT_EQ(log.lines()[0], "always");
    EXPECT_FALSE(QFile::exists(log.logFilePath()));
}

TEST_F(DebugLogTest, FileStartsWithHeaderAtTheFirstLine)
{
    log.setDebug2file(true);
    EXPECT_FALSE(QFile::exists(log.logFilePath()));
    log.debuggaa(QString::fromUtf16(u"ensimmäinen"));
    log.debuggaa_aina("second");
    log.debuggaa_aika("never in the file");
    // Each file line ends in CRLF, ä is the single byte 0xE4, and the timed line is left out.
    EXPECT_EQ(logFile(), QByteArray("Quillotheque debuggeri logi:\r\nensimm\xE4inen\r\nsecond\r\n"));
    // debuggaa does not reach the list while on-screen debugging is off.
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_EQ(log.lines()[0], "second");
}

TEST_F(DebugLogTest, CaptionShowsTheWriteAndIsRestored)
{
    QString caption = "Quillotheque";
    QStringList seen;
    log.setCaptionAccess([&] { return caption; }, [&](const QString &c) { caption = c; seen << c; });
    log.setDebug2file(true);
    log.debuggaa("x");
    // A write sets the caption twice: first the write message, then the caption read before it.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].startsWith("Quillotheque // Kirjoitetaan "));
    EXPECT_TRUE(seen[0].endsWith(" ...."));
    EXPECT_EQ(caption, "Quillotheque");
}

TEST_F(DebugLogTest, UnwritableFileNeverReachesTheCaller)
{
    // The folder does not exist, so the file cannot be opened.
    log.setLogFilePath(qlt::test::homeFile("no/such/folder/x.log"));
    log.setDebug2file(true);
    EXPECT_NO_THROW(log.debuggaa_aina("x"));
    EXPECT_EQ(log.lines(), QStringList{"x"});
}

TEST_F(DebugLogTest, KeepsTheNewest34Lines)
{
    log.setDebugEnabled(true);
    for (int i = 1; i <= 40; ++i)
        log.debuggaa(QString::number(i));
    ASSERT_EQ(log.lines().size(), 34);
    // 40 lines against a cap of 34 keep 7..40 and drop the six oldest.
    EXPECT_EQ(log.lines().front(), "7");
    EXPECT_EQ(log.lines().back(), "40");

    log.clear();
    // With keep-clear off, the list keeps all 40 lines.
    log.setKeepClear(false);
    for (int i = 1; i <= 40; ++i)
        log.debuggaa(QString::number(i));
    EXPECT_EQ(log.lines().size(), 40);
}

TEST_F(DebugLogTest, TimePrefixHasNoLeadingZeros)
{
    log.setClock([] { return QTime(12, 34, 5, 7); });
    log.debuggaa_aika("step");
    log.setClock([] { return QTime(12, 34, 59, 120); });
    log.debuggaa_aika("next");
    // Only seconds and milliseconds appear, unpadded: 5 s 7 ms gives [5:7].
    EXPECT_EQ(log.lines(), (QStringList{"[5:7] step", "[59:120] next"}));
}
