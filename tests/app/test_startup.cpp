/*
 * Google Test checks of the program's start, single-instance lock, language choice, hints and
 * shutdown. StartupTest gives each test a temporary lock folder, a home without settings or
 * default collection, and file services that only record paths. Its fake reader loads three named
 * cards. start builds a TOhjelma over the lock folder and returns kaynnista's code: the tests
 * expect -1 for a running program, 1 for a refused or failed start, and 0 after -deregister.
 * RealFilesStartupTest keeps the program's own reader and writer. The session-end tests rerun this
 * executable as a child filtered to the same test, stop it with signals, and check what the next
 * start recovers.
 */
#include "app/first_time_startup_code.h"
#include "app/paaohjelma.h"
#include "core/asetukset_form_code.h"
#include "core/database_code.h"
#include "core/debugger.h"
#include "core/ini_file.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "main/lista.h"
#include "main/main_form_code.h"
#include "main/palvelut.h"
#include "main/progress_form_code.h"
#include "main/VelaButton.h"
#include "platform/delphi.h"
#include "platform/program_home.h"
#include "platform/qt_interaction.h"
#include "platform/single_instance.h"

#include "support/recording_opener.h"
#include "support/scripted_interaction.h"
#include "support/test_home.h"
#include "tests/main/program_fixture.h"
#include "tests/main/skin_fixture.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include "core/ZLIBArchive.h"
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QHelpEvent>
#include <QStyle>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <QSysInfo>
#include <QToolTip>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using qlt::test::scripted;

namespace {

// The shared fixture. It keeps the running program and records which files were read and written
// and how many file-type registrations were made.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The temporary folder must exist, because every start takes its single-instance lock
        // there.
        ASSERT_TRUE(lockDir.isValid());
        qlt::test::nollaa_ohjelman_tila();
        QFile::remove(qlt::test::homeFile("default.qlt"));
        // Write permission is restored before the settings file is removed. The shutdown test
        // makes that file read-only.
        QFile::setPermissions(Tasetukset_store::ini_tiedosto(), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(Tasetukset_store::ini_tiedosto());
        // Record the collection files the start-up reads and writes.
        palvelut().lue_tiedosto = [this](const QString &path) {
            read << path;
            tyhjenna_lista();
            for (const char *name : {"One", "Two", "Three"}) {
                auto k = std::make_unique<TKortti>();
                k->nimi = QString::fromLatin1(name);
                korttilista.add(std::move(k));
            }
            nykyinen_kortti = 3;
            korttilista.muutettu = false;
        };
        // The fake writer records the path with "update" or "full" and marks the collection as
        // saved.
        palvelut().tallenna_tiedosto = [this](const QString &path, bool update) {
            written << path + (update ? " update" : " full");
            korttilista.muutettu = false;
        };
        palvelut().rekisteroi_tiedostotyyppi = [this] { ++registered; };
    }
    void TearDown() override
    {
        // The program is destroyed first, while the recording services are still installed, so its
        // shutdown writes no real collection. The services are then reset to the defaults.
        ohjelma.reset();
        debugLog().setDebug2file(false);
        palvelut() = TOhjelman_palvelut{};
        korttilista.clear();
        korttilista.muutettu = false;
        QFile::remove(qlt::test::homeFile("default.qlt"));
        QFile::setPermissions(Tasetukset_store::ini_tiedosto(), QFile::ReadOwner | QFile::WriteOwner);
    }

    int start(const QStringList &args)
    {
        // A fresh program for each start, locked in this test's own folder.
        ohjelma = std::make_unique<TOhjelma>(lockDir.path());
        return ohjelma->kaynnista(args);
    }

    QTemporaryDir lockDir;
    std::unique_ptr<TOhjelma> ohjelma;
    QStringList read;
    QStringList written;
    int registered = 0;
};

} // namespace

// Two first starts. In one, the example is unchecked and the file type stays associated. In the
// other, the example stays checked and the association is unchecked. Either way, the default
// collection is written in full, and the file read is the default collection or the example.
TEST_F(StartupTest, FirstStartCreatesTheDefaultCollectionAndWelcomes)
{
    struct Case {
        bool example;
        bool associate;
        QString opened;
    };
    // Each case says whether the example is opened, whether the file type is associated, and which
    // file the start should then read.
    const Case cases[] = {{false, true, "default.qlt"}, {true, false, "example.qlt"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opened.toStdString());
        read.clear();
        written.clear();
        registered = 0;
        scripted().reset();
        QStringList languages;
        QString caption;
        // The welcome dialog is answered inside its own modal run. The test reads its title and
        // languages, clicks the two boxes as the case needs, and presses the first button.
        scripted().answerModal([&](QDialog &d) {
            auto &w = dynamic_cast<Tfirst_time_startup_form &>(d);
            caption = w.windowTitle();
            for (int i = 0; i < w.languages->count(); ++i)
                languages << w.languages->itemText(i);
            EXPECT_EQ(w.languages->currentText(), QStringLiteral("english"));
            EXPECT_FALSE(w.CheckBox1->isEnabled());
            if (!c.example)
                QTest::mouseClick(w.open_example, Qt::LeftButton, {}, QPoint(6, w.open_example->height() / 2));
            if (!c.associate)
                QTest::mouseClick(w.register_qlt, Qt::LeftButton, {}, QPoint(6, w.register_qlt->height() / 2));
            EXPECT_EQ(w.open_example->isChecked(), c.example);
            QTest::mouseClick(w.Button1, Qt::LeftButton);
            return w.result();
        });
        // Without a settings file, the start treats this as the first start and shows the welcome.
        QFile::remove(Tasetukset_store::ini_tiedosto());
        ASSERT_EQ(start({}), -1);
        EXPECT_TRUE(QFile::exists(Tasetukset_store::ini_tiedosto())) << "the settings were written";
        EXPECT_EQ(scripted().count(qlt::test::Shown::Modal), 1);
        EXPECT_EQ(scripted().count(qlt::test::Shown::Message), 0) << scripted().texts().front().toStdString();
        EXPECT_EQ(caption, QStringLiteral("Welcome to quillotheque, select your language ..."));
        EXPECT_TRUE(languages.contains("English"));
        EXPECT_TRUE(languages.contains("Suomi"));
        EXPECT_EQ(written, QStringList({"default.qlt full"}));
        EXPECT_EQ(read, QStringList({c.opened}));
        EXPECT_EQ(registered, c.associate ? 1 : 0);
        // The fake reader leaves card 3 current, but the start moves to card 1.
        EXPECT_EQ(nykyinen_kortti, 1) << "the start shows card 1";
        // Each case ends its program before the next one starts.
        ohjelma.reset();
    }
}

