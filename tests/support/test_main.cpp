#include "support/recording_opener.h"
#include "support/scripted_interaction.h"
#include "support/test_home.h"

#include "platform/program_home.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qlt::test {

ScriptedInteraction &scripted()
{
    static ScriptedInteraction s;
    return s;
}

RecordingOpener &recordingOpener()
{
    static RecordingOpener o;
    return o;
}

QString home()
{
    return qlt::programHome();
}

QString homeFile(const QString &relative)
{
    return qlt::homePath(relative);
}

void writeHomeFile(const QString &relative, const QByteArray &bytes)
{
    const QString path = homeFile(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(bytes);
}

QByteArray readHomeFile(const QString &relative)
{
    QFile f(homeFile(relative));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

namespace {

void copyTree(const QString &from, const QString &to)
{
    QDir src(from);
    QDir().mkpath(to);
    for (const QFileInfo &fi : src.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + u'/' + fi.fileName();
        if (fi.isDir())
            copyTree(fi.absoluteFilePath(), target);
        else
            QFile::copy(fi.absoluteFilePath(), target);
    }
}

// Resets the shared test services before each test. Answers a test queued
// and never used fail that test while it is still the running one.
class ResetSeams : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override { scripted().endTest(); }
    void OnTestStart(const ::testing::TestInfo &) override
    {
        scripted().reset();
        recordingOpener().opened.clear();
        recordingOpener().result = true;
        recordingOpener().lastFailed = nullptr;
        QDir::setCurrent(qlt::programHome());
    }
};

} // namespace
} // namespace qlt::test

int main(int argc, char **argv)
{
    // Offscreen, unless the run is one under a real X server and window
    // manager for the few tests whose faults show only there.
    const QByteArray platform = qgetenv("QLT_TEST_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillotheque"));

    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    // What the build ships, and nothing a run of the program left in the stage.
    qlt::test::copyTree(QStringLiteral(QLT_SOURCE_DIR "/data/home"), dir.path());
    for (const char *generated : {"example.qlt", "dbase.qlt"})
        QFile::copy(QStringLiteral(QLT_STAGE_DIR "/") + generated, dir.path() + u'/' + generated);
    qputenv("QUILLOTHEQUE_HOME", dir.path().toLocal8Bit());
    qlt::setProgramHome(dir.path());
    QDir::setCurrent(dir.path());

    qlt::setUi(&qlt::test::scripted());
    qlt::setOpener(&qlt::test::recordingOpener());
    ::testing::UnitTest::GetInstance()->listeners().Append(new qlt::test::ResetSeams);
    const int rc = RUN_ALL_TESTS();
    qlt::setUi(nullptr);
    qlt::setOpener(nullptr);
    return rc;
}