TEST_F(StartupTest, TheNewDefaultCollectionHoldsOneNamedCard)
{
    // The fake reader is cleared, so the start's own new collection is what remains in the list.
    palvelut().lue_tiedosto = nullptr;
    scripted().answerModal([](QDialog &d) {
        dynamic_cast<Tfirst_time_startup_form &>(d).open_example->setChecked(false);
        return 1;
    });
    ASSERT_EQ(start({}), -1);
    ASSERT_EQ(korttilista.count(), 2);
    // Card 0 is the dummy card. The one real card carries the placeholder name.
    EXPECT_EQ(korttilista[0].kasetilla, QStringLiteral("##")) << "item 0 is the dummy card";
    EXPECT_EQ(korttilista[1].nimi, QStringLiteral("Give the movie a name"));
    EXPECT_EQ(uusin_kortti, &korttilista[1]);
    EXPECT_EQ(tietokanta_tiedosto, qlt::programHome() + "/default.qlt");
}

// The language typed in the welcome dialog applies at once to labels, to the new card's name and
// to the stored setting. A name with no language file falls back to English.
TEST_F(StartupTest, TheLanguageChosenInTheWelcomeDialogIsTheProgramsAtOnce)
{
    struct Case {
        const char *typed; // nullptr: the dialog's own "english" is left as it is
        const char *stored, *caption, *card;
    };
    // "suomi", typed in lower case, is stored as "Suomi".
    const Case cases[] = {
        {"suomi", "Suomi", "Formaatti", "Anna elokuvalle nimi"},
        {nullptr, "English", "Format", "Give the movie a name"},
        {"Klingon", "English", "Format", "Give the movie a name"}, // no such language file
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        ohjelma.reset();
        kieli.nollaa(); // the texts of the case before
        // Each case removes the settings and default collection so that it gets a first start of
        // its own.
        QFile::remove(Tasetukset_store::ini_tiedosto());
        QFile::remove(qlt::test::homeFile("default.qlt"));
        palvelut().lue_tiedosto = nullptr;
        scripted().reset();
        scripted().answerModal([&](QDialog &d) {
            auto &w = dynamic_cast<Tfirst_time_startup_form &>(d);
            w.open_example->setChecked(false);
            if (c.typed) {
                // Ctrl+A selects the dialog's "english", so the typed text replaces it.
                QTest::mouseClick(w.languages->lineEdit(), Qt::LeftButton);
                QTest::keyClick(w.languages->lineEdit(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(w.languages->lineEdit(), QString::fromLatin1(c.typed));
            }
            QTest::mouseClick(w.Button1, Qt::LeftButton);
            return w.result();
        });
        ASSERT_EQ(start({}), -1);
        // The settings file is read back from the home folder, to check what the start actually
        // wrote.
        TIniFile ini;
        ini.parse(qlt::test::readHomeFile("data/preferences.ini"));
        EXPECT_EQ(ini.ReadString("Language", "language", "<none>"), QString::fromLatin1(c.stored));
        EXPECT_EQ(asetukset_form().language(), QString::fromLatin1(c.stored));
        TMain_form *f = ohjelma->main();
        EXPECT_EQ(f->Formaatti->text(), QString::fromUtf8(c.caption));
        ASSERT_EQ(korttilista.count(), 2);
        EXPECT_EQ(korttilista[1].nimi, QString::fromUtf8(c.card));
        // A new card's colour is the first colour of the language shown.
        EXPECT_EQ(asetukset_form().Vari_Kentta_oletus(), f->vari_kentta->itemText(0));
        EXPECT_EQ(ini.ReadString(QString::fromUtf8("Tyhjan kortti"), "vari", "<none>"), f->vari_kentta->itemText(0));
    }
}

// While another SingleInstance holds the lock, both a plain start and a -deregister start end with
// code 1 after a single error box. No main window is made, nothing is deregistered and no
// collection is read.
TEST_F(StartupTest, ASecondInstanceIsRefusedBeforeAnythingElse)
{
    qlt::SingleInstance first(lockDir.path());
    ASSERT_TRUE(first.tryLock());
    int removed = 0;
    palvelut().poista_tiedostotyyppi = [&] { ++removed; };
    for (const QStringList &args : {QStringList{}, QStringList{"-deregister"}}) {
        scripted().reset();
        EXPECT_EQ(start(args), 1);
        ASSERT_EQ(scripted().shown().size(), 1u);
        EXPECT_EQ(scripted().shown()[0].text, QStringLiteral("Error: Quillotheque is already running"));
        EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Error);
        EXPECT_EQ(Main_form, nullptr);
    }
    EXPECT_EQ(removed, 0);
    EXPECT_TRUE(read.isEmpty());
}

// A lock file left behind by a process that no longer exists does not stop a new lock.
TEST_F(StartupTest, ALockLeftByADeadProcessDoesNotBlock)
{
    // A lock file naming a process that does not exist.
    QFile stale(lockDir.path() + "/GCquillothequeGC.lock");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // The file holds a process number, the program name and this machine's host name, one per
    // line.
    stale.write("3999999\nquillotheque\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    qlt::SingleInstance lock(lockDir.path());
    EXPECT_TRUE(lock.tryLock());
}

// Another user of the machine can put anything where the lock goes: a folder
// of the lock's name, a lock file no one may read. None of it passes for a
// running copy, and the lock ends up in a folder only this user can enter.
TEST_F(StartupTest, AStrangersFilesNeverPassForARunningCopy)
{
    // As root, the cases can hand folders and files to another user. Without root, a plain file
    // stands in for a folder that cannot be given away.
    const bool root = ::geteuid() == 0;
    const uid_t stranger = 65534;
    // The name of the per-user folder the lock looks for under the temporary folder.
    const QString own = QStringLiteral("/quillotheque-") + QString::number(::geteuid());
    const struct {
        const char *nimi;
        std::function<void(const QString &tmp)> valmistele;
        // Each case has a name, a preparation of the temporary folder, and whether the folder
        // under the temporary folder is expected to be used.
        bool omaan; // the folder under the temporary folder is taken
    } cases[] = {
        {"nothing there", [](const QString &) {}, true},
        {"the old fixed name taken, unreadable",
         [](const QString &tmp) {
             QFile f(tmp + QStringLiteral("/GCquillothequeGC.lock"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.close();
             ::chmod(QFile::encodeName(f.fileName()).constData(), 0);
         },
         true},
        {"our folder's name a link to another folder",
         [&](const QString &tmp) {
             QDir().mkpath(tmp + QStringLiteral("/elsewhere"));
             ASSERT_EQ(::symlink(QFile::encodeName(tmp + QStringLiteral("/elsewhere")).constData(),
                                 QFile::encodeName(tmp + own).constData()),
                       0);
         },
         false},
        {"our folder's name taken by a stranger's folder",
         [&](const QString &tmp) {
             ASSERT_TRUE(QDir().mkpath(tmp + own));
             if (root)
                 ASSERT_EQ(::chown(QFile::encodeName(tmp + own).constData(), stranger, stranger), 0);
             else // what we cannot give away stands for it: a file of that name
                 ASSERT_TRUE(QDir().rmdir(tmp + own) && QFile(tmp + own).open(QIODevice::WriteOnly));
         },
         false},
        {"our own folder left open to others",
         [&](const QString &tmp) {
             ASSERT_TRUE(QDir().mkpath(tmp + own));
             ::chmod(QFile::encodeName(tmp + own).constData(), 0777);
         },
         true},
    };
    // lockFolder is given no runtime folder, then the temporary folder, then the cache folder. If
    // the per-user folder under the temporary folder is not usable, the lock moves to
    // "quillotheque" under the cache. Whichever folder is chosen must be a real directory owned by
    // this user, with mode 0700.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nimi);
        QTemporaryDir tmp, cache;
        c.valmistele(tmp.path());
        const QString folder = qlt::SingleInstance::lockFolder({QString(), tmp.path(), cache.path()});
        EXPECT_EQ(folder, c.omaan ? tmp.path() + own : cache.path() + QStringLiteral("/quillotheque"));
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, ::geteuid());
        // The "left open to others" case passes this check too, so the 0777 folder is reused only
        // after its mode is brought back to 0700.
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        // Two locks on the same folder: the first wins and the second is refused, so a copy that
        // is really running is still detected.
        qlt::SingleInstance first(folder), second(folder);
        EXPECT_TRUE(first.tryLock());
        EXPECT_FALSE(second.tryLock()) << "a running copy is still told";
    }

    // A runtime folder that is not safe is passed over too.
    QTemporaryDir runtime, tmp;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0755);
    EXPECT_EQ(qlt::SingleInstance::lockFolder({runtime.path(), tmp.path(), QString()}), tmp.path() + own);
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    EXPECT_EQ(qlt::SingleInstance::lockFolder({runtime.path(), tmp.path(), QString()}), runtime.path());

    // In the lock's own folder, a lock file that is not ours or may not be
    // opened is no running copy.
    QFile f(lockDir.path() + QStringLiteral("/GCquillothequeGC.lock"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ::chmod(QFile::encodeName(f.fileName()).constData(), 0);
    if (root)
        ASSERT_EQ(::chown(QFile::encodeName(f.fileName()).constData(), stranger, stranger), 0);
    qlt::SingleInstance lock(lockDir.path());
    EXPECT_TRUE(lock.tryLock());
}

// A copy that runs holds the lock for as long as it lives, and no longer.
TEST_F(StartupTest, ALockHeldByAnotherProcessBlocksUntilThatProcessEnds)
{
    // flock --close holds the lock while cat runs. cat reads the child's stdin and ends when that
    // is closed.
    const QString path = lockDir.path() + QStringLiteral("/GCquillothequeGC.lock");
    // flock holds the lock until cat, reading from us, ends.
    QProcess holder;
    holder.start(QStringLiteral("/usr/bin/flock"), {QStringLiteral("--close"), path, QStringLiteral("cat")});
    ASSERT_TRUE(holder.waitForStarted());
    // Waits until a fresh lock is refused, so the holder really has the lock before the program
    // starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !qlt::SingleInstance(lockDir.path()).tryLock(); }, 60000));
    EXPECT_EQ(start({}), 1);
    ASSERT_EQ(scripted().shown().size(), 1u);
    EXPECT_EQ(scripted().shown()[0].text, QStringLiteral("Error: Quillotheque is already running"));
    // Closing stdin ends cat and flock. After that the lock can be taken again.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(60000));
    qlt::SingleInstance lock(lockDir.path());
    EXPECT_TRUE(lock.tryLock());
}

// -deregister removes the file type once and shows one information message. It opens the folder
// above the program home and creates no window. The exit code is 0.
TEST_F(StartupTest, DeregisterRemovesAndOpensTheFolderAboveTheHome)
{
    int removed = 0;
    palvelut().poista_tiedostotyyppi = [&] { ++removed; };
    EXPECT_EQ(start({"-deregister"}), 0);
    EXPECT_EQ(removed, 1);
    ASSERT_EQ(scripted().shown().size(), 1u);
    EXPECT_EQ(scripted().shown()[0].text, QStringLiteral("Voit poistaa ohjelman kansion ja kaiken sen sisällön"));
    EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Information);
    ASSERT_EQ(qlt::test::recordingOpener().opened.size(), 1);
    QDir parent(qlt::programHome());
    parent.cdUp();
    EXPECT_EQ(qlt::test::recordingOpener().opened[0], QUrl::fromLocalFile(parent.absolutePath()));
    EXPECT_EQ(Main_form, nullptr) << "no window is made";
}

TEST_F(StartupTest, AnOptionStandsForTheDefaultCollectionWithoutTheFirstStart)
{
    // With an option given, the default collection is taken from the current folder.
    const QString defaultPath = QDir::currentPath() + "/default.qlt";
    // SetUp removed the settings file, yet no welcome appears: any option skips the first start.
    ASSERT_EQ(start({"-debug"}), -1);
    EXPECT_TRUE(debugLog().debug2file()) << "-debug switches the log file on";
    EXPECT_EQ(scripted().count(qlt::test::Shown::Modal), 0) << "no welcome";
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(read, QStringList({defaultPath}));
    ohjelma.reset();
    // The log file is switched off again so the second start can show that "-other" leaves it off.
    debugLog().setDebug2file(false);

    read.clear();
    ASSERT_EQ(start({"-other"}), -1);
    EXPECT_FALSE(debugLog().debug2file());
    EXPECT_EQ(read, QStringList({defaultPath}));
}

// A relative path is read as an absolute path under the current folder. The window opens on card 1
// of 3, with the name field focused and both timers running.
TEST_F(StartupTest, ANamedCollectionOpensAtCardOne)
{
    const QString polku = QFileInfo(QStringLiteral("films/my.qlt")).absoluteFilePath();
    ASSERT_EQ(start({"films/my.qlt"}), -1);
    EXPECT_EQ(read, QStringList({polku}));
    EXPECT_EQ(nykyinen_kortti, 1);
    TMain_form *f = ohjelma->main();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    EXPECT_EQ(f->nimi_kentta->text(), QStringLiteral("One"));
    EXPECT_TRUE(f->nimi_kentta->hasFocus());
    EXPECT_EQ(f->Tietue_label->text(), QStringLiteral("Card 1/3"));
    EXPECT_TRUE(f->Timer1->isActive());
    EXPECT_TRUE(f->Timer2->isActive());
    EXPECT_EQ(f->Tekija->text(), QString()) << "the credits start empty and scroll";
    EXPECT_EQ(QApplication::applicationDisplayName(), QStringLiteral("Quillotheque"));
    ASSERT_NE(Lista_Form, nullptr);
    EXPECT_EQ(Lista_Form->objectName(), QStringLiteral("Lista_Form"));
}

TEST_F(StartupTest, TheSkinIsLoadedOnceWhetherOrNotReadingTheSettingsDidIt)
{
    // Reading the settings reloads the skin only when the fade box changes;
    // the start-up loads it itself when that did not happen.
    for (const bool fadeBefore : {true, false}) {
        // Fade_buttons is set before the start, so that reading the settings does or does not
        // change it. The test then checks that the skin was loaded exactly once either way, and
        // that the background and buttons came from it.
        SCOPED_TRACE(fadeBefore ? "the settings leave the skin alone" : "the settings reload the skin");
        ohjelma.reset();
        taustakuva = QImage();
        asetukset_form().skin_dir.set(QStringLiteral("default"));
        asetukset_form().button_dir.set(QStringLiteral("default"));
        asetukset_form().force_kentan_vari.set(false);
        asetukset_form().Fade_buttons.set(fadeBefore); // the file has no value: true is read
        ASSERT_EQ(start({"my.qlt"}), -1);
        TMain_form *f = ohjelma->main();
        EXPECT_EQ(f->ulkoasun_latauksia(), 1);
        EXPECT_EQ(taustakuva.size(), QSize(661, 470));
        EXPECT_FALSE(f->next_button->Bitmap().isNull());
    }
}

// The style's tooltip delay is 1200 ms. A ToolTip help event is sent straight to a field, so the
// test does not depend on that delay or on the real mouse.
TEST_F(StartupTest, HintsShowAfterTheirDelayAndStayForTheirTime)
{
    ASSERT_EQ(start({"my.qlt"}), -1);
    TMain_form *f = ohjelma->main();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 1200);

    QWidget *vihjeellinen = f->kuvasuhde;
    ASSERT_FALSE(vihjeellinen->toolTip().isEmpty());
    const QPoint keski = vihjeellinen->rect().center();
    QHelpEvent vihje(QEvent::ToolTip, keski, vihjeellinen->mapToGlobal(keski));
    QApplication::sendEvent(vihjeellinen, &vihje);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), vihjeellinen->toolTip());
    QToolTip::hideText();
}

// A hint belongs to the window under the mouse: while a box opened with a key
// is up, neither a field's tooltip nor the field's own hint box shows.
TEST_F(StartupTest, HintsGoWhileABoxIsOpen)
{
    ASSERT_EQ(start({"my.qlt"}), -1);
    TMain_form *f = ohjelma->main();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    // A click in the position field shows the field's own hint box. A tooltip on the duration
    // field is then shown as well.
    QTest::mouseClick(f->sijainti_kentta->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(f->hintmemo->isVisible());
    QWidget *vihjeellinen = f->kesto_kentta;
    ASSERT_FALSE(vihjeellinen->toolTip().isEmpty());
    const QPoint keski = vihjeellinen->rect().center();
    QHelpEvent vihje(QEvent::ToolTip, keski, vihjeellinen->mapToGlobal(keski));
    QApplication::sendEvent(vihjeellinen, &vihje);
    ASSERT_TRUE(QToolTip::isVisible());

    // The real interaction makes F5 open a real QMessageBox.
    qlt::QtInteraction oikea;
    qlt::setUi(&oikea);
    struct {
        bool kysyttiin = false;
        bool vihje = true;
        bool oma_vihje = true;
        bool vihje_myohemmin = true;
    } laatikossa;
    QTimer vastaaja;
    // Polls every 10 ms until the box is active. It then waits 400 ms, records which hints are
    // still visible, asks for a tooltip behind the box, and answers No.
    QObject::connect(&vastaaja, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isActiveWindow())
            return;
        vastaaja.stop();
        laatikossa.kysyttiin = true;
        QTest::qWait(400);
        laatikossa.vihje = QToolTip::isVisible();
        laatikossa.oma_vihje = f->hintmemo->isVisible();
        // The mouse resting on the field when the box came.
        QHelpEvent myohassa(QEvent::ToolTip, keski, vihjeellinen->mapToGlobal(keski));
        QApplication::sendEvent(vihjeellinen, &myohassa);
        laatikossa.vihje_myohemmin = QToolTip::isVisible();
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    vastaaja.start(10);
    // keyClick returns only after the box's modal run ends, which the timer's No click causes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    vastaaja.stop();
    // The scripted interaction is put back before the checks, so later tests are not affected.
    qlt::setUi(&scripted());
    QToolTip::hideText();
    ASSERT_TRUE(laatikossa.kysyttiin);
    EXPECT_FALSE(laatikossa.vihje) << "the tooltip shown before";
    EXPECT_FALSE(laatikossa.oma_vihje) << "the position field's hint box";
    EXPECT_FALSE(laatikossa.vihje_myohemmin) << "a tooltip asked for behind the box";
    EXPECT_EQ(korttilista.count(), 4) << "No kept the card";
}

// An exception while the collection is read ends the start with code 1, and its text is the last
// message shown.
TEST_F(StartupTest, AnErrorBeforeTheMessageLoopEndsWithCodeOne)
{
    palvelut().lue_tiedosto = [](const QString &) { throw std::runtime_error("disk on fire"); };
    EXPECT_EQ(start({"x.qlt"}), 1);
    ASSERT_FALSE(scripted().shown().empty());
    EXPECT_EQ(scripted().shown().back().text, QStringLiteral("disk on fire"));
}

TEST_F(StartupTest, ClosingAModifiedCollectionAsksOnceAndSavesOnYes)
{
    ASSERT_EQ(start({"my.qlt"}), -1);
    TMain_form *f = ohjelma->main();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    // One typed character marks the collection as changed.
    QTest::keyClicks(f->nimi_kentta, "!");
    EXPECT_TRUE(korttilista.muutettu);

    scripted().answer(qlt::mrYes);
    TKortti *shown = &korttilista[1];
    QString stored;
    // This writer records the shown card's name at save time, which proves the pending edit
    // reached the card before the save.
    palvelut().tallenna_tiedosto = [&](const QString &path, bool update) {
        written << path + (update ? " update" : " full");
        stored = shown->nimi;
        korttilista.muutettu = false;
    };
    // The window is closed and then the quit menu item is triggered. The question must still
    // appear only once.
    f->close();
    f->Lopeta_Menu->trigger();
    ASSERT_EQ(scripted().count(qlt::test::Shown::Message), 1);
    EXPECT_EQ(scripted().shown()[0].text, QStringLiteral("The collection has changed. Save the changes?"));
    EXPECT_EQ(scripted().shown()[0].buttons, qlt::Buttons::YesNo);
    // The collection is written in update mode under the program home, where the relative "my.qlt"
    // was opened.
    EXPECT_EQ(written, QStringList({qlt::programHome() + "/my.qlt update"}));
    EXPECT_EQ(stored, QStringLiteral("One!")) << "the pending edit was stored first";
    EXPECT_EQ(korttilista.count(), 0) << "the collection is freed";
}

// A shutdown in which the settings write fails still runs the later steps. The debug log must list
// the steps in the expected order, and timers, temporary cover copies and the background image
// must all be gone afterwards.
TEST_F(StartupTest, ShutDownRunsEveryStepInOrderEvenAfterAFailure)
{
    ASSERT_EQ(start({"my.qlt"}), -1);
    TMain_form *f = ohjelma->main();
    // The settings file cannot be written.
    ASSERT_TRUE(QFile::setPermissions(Tasetukset_store::ini_tiedosto(), QFile::ReadOwner));
    korttilista.muutettu = true;
    // Temporary cover copies are created so the test can see the shutdown delete them.
    qlt::test::writeHomeFile("data/kopio.jpg", "x");
    qlt::test::writeHomeFile("data/kopio.gif", "x");
    qlt::test::writeHomeFile("data/kopio.jpeg", "x");
    // The log is enabled and cleared before quitting, so that only the shutdown's lines are in it.
    debugLog().setDebugEnabled(true);
    debugLog().setKeepClear(false);
    debugLog().clear();
    f->Lopeta_Menu->trigger();
    debugLog().setDebugEnabled(false);
    debugLog().setKeepClear(true);

    const QStringList expected = {"Lopetetaan ohjelmaa ...", "ini kirjoitettu, vapautetaan timerit", "ask4save",
                                  "vapautetaan taustakuvat 1&2", "vapautetaan undo-olio",
                                  "vapautetaan TKortti ja TKorttiLista", "poistetaan tilapäiset kansien kuvat",
                                  "terminaattori tulee!"};
    // Only the expected lines are picked out, in the order they were logged. Other log lines do
    // not affect the comparison.
    QStringList steps;
    for (const QString &line : debugLog().lines())
        if (expected.contains(line))
            steps << line;
    EXPECT_EQ(steps, expected);
    // The failed settings write is shown, and the question still came.
    ASSERT_EQ(scripted().shown().size(), 2u);
    EXPECT_TRUE(scripted().shown()[0].text.startsWith("Unable to write to")) << scripted().shown()[0].text.toStdString();
    EXPECT_EQ(scripted().shown()[1].text, QStringLiteral("The collection has changed. Save the changes?"));
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_FALSE(f->Timer2->isActive());
    EXPECT_FALSE(QFile::exists(qlt::test::homeFile("data/kopio.jpg")));
    EXPECT_FALSE(QFile::exists(qlt::test::homeFile("data/kopio.gif")));
    EXPECT_FALSE(QFile::exists(qlt::test::homeFile("data/kopio.jpeg")));
    EXPECT_TRUE(taustakuva.isNull());
}

// The start-up over the program's own reader and writer.
class RealFilesStartupTest : public StartupTest {
protected:
    // After the base setup, the recording services are replaced by the defaults. Only the
    // file-type registration stays a counter.
    void SetUp() override
    {
        StartupTest::SetUp();
        palvelut() = TOhjelman_palvelut{};
        palvelut().rekisteroi_tiedostotyyppi = [this] { ++registered; };
    }
};

// On a fresh home, the first start writes the settings and the default collection. Choosing the
// example opens it instead. Either way, no message appears and the collection starts unchanged.
TEST_F(RealFilesStartupTest, AFreshHomeGetsSettingsAndTheDefaultCollection)
{
    struct Case {
        bool example;
        const char *firstCard; // empty: compare with the example's first card
    };
    // firstCard is only compared in the case without the example.
    for (const Case &c : {Case{false, "Give the movie a name"}, Case{true, ""}}) {
        SCOPED_TRACE(c.example);
        QFile::remove(Tasetukset_store::ini_tiedosto());
        QFile::remove(qlt::test::homeFile("default.qlt"));
        scripted().reset();
        scripted().answerModal([&](QDialog &d) {
            dynamic_cast<Tfirst_time_startup_form &>(d).open_example->setChecked(c.example);
            return 1;
        });
        ASSERT_EQ(start({}), -1);
        EXPECT_TRUE(QFile::exists(Tasetukset_store::ini_tiedosto()));
        EXPECT_TRUE(QFile::exists(qlt::test::homeFile("default.qlt")));
        EXPECT_EQ(scripted().count(qlt::test::Shown::Message), 0)
            << (scripted().texts().empty() ? "" : scripted().texts().front().toStdString());
        ASSERT_GE(korttilista.count(), 2);
        if (c.example) {
            EXPECT_GT(korttilista.count(), 2) << "the example holds several movies";
            EXPECT_TRUE(tietokanta_tiedosto.endsWith("example.qlt"));
        } else {
            EXPECT_EQ(korttilista.count(), 2);
            EXPECT_EQ(korttilista[1].nimi, QLatin1String(c.firstCard));
            EXPECT_TRUE(tietokanta_tiedosto.endsWith("default.qlt"));
        }
        EXPECT_FALSE(korttilista.muutettu);
        ohjelma.reset();
    }
}

// An edit saved with Yes at close is read back by the next start. That start shows no welcome,
// because the settings and default collection now exist.
TEST_F(RealFilesStartupTest, AnEditSavedAtExitIsThereAtTheNextStart)
{
    scripted().answerModal([](QDialog &d) {
        dynamic_cast<Tfirst_time_startup_form &>(d).open_example->setChecked(false);
        return 1;
    });
    ASSERT_EQ(start({}), -1);
    TMain_form *f = ohjelma->main();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    f->nimi_kentta->selectAll();
    QTest::keyClicks(f->nimi_kentta, "Casablanca");
    scripted().answer(qlt::mrYes);
    f->close();
    ohjelma.reset();

    scripted().reset();
    ASSERT_EQ(start({}), -1);
    EXPECT_EQ(scripted().count(qlt::test::Shown::Modal), 0) << "the default collection exists now";
    ASSERT_EQ(korttilista.count(), 2);
    EXPECT_EQ(korttilista[1].nimi, QStringLiteral("Casablanca"));
    EXPECT_EQ(ohjelma->main()->nimi_kentta->text(), QStringLiteral("Casablanca"));
}

// A named collection that does not exist gives one message. The program keeps running with one
// empty card as card 1.
TEST_F(RealFilesStartupTest, AMissingNamedCollectionIsReportedAndOneEmptyCardShown)
{
    ASSERT_EQ(start({"no_such_file.qlt"}), -1);
    EXPECT_EQ(scripted().count(qlt::test::Shown::Message), 1);
    ASSERT_EQ(korttilista.count(), 2);
    EXPECT_EQ(korttilista[1].nimi, QString());
    EXPECT_EQ(nykyinen_kortti, 1);
}

// The overdue questions come while the collection is read. When the last box
// closes, the window manager gives the activation back to the main window,
// which the busy window still keeps disabled, so no field can take the focus
// then. Whatever the user answers, and however the reminder is left, typing
// goes to the name field afterwards.
TEST_F(RealFilesStartupTest, AfterTheLoanQuestionsTheNameFieldHasTheKeyboard)
{
    // The reminder template that the mail window reads.
    qlt::test::writeHomeFile("data/templates/Reminder.txt", "Subject\r\nHi\r\n");
    tyhjenna_lista();
    // Two cards lent out long ago, so reading the collection raises the overdue questions.
    for (const char *lainaaja : {"Matti", "Maija"}) {
        auto k = std::make_unique<TKortti>();
        k->nimi = QString::fromLatin1(lainaaja) + QStringLiteral("'s movie");
        k->kasetilla = QString::fromLatin1(lainaaja);
        k->lainassa = QString::fromLatin1(lainaaja) + QStringLiteral(", lent on: ") + qlt::formatShortDate(QDate(2020, 1, 1));
        korttilista.add(std::move(k));
    }
    const QString tiedosto = qlt::test::homeFile("loans.qlt");
    // The cards are written with the program's own writer, and the list is emptied so the start
    // reads them from the file.
    tallenna_tiedosto(tiedosto, korttilista, false);
    korttilista.clear();

    // The real boxes and windows, answered with the keys and clicks of a user:
    // Yes, Esc in the reminder, No.
    qlt::QtInteraction oikea;
    qlt::setUi(&oikea);
    QStringList vaiheet;
    QTimer vastaaja;
    // Every 10 ms, the active modal window is answered. The first message box gets Yes, later
    // boxes get No, and any other window gets Esc and is recorded by its object name.
    QObject::connect(&vastaaja, &QTimer::timeout, [&] {
        QWidget *modaali = QApplication::activeModalWidget();
        if (!modaali || !modaali->isVisible() || !modaali->isActiveWindow())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modaali)) {
            const bool kylla = vaiheet.isEmpty();
            vaiheet << (kylla ? "Yes" : "No");
            QTest::mouseClick(box->button(kylla ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
        } else {
            vaiheet << modaali->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
    });
    // The offscreen platform hands the activation to the busy window as it
    // comes back after each box; a window manager leaves it with the main
    // window, as this does before the busy window closes.
    bool aktiivinen_kiireessa = false;
    // The real reader is kept so the wrapper can call it.
    const auto lue = palvelut().lue_tiedosto;
    palvelut().lue_tiedosto = [&](const QString &polku) {
        auto &h = tiedostohookit();
        const auto sulje = h.sulje_progress;
        // The hook that closes the busy window is wrapped. Just before the busy window closes, the
        // main window is activated, and the test records that it was active while still disabled.
        h.sulje_progress = [&] {
            if (progress_form && Main_form && Main_form->isVisible()) {
                if (!Main_form->isActiveWindow()) {
                    Main_form->activateWindow();
                    (void)QTest::qWaitFor([] { return Main_form->isActiveWindow(); }, 30000);
                }
                aktiivinen_kiireessa = Main_form->isActiveWindow() && !Main_form->isEnabled();
            }
            sulje();
        };
        lue(polku);
        // The original hook is restored once the file has been read.
        h.sulje_progress = sulje;
    };
    vastaaja.start(10);
    const int rc = start({tiedosto});
    vastaaja.stop();
    qlt::setUi(&scripted());
    QFile::remove(tiedosto);
    QFile::remove(qlt::test::homeFile("data/templates/Reminder.txt"));
    ASSERT_EQ(rc, -1);
    // The answers came in order: Yes, then the reminder window closed with Esc, then No.
    ASSERT_EQ(vaiheet, QStringList({"Yes", "karhuemail_form", "No"}));
    ASSERT_TRUE(aktiivinen_kiireessa);

    // No further activation comes: the keys go where the focus is now.
    TMain_form *f = ohjelma->main();
    // After the busy window has gone, the main window is active and enabled, and the name field
    // holds the keyboard focus.
    ASSERT_EQ(QApplication::activeWindow(), f);
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), f->nimi_kentta);
    const QString nimi = f->nimi_kentta->text();
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_End);
    QTest::keyClicks(static_cast<QWidget *>(nullptr), "!");
    EXPECT_EQ(f->nimi_kentta->text().toStdString(), (nimi + QStringLiteral("!")).toStdString());
}

// ---------------------------------------------------------------- the end of the session

namespace {

// A collection file of one card named "Alien".
QString alien(const QString &path)
{
    // The list is emptied, a single card named "Alien" is written with the program's writer, and
    // the list is cleared again. The next start therefore reads the card from the file.
    tyhjenna_lista();
    auto k = std::make_unique<TKortti>();
    k->nimi = QStringLiteral("Alien");
    korttilista.add(std::move(k));
    tallenna_tiedosto(path, korttilista, false);
    korttilista.clear();
    return path;
}

QString savedName(const QString &path)
{
    TOmaList l;
    // "<unreadable>" covers both a file that cannot be read and one with no card 1.
    if (!lue_kokoelma_hiljaa(path, l) || l.count() < 2)
        return QStringLiteral("<unreadable>");
    return l[1].nimi;
}

void typeName(TMain_form *f, const char *text)
{
    // Selecting everything first makes the typed text replace the whole name.
    f->nimi_kentta->setFocus();
    f->nimi_kentta->selectAll();
    QTest::keyClicks(f->nimi_kentta, text);
}

} // namespace

// SIGTERM, as a logout sends it, asks the question of the close box; its
// answer ends the program, and a save that is refused keeps it open with the
// typing kept for the next start as well.
TEST_F(RealFilesStartupTest, SigtermAsksAsTheCloseBoxDoes)
{
    struct Case {
        const char *what;
        int answer;
        bool readOnly;
        const char *inFile;
        bool ends;
    };
    // Yes saves what was typed, and No leaves "Alien" in the file. Yes on a read-only file cannot
    // save, so the program stays open and the typing goes to the recovery file.
    const Case cases[] = {
        {"Yes", qlt::mrYes, false, "Typed", true},
        {"No", qlt::mrNo, false, "Alien", true},
        {"Yes, the file is read-only", qlt::mrYes, true, "Alien", false},
    };
    const QString collection = qlt::test::homeFile("mine.qlt");
    const QString kept = qlt::test::homeFile("avattu.$$$");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Write permission from a read-only case is restored before the file is rewritten.
        QFile::setPermissions(collection, QFile::ReadOwner | QFile::WriteOwner);
        alien(collection);
        if (c.readOnly)
            ASSERT_TRUE(QFile::setPermissions(collection, QFile::ReadOwner));
        scripted().reset();
        ASSERT_EQ(start({collection}), -1);
        TMain_form *f = ohjelma->main();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        typeName(f, "Typed");
        scripted().answer(c.answer);
        // The signal is sent to this process. The question comes from the event loop, so the test
        // waits for it.
        ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
        ASSERT_TRUE(QTest::qWaitFor([] { return scripted().count(qlt::test::Shown::Message) > 0; }, 5000));
        // Lets the answer's effects, such as closing the window, finish before the checks.
        QApplication::processEvents();
        EXPECT_EQ(scripted().texts().front(), QStringLiteral("The collection has changed. Save the changes?"));
        EXPECT_EQ(f->lopetettu, c.ends);
        EXPECT_EQ(f->isVisible(), !c.ends);
        EXPECT_EQ(savedName(collection), QLatin1String(c.inFile));
        if (c.ends) {
            EXPECT_FALSE(QFile::exists(kept)) << "an answered question leaves nothing to recover";
        } else {
            // The recovery file holds the typed name as a line of its own, between CRLF line ends.
            EXPECT_TRUE(qlt::test::readHomeFile("avattu.$$$").contains("\r\nTyped\r\n"));
            EXPECT_EQ(korttilista[1].nimi, QStringLiteral("Typed"));
        }
        ohjelma.reset();
        // The recovery file is removed between cases, so each case sees only its own.
        QFile::remove(kept);
    }
    QFile::setPermissions(collection, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(collection);
}

// No one answers at the end of a session: the program, sent SIGTERM, asks and
// waits until it is killed. The next start offers what was typed.
TEST_F(RealFilesStartupTest, TypingLeftAtTheEndOfASessionIsOfferedAtTheNextStart)
{
    static const char kChild[] = "QLT_SESSION_END_CHILD";
    // The variable holds the parent's home folder. If it is set, this process is the child: it
    // runs the program there and reports over stdout.
    if (const QByteArray childHome = qgetenv(kChild); !childHome.isEmpty()) {
        // The child: the program on the parent's folder, with real message boxes.
        const QString koti = QString::fromLocal8Bit(childHome);
        qputenv("QUILLOTHEQUE_HOME", childHome);
        qlt::setProgramHome(koti);
        QDir::setCurrent(koti);
        ASSERT_EQ(start({koti + "/mine.qlt"}), -1);
        TMain_form *f = ohjelma->main();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        typeName(f, "Typed before logout");
        // Without the scripted interaction, the question on SIGTERM is a real message box that
        // nobody answers.
        qlt::setUi(nullptr);
        QTimer poll;
        // Reports the question's text once, when a message box becomes the active modal window.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                std::printf("@@asked %s\n", qPrintable(box->text()));
                std::fflush(stdout);
                poll.stop();
            }
        });
        poll.start(20);
        std::printf("@@ready\n");
        std::fflush(stdout);
        // If no signal comes, the child ends itself after 30 seconds.
        QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
        QApplication::exec();
        qlt::setUi(&scripted());
        return;
    }

    const QString collection = alien(qlt::test::homeFile("mine.qlt"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child gets this home through the environment and reruns only this test.
    env.insert(kChild, qlt::programHome());
    // What the killed child leaves behind goes with the test.
    QTemporaryDir childTemp;
    env.insert("TMPDIR", childTemp.path());
    child.setProcessEnvironment(env);
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray out;
    // Collects the child's output until the marker and a newline after it have arrived, and
    // returns that line. It returns an empty result if the child ends or two minutes pass.
    const auto line = [&](const QByteArray &marker) -> QByteArray {
        QDeadlineTimer deadline(120000);
        for (;;) {
            out += child.readAllStandardOutput();
            const qsizetype at = out.indexOf(marker);
            // The newline is required, so a line that has only partly arrived is not returned.
            if (at >= 0 && out.indexOf('\n', at) > at)
                return out.mid(at, out.indexOf('\n', at) - at);
            if (deadline.hasExpired() || child.state() == QProcess::NotRunning)
                return {};
            child.waitForReadyRead(100);
        }
    };
    ASSERT_FALSE(line("@@ready").isEmpty()) << out.toStdString() << child.readAllStandardError().toStdString();

    // SIGTERM makes the child ask. It keeps running and has already kept the typing in the
    // recovery file.
    ASSERT_EQ(::kill(pid_t(child.processId()), SIGTERM), 0);
    EXPECT_EQ(line("@@asked").toStdString(), "@@asked The collection has changed. Save the changes?")
        << "the program ended without a word";
    EXPECT_EQ(child.state(), QProcess::Running);
    EXPECT_TRUE(qlt::test::readHomeFile("avattu.$$$").contains("Typed before logout"));
    // The session's end does not wait for an answer.
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(10000);

    QFile::remove(qlt::test::homeFile("resume.qlt"));
    scripted().reset();
    // The next start offers the recovery. Yes takes it, and it reads as resume.qlt, as the single
    // message says.
    scripted().answer(qlt::mrYes);
    ASSERT_EQ(start({collection}), -1);
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja("%fname%", "resume.qlt");
    EXPECT_EQ(scripted().texts(), std::vector<QString>{kieli.hae_muuttujin("IO.Read.CrashRecovery")});
    ASSERT_EQ(korttilista.count(), 2);
    EXPECT_EQ(korttilista[1].nimi, QStringLiteral("Typed before logout"));
    EXPECT_EQ(ohjelma->main()->nimi_kentta->text(), QStringLiteral("Typed before logout"));
    // The recovery leaves the original collection file as it was.
    EXPECT_EQ(savedName(collection), QStringLiteral("Alien")) << "the collection file itself is untouched";
    ohjelma.reset();
    for (const char *name : {"mine.qlt", "resume.qlt", "avattu.$$$"})
        QFile::remove(qlt::test::homeFile(name));
}

// With covers extracted on demand, a collection stopped at the end of a
// session has most of its covers only in its own file. After the recovery the
// covers are shown and saved with the collection, and a resume.qlt the user
// has kept is left as it is.
TEST_F(RealFilesStartupTest, ARecoveredCollectionKeepsItsCoversAndNoFileIsReplaced)
{
    // The same child mode as the test above, reporting only that a box was asked.
    static const char kChild[] = "QLT_RECOVERED_COVERS_CHILD";
    if (const QByteArray childHome = qgetenv(kChild); !childHome.isEmpty()) {
        const QString koti = QString::fromLocal8Bit(childHome);
        qputenv("QUILLOTHEQUE_HOME", childHome);
        qlt::setProgramHome(koti);
        QDir::setCurrent(koti);
        ASSERT_EQ(start({koti + "/mine.qlt"}), -1);
        TMain_form *f = ohjelma->main();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        typeName(f, "Typed before the crash");
        qlt::setUi(nullptr);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                std::printf("@@asked\n");
                std::fflush(stdout);
                poll.stop();
            }
        });
        poll.start(20);
        std::printf("@@ready\n");
        std::fflush(stdout);
        QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
        QApplication::exec();
        qlt::setUi(&scripted());
        return;
    }

    const QString collection = qlt::test::homeFile("mine.qlt");
    const QString kept = qlt::test::homeFile("resume.qlt");
    const QString recovered = qlt::test::homeFile("resume2.qlt");
    QFile::remove(collection);
    // The example collection is copied, with its covers, and made writable.
    ASSERT_TRUE(QFile::copy(qlt::test::homeFile("example.qlt"), collection));
    QFile::setPermissions(collection, QFile::ReadOwner | QFile::WriteOwner);
    // The collection of an earlier recovery, worked in since.
    qlt::test::writeHomeFile("resume.qlt", "Hae Quillotheque\r\nkept by the user\r\n");
    QFile::remove(recovered);
    // Empties the folder of extracted files and turns off extraction at opening. Covers then exist
    // only inside the collection file.
    QDir(qlt::test::homeFile("data/temp")).removeRecursively();
    qlt::test::writeHomeFile("data/preferences.ini", "[Tallennus]\r\nAvaa_kannet_heti=0\r\n");
    QStringList covers;
    {
        // Reads the covers that cards 1 onward name, so the saved archive can be checked for each
        // of them.
        TOmaList l;
        ASSERT_TRUE(lue_kokoelma_hiljaa(collection, l));
        for (qsizetype i = 1; i < l.count(); ++i)
            if (!l[i].kansikuva.isEmpty())
                covers << l[i].kansikuva;
    }
    ASSERT_EQ(covers.size(), 12);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChild, qlt::programHome());
    QTemporaryDir childTemp;
    env.insert("TMPDIR", childTemp.path());
    child.setProcessEnvironment(env);
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray out;
    // Collects the child's output until it contains the marker, the child ends, or two minutes
    // pass.
    const auto seen = [&](const QByteArray &marker) {
        QDeadlineTimer deadline(120000);
        while (!out.contains(marker) && !deadline.hasExpired() && child.state() != QProcess::NotRunning) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
        }
        return out.contains(marker);
    };
    ASSERT_TRUE(seen("@@ready")) << out.toStdString() << child.readAllStandardError().toStdString();
    ASSERT_EQ(::kill(pid_t(child.processId()), SIGTERM), 0);
    ASSERT_TRUE(seen("@@asked")) << out.toStdString();
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(10000);

    scripted().reset();
    scripted().answer(qlt::mrYes);
    ASSERT_EQ(start({collection}), -1);
    // The preferences written above are in effect, so covers are extracted only when needed.
    ASSERT_FALSE(asetukset_form().avaa_kannet_heti.value());
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja("%fname%", "resume2.qlt");
    EXPECT_EQ(scripted().texts(), std::vector<QString>{kieli.hae_muuttujin("IO.Read.CrashRecovery")});
    // The recovered collection has the example's 12 cards plus card 0, with the typed name on card
    // 1, and opens as resume2.qlt.
    ASSERT_EQ(korttilista.count(), 13);
    EXPECT_EQ(korttilista[1].nimi, QStringLiteral("Typed before the crash"));
    EXPECT_EQ(tietokanta_tiedosto, recovered);
    EXPECT_EQ(qlt::test::readHomeFile("resume.qlt"), "Hae Quillotheque\r\nkept by the user\r\n");

    // The cover view shows a cover that the stopped run never extracted.
    TMain_form *f = ohjelma->main();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    // Goes to card 2 and opens its cover. The test waits until the cover timer has stopped and no
    // load is running.
    QTest::mouseClick(f->next_button, Qt::LeftButton);
    QTest::mouseClick(f->kansi_icon, Qt::LeftButton);
    ASSERT_EQ(nykyinen_kortti, 2);
    ASSERT_FALSE(korttilista[2].kansikuva.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([f] { return !f->kansikuva_ajastin->isActive() && !f->kansi_kesken(); }, 5000));
    EXPECT_TRUE(f->kansi_esilla());
    // Only the recovery message has been shown. Showing the cover raised no error.
    EXPECT_EQ(scripted().texts().size(), 1u) << scripted().texts().back().toStdString() << " after the recovery";

    scripted().reset();
    // Ctrl+S goes to the focused widget, or to the main window if nothing has focus. The save must
    // show nothing and leave the collection unchanged.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget *>(f), Qt::Key_S,
                    Qt::ControlModifier);
    EXPECT_TRUE(scripted().texts().empty()) << scripted().texts().front().toStdString();
    EXPECT_FALSE(korttilista.muutettu);
    ohjelma.reset();

    // The saved archive, read back: every cover is in it and is a picture.
    ASSERT_TRUE(QFileInfo(recovered).isFile());
    ASSERT_TRUE(on_arkisto(recovered));
    TOmaList saved;
    ASSERT_TRUE(lue_kokoelma_hiljaa(recovered, saved));
    ASSERT_EQ(saved.count(), 13);
    EXPECT_EQ(saved[1].nimi, QStringLiteral("Typed before the crash"));
    TZLBArchive zip;
    zip.OpenArchive(recovered);
    QStringList unreadable;
    // Every cover named before the crash must be found in the saved archive and decode as an
    // image. Any that fail are collected and reported together.
    for (const QString &cover : covers) {
        const int index = zip.FindFile(cover);
        QBuffer bytes;
        bytes.open(QIODevice::WriteOnly);
        if (index < 0 || !zip.ExtractToStream(index, bytes) || QImage::fromData(bytes.data()).isNull())
            unreadable << cover;
    }
    zip.CloseArchive();
    EXPECT_EQ(unreadable.join(u' ').toStdString(), "");
    EXPECT_EQ(qlt::test::readHomeFile("resume.qlt"), "Hae Quillotheque\r\nkept by the user\r\n");
    for (const QString &file : {collection, kept, recovered, qlt::test::homeFile("avattu.$$$")})
        QFile::remove(file);
}
