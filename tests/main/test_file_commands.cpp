/*
 * Tests the main window's file commands: open, new, merge, quick open, save, save under a name,
 * the oldest-format open and file type registration, with their questions and refusals and what
 * they leave on disk. The fixture writes alpha.qlt (one card) and beta.qlt (two cards) in the test
 * home and opens alpha. TearDown removes every file the tests create. Commands are fired by key,
 * action trigger or menu clicks, with the answers queued on the scripted seam beforehand. Results
 * are read from korttilista, tietokanta_tiedosto and the files themselves. One test installs the
 * real Qt message boxes so Esc and the close box can be driven.
 */
#include "card_editor_fixture.h"

#include "core/ZLIBArchive.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "main/palvelut.h"
#include "platform/qt_interaction.h"
#include "support/shown_texts.h"
#include "support/test_home.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QPlainTextEdit>
#include <QDialog>
#include <QPushButton>
#include <QtEndian>
#include <zlib.h>

using qlt::test::CardEditorTest;
using qlt::test::lisaa_kortti;
using qlt::test::scripted;
using qlt::test::viestit;

namespace {

QString koti(const QString &name)
{
    // The path of a file in the test home folder.
    return qlt::test::homeFile(name);
}

// Writes a collection of cards with these names, then leaves korttilista empty.
void kokoelma(const QString &name, std::initializer_list<const char *> names)
{
    tyhjenna_lista();
    for (const char *n : names)
        lisaa_kortti(QString::fromUtf8(n));
    tallenna_tiedosto(koti(name), korttilista, false);
    korttilista.clear();
}

// A collection file as the collection reader sees it.
TOmaList luettu(const QString &path)
{
    TOmaList l;
    // A failed read is reported as a test failure naming the path; the list is returned anyway.
    EXPECT_TRUE(lue_kokoelma_hiljaa(path, l)) << path.toStdString();
    return l;
}

QByteArray tavut(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the bytes "<missing>", so before-and-after comparisons
    // still work.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The names of a collection file's cards, read into korttilista.
QStringList nimet(const QString &path)
{
    // This replaces the cards in korttilista, so tests call it only after the command under test
    // has finished. Card 0 is left out of the names.
    lue_tiedosto(path, false, false, korttilista);
    QStringList r;
    for (qsizetype i = 1; i < korttilista.count(); ++i)
        r << korttilista[i].nimi;
    return r;
}

// A collection archive whose text member is stored as it is.
void writeStoredCollection(const QString &file, const QByteArray &text)
{
    // Gives a value as four little-endian bytes.
    auto u32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const QByteArray name = "avattu.$$$";
    // The member name, prefixed by its length as one byte, padded to 512 bytes. For the
    // 10-character name that is 11 bytes plus 501 zeros.
    QByteArray entry = char(name.size()) + name;
    entry += QByteArray(512 - entry.size(), '\0');
    // After the name come the text size twice, a zero, the CRC-32 of the text and four bytes
    // starting with 1. The text goes in unchanged.
    entry += u32(quint32(text.size())) + u32(quint32(text.size())) + u32(0)
             + u32(quint32(crc32_z(0, reinterpret_cast<const Bytef *>(text.constData()), z_size_t(text.size()))));
    entry += QByteArray("\1\0\0\0", 4);
    const QByteArray body = text + entry;
    // The trailer holds the CRC-32 of text and entry together, then 1, 1, 0, the text size and 16
    // zero bytes.
    const QByteArray trailer = u32(quint32(crc32_z(0, reinterpret_cast<const Bytef *>(body.constData()), z_size_t(body.size()))))
                               + u32(1) + u32(1) + u32(0) + u32(quint32(text.size())) + QByteArray(16, '\0');
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The whole archive must be written in one go, or the test stops.
    ASSERT_EQ(f.write(body + trailer), body.size() + trailer.size());
}

class FileCommandsTest : public CardEditorTest {
protected:
    void SetUp() override
    {
        CardEditorTest::SetUp();
        // Two collections on disk; alpha is opened, so each test starts with alpha as the
        // collection and its edits unsaved.
        kokoelma("alpha.qlt", {"Alpha"});
        kokoelma("beta.qlt", {"Beta", "Beta 2"});
        avaa("alpha.qlt");
    }
    void TearDown() override
    {
        for (const char *f : {"alpha.qlt", "beta.qlt", "new.qlt", "other.qlt", "resume.qlt", "big.qlt", "avattu.$$$"}) {
            // Owner write access is restored before removing, since some tests make the files
            // read-only. The list includes the working file avattu.$$$.
            QFile::setPermissions(koti(QString::fromLatin1(f)), QFile::ReadOwner | QFile::WriteOwner);
            QFile::remove(koti(QString::fromLatin1(f)));
        }
        CardEditorTest::TearDown();
    }

    void avaa(const QString &name)
    {
        // Reads and shows the file, then marks the cards unchanged and resets the seam, so later
        // checks see only what the test itself caused.
        lue_tiedosto(koti(name), false, false, korttilista);
        form->updatefields();
        korttilista.muutettu = false;
        scripted().reset();
    }

    // Edits the shown card's name as the user would.
    void muokkaa(const QString &name)
    {
        // Focus is given and events processed so the field reacts as to a user. Select all makes
        // the typing replace the old name.
        form->nimi_kentta->setFocus();
        QApplication::processEvents();
        form->nimi_kentta->selectAll();
        QTest::keyClicks(form->nimi_kentta, name);
        ASSERT_TRUE(korttilista.muutettu);
    }

    void ctrl_alt(Qt::Key key)
    {
        // Keys go to the focused widget, or to the form when nothing has focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), key,
                        Qt::ControlModifier | Qt::AltModifier);
    }

    void ctrl(Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), key, Qt::ControlModifier);
    }
};

} // namespace

TEST_F(FileCommandsTest, OpenAsksToSaveAModifiedCollection)
{
    // Answering No and then Yes to the save question in turn.
    for (int answer : {qlt::mrNo, qlt::mrYes}) {
        SCOPED_TRACE(answer);
        avaa("alpha.qlt");
        muokkaa("Edited");
        scripted().answerFile(koti("beta.qlt"));
        scripted().answer(answer);
        ctrl(Qt::Key_A);
        // The question is the second recorded entry. Beta opens either way, and alpha on disk
        // holds "Edited" only after Yes.
        ASSERT_EQ(scripted().count(qlt::test::Shown::Message), 1);
        EXPECT_EQ(scripted().shown()[1].text, kieli.hae("Question.SaveChanges"));
        EXPECT_EQ(scripted().shown()[1].buttons, qlt::Buttons::YesNo);
        EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("Beta"));
        EXPECT_EQ(tietokanta_tiedosto, koti("beta.qlt"));
        EXPECT_FALSE(korttilista.muutettu);
        EXPECT_EQ(nimet(koti("alpha.qlt")), QStringList{answer == qlt::mrYes ? "Edited" : "Alpha"});
    }
}

namespace {

// The program's real message boxes; file dialogs and the rest stay scripted.
class RealMessageBoxes final : public qlt::Interaction {
public:
    // Installing in the constructor and restoring the scripted seam in the destructor limits the
    // real boxes to one scope.
    RealMessageBoxes() { qlt::setUi(this); }
    ~RealMessageBoxes() override { qlt::setUi(&scripted()); }

    int messageDlg(const QString &text, qlt::MsgType type, qlt::Buttons buttons) override
    {
        // Only the two message calls use QtInteraction; every other call goes to the scripted
        // seam.
        return m_real.messageDlg(text, type, buttons);
    }
    void showMessage(const QString &text) override { m_real.showMessage(text); }
    std::optional<QString> openFileName(const qlt::FileDialogRequest &r) override { return scripted().openFileName(r); }
    std::optional<QString> saveFileName(const qlt::FileDialogRequest &r) override { return scripted().saveFileName(r); }
    std::optional<QString> inputBox(const QString &c, const QString &p, const QString &v) override
    {
        return scripted().inputBox(c, p, v);
    }
    int execModal(QDialog &dialog) override { return scripted().execModal(dialog); }
    void beep() override { scripted().beep(); }

private:
    qlt::QtInteraction m_real;
};

} // namespace

// Esc and the box's close button answer nothing at the question: the edits go
// only on a deliberate No. The real box is driven: Esc, then its close box,
// then Yes.
TEST_F(FileCommandsTest, EscAtTheSaveQuestionDiscardsNothing)
{
    struct Case {
        const char *what;
        std::function<void()> run;
    };
    // Both commands lead to the same save question.
    const Case cases[] = {
        {"opening another collection", [&] {
             scripted().answerFile(koti("beta.qlt"));
             ctrl(Qt::Key_A);
         }},
        {"Exit", [&] {
             form->Lopeta_Menu->trigger();
             // The Exit case must end the program's run; the English texts are loaded again
             // afterwards.
             EXPECT_TRUE(form->lopetettu);
             qlt::test::lataa_englanti();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        avaa("alpha.qlt");
        muokkaa("Edited");
        scripted().reset();
        QStringList questions;
        bool stayedAfterEsc = false, stayedAfterCloseBox = false;
        // The real box runs its own event loop, so a 10 ms timer polls inside it for a visible
        // QMessageBox.
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            watch.stop();
            questions << box->text();
            // Esc is pressed, then the close box, and visibility is recorded after each. Yes is
            // clicked last so the command finishes and saves.
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
            QApplication::processEvents();
            stayedAfterEsc = box->isVisible();
            box->close();
            QApplication::processEvents();
            stayedAfterCloseBox = box->isVisible();
            if (QAbstractButton *yes = box->button(QMessageBox::Yes); yes && box->isVisible())
                yes->click();
            // Restarting lets a second box be caught, so the check that exactly one question came
            // also fails on any extra box.
            watch.start(); // any further box is seen too
        });
        {
            RealMessageBoxes real;
            watch.start();
            c.run();
            watch.stop();
        }
        EXPECT_EQ(questions, QStringList{kieli.hae("Question.SaveChanges")});
        EXPECT_TRUE(stayedAfterEsc);
        EXPECT_TRUE(stayedAfterCloseBox);
        // The edit reached the disk only through the final Yes.
        EXPECT_EQ(nimet(koti("alpha.qlt")), QStringList{"Edited"});
    }
}

TEST_F(FileCommandsTest, OpenClosesAShownCardListButQuickOpenAndCancelDoNot)
{
    bool listShown = true;
    int closed = 0;
    // The list hooks are replaced, so the list's visibility is set per case and each close is
    // counted.
    form->komennot.lista_nakyvissa = [&] { return listShown; };
    form->koukut.lista_sulje = [&] { ++closed; };
    struct Case {
        const char *what;
        bool shown;
        std::function<void()> command;
        int closes;
    };
    // Only a completed open with the list shown closes it. A hidden list, a cancelled open and a
    // quick open of the first quick item do not.
    const Case cases[] = {
        {"open", true, [&] { scripted().answerFile(koti("beta.qlt")); ctrl(Qt::Key_A); }, 1},
        {"open with the list hidden", false, [&] { scripted().answerFile(koti("beta.qlt")); ctrl(Qt::Key_A); }, 0},
        {"cancelled open", true, [&] { scripted().answerFile(std::nullopt); ctrl(Qt::Key_A); }, 0},
        {"quick open", true,
         [&] {
             // aboutToShow builds the quick-open items before Tiedosto1 can be triggered.
             emit form->Menu_tiedosto->aboutToShow();
             form->findChild<QAction *>("Tiedosto1")->trigger();
         },
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        avaa("alpha.qlt");
        listShown = c.shown;
        closed = 0;
        c.command();
        EXPECT_EQ(closed, c.closes);
    }
}

TEST_F(FileCommandsTest, OpeningAMissingFileOffersANewOne)
{
    scripted().answerFile(koti("new.qlt"));
    // No to creating the missing file leaves alpha shown and writes nothing.
    scripted().answer(qlt::mrNo);
    form->findChild<QAction *>("Avaa_Menu")->trigger();
    EXPECT_EQ(viestit(), QStringList{kieli.hae("Question.FileNotFoundCreateNew")});
    EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("Alpha"));
    EXPECT_FALSE(QFile::exists(koti("new.qlt")));

    scripted().answerFile(koti("new.qlt"));
    // Esc counts as No here, so the queued Yes is never used and is left to drop.
    scripted().answerEscapeThenYes();
    form->findChild<QAction *>("Avaa_Menu")->trigger(); // Esc is No here
    EXPECT_EQ(scripted().dropQueued(), 1) << "Esc left the question open";
    EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("Alpha"));
    EXPECT_FALSE(QFile::exists(koti("new.qlt")));

    scripted().answerFile(koti("new.qlt"));
    // Yes creates new.qlt and opens it with one blank card showing the name prompt.
    scripted().answer(qlt::mrYes);
    form->findChild<QAction *>("Avaa_Menu")->trigger();
    EXPECT_TRUE(QFile::exists(koti("new.qlt")));
    EXPECT_EQ(tietokanta_tiedosto, koti("new.qlt"));
    EXPECT_EQ(form->nimi_kentta->text(), kieli.hae("Main.GiveMovieName"));

    // Cancel changes nothing.
    scripted().answerFile(std::nullopt);
    form->findChild<QAction *>("Avaa_Menu")->trigger();
    EXPECT_EQ(tietokanta_tiedosto, koti("new.qlt"));
}

TEST_F(FileCommandsTest, CancellingAnOpenKeepsWhatWasTyped)
{
    // Both open items are tried: a cancelled dialog must keep the typed year in the field and in
    // card 1, with the collection still modified.
    for (const char *item : {"Avaa_Menu", "avaa_wanhatietokanta"}) {
        SCOPED_TRACE(item);
        avaa("alpha.qlt");
        form->Vuosi_Kentta->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(form->Vuosi_Kentta, "1984");
        scripted().answerFile(std::nullopt);
        form->findChild<QAction *>(QLatin1String(item))->trigger();
        EXPECT_EQ(form->Vuosi_Kentta->text(), QStringLiteral("1984"));
        EXPECT_EQ(korttilista[1].vuosi, QStringLiteral("1984"));
        EXPECT_TRUE(korttilista.muutettu);
    }
}

TEST_F(FileCommandsTest, NewRefusesAnExistingNameAndAsksAgain)
{
    // Beta and alpha exist and are refused with the same error each time; the third name is
    // accepted.
    scripted().answerFile(koti("beta.qlt"));
    scripted().answerFile(koti("alpha.qlt"));
    scripted().answerFile(koti("new.qlt"));
    form->findChild<QAction *>("Uusi_Menu")->trigger();
    EXPECT_EQ(scripted().count(qlt::test::Shown::SaveFile), 3);
    EXPECT_EQ(viestit(), QStringList(2, kieli.hae("Error.FileAlreadyExistsGiveAnotherFilename")));
    EXPECT_EQ(tietokanta_tiedosto, koti("new.qlt"));
    // The new collection has one card with the name prompt, and the refused beta is untouched.
    EXPECT_EQ(nimet(koti("new.qlt")), QStringList{kieli.hae("Main.GiveMovieName")});
    EXPECT_EQ(nimet(koti("beta.qlt")), QStringList({"Beta", "Beta 2"})) << "the taken file stays";

    // Cancelling after a refusal stops the command.
    avaa("alpha.qlt");
    // One refusal followed by a cancel ends the command, and alpha stays the collection.
    scripted().answerFile(koti("beta.qlt"));
    scripted().answerFile(std::nullopt);
    form->findChild<QAction *>("Uusi_Menu")->trigger();
    EXPECT_EQ(scripted().count(qlt::test::Shown::SaveFile), 2);
    EXPECT_EQ(tietokanta_tiedosto, koti("alpha.qlt"));
}

TEST_F(FileCommandsTest, MergeAppendsAndKeepsTheOpenFile)
{
    scripted().answerFile(koti("beta.qlt"));
    form->findChild<QAction *>("MergeDatabase")->trigger();
    // Beta's two cards come after Alpha as cards 2 and 3 (count 4 with card 0). The collection is
    // modified but still alpha, and no save question is asked.
    ASSERT_EQ(korttilista.count(), 4);
    EXPECT_EQ(korttilista[3].nimi, QStringLiteral("Beta 2"));
    EXPECT_TRUE(korttilista.muutettu);
    EXPECT_EQ(tietokanta_tiedosto, koti("alpha.qlt"));
    EXPECT_EQ(scripted().count(qlt::test::Shown::Message), 0) << "no question to save first";
}

TEST_F(FileCommandsTest, QuickOpenListsTheFirstTenCollectionsByName)
{
    QStringList made;
    // Twelve extra files plus alpha and beta make 14, with mixed-case extensions and a name
    // containing "&".
    for (const char *n : {"k01.qlt", "K02.QLT", "k03.Qlt", "k04.qlt", "k05.qlt", "k06.qlt", "k07.qlt", "k08.qlt",
                          "k09.qlt", "k10.qlt", "k11.qlt", "a&b.qlt"}) {
        made << QString::fromLatin1(n);
        QFile::copy(koti("beta.qlt"), koti(made.back()));
    }
    QDir home(qlt::test::home());
    // The expected items are the first ten in name order ignoring letter case; with "a&b.qlt" that
    // name comes first.
    QStringList expected = home.entryList({"*.qlt"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    ASSERT_GT(expected.size(), 10);
    expected = expected.mid(0, 10);

    emit form->Menu_tiedosto->aboutToShow();
    QStringList shown;
    for (int i = 1; i <= 10; ++i) {
        QAction *a = form->findChild<QAction *>(QStringLiteral("Tiedosto%1").arg(i));
        ASSERT_TRUE(a->isVisible());
        // The menu doubles "&", so "&&" is protected while poista_et_merkki removes the
        // accelerator mark, then restored as "&".
        shown << poista_et_merkki(QString(a->text()).replace("&&", "\x01")).replace("\x01", "&");
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(shown.front(), QStringLiteral("a&b.qlt"));
    EXPECT_TRUE(shown.contains(QStringLiteral("K02.QLT")) && shown.contains(QStringLiteral("k03.Qlt")))
        << "any letter case of the extension: " << shown.join(' ').toStdString();

    // The item opens the file it names, "&" and all.
    form->findChild<QAction *>("Tiedosto1")->trigger();
    EXPECT_EQ(QFileInfo(tietokanta_tiedosto).fileName(), QStringLiteral("a&b.qlt"));
    EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("Beta"));

    // Rebuilt each time: with fewer files the extra items go.
    for (const QString &f : made)
        QFile::remove(koti(f));
    // After the copies are removed only alpha and beta remain, and items past that count are
    // hidden on the next rebuild.
    emit form->Menu_tiedosto->aboutToShow();
    const int left = int(home.entryList({"*.qlt"}, QDir::Files).size());
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(form->findChild<QAction *>(QStringLiteral("Tiedosto%1").arg(i))->isVisible(), i <= left) << i;
}

TEST_F(FileCommandsTest, SaveUpdatesAndSaveUnderANameWritesAFullNewFile)
{
    QStringList written;
    // The service is wrapped to log each save's file name and mode, then the real save runs.
    palvelut().tallenna_tiedosto = [&](const QString &path, bool update) {
        written << QFileInfo(path).fileName() + (update ? " update" : " full");
        TOhjelman_palvelut::tallenna_kokoelma(path, update);
    };
    muokkaa("Saved");
    ctrl(Qt::Key_S);
    // Ctrl+S on the opened file is an update.
    EXPECT_EQ(written, QStringList{"alpha.qlt update"});
    EXPECT_FALSE(korttilista.muutettu);

    scripted().answerFile(koti("other.qlt"));
    form->Tallenna_nimellaClick();
    EXPECT_EQ(tietokanta_tiedosto, koti("other.qlt"));
    ctrl(Qt::Key_S);
    // Saving under a name writes a full file and switches the collection to it; the next Ctrl+S
    // updates the new file.
    EXPECT_EQ(written, QStringList({"alpha.qlt update", "other.qlt full", "other.qlt update"}));
    EXPECT_EQ(nimet(koti("alpha.qlt")), QStringList{"Saved"});
    EXPECT_EQ(nimet(koti("other.qlt")), QStringList{"Saved"});
}

TEST_F(FileCommandsTest, NamelessCardsAreRemovedBeforeSaving)
{
    tyhjenna_lista();
    lisaa_kortti("A");
    // Cards A, a nameless card with a cover path, another nameless card, and D, with the cover
    // file present on disk.
    lisaa_kortti("").kansikuva = "data\\kannet\\55556666.jpg";
    lisaa_kortti("");
    lisaa_kortti("D");
    qlt::test::writeHomeFile("data/kannet/55556666.jpg", "x");
    nykyinen_kortti = 4;
    form->updatefields();
    ctrl(Qt::Key_S);
    // Saving drops both nameless cards, so D (card 4) becomes card 2 and stays shown. The removed
    // card's cover file is deleted.
    EXPECT_EQ(nykyinen_kortti, 2) << "the shown card keeps its place";
    EXPECT_FALSE(QFile::exists(qlt::test::homeFile("data/kannet/55556666.jpg")));
    EXPECT_EQ(nimet(koti("alpha.qlt")), QStringList({"A", "D"}));

    // Saving with an empty name field is refused.
    avaa("alpha.qlt");
    form->nimi_kentta->clear();
    ctrl(Qt::Key_S);
    // A save with the name field emptied is refused with a beep, and the field gets the name
    // prompt back.
    EXPECT_EQ(scripted().beeps(), 1);
    EXPECT_EQ(form->nimi_kentta->text(), kieli.hae("Main.GiveMovieName"));
}

TEST_F(FileCommandsTest, TheOldestFormatOpenWarnsFirst)
{
    scripted().answerFile(std::nullopt);
    // Ctrl+Alt+W first warns with the format range, then opens the file dialog; the cancel keeps
    // alpha.
    ctrl_alt(Qt::Key_W);
    ASSERT_EQ(scripted().shown().size(), 2u);
    EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Warning);
    EXPECT_TRUE(scripted().shown()[0].text.contains("0.1 -> 1.14"));
    EXPECT_EQ(scripted().shown()[1].kind, qlt::test::Shown::OpenFile);
    EXPECT_EQ(tietokanta_tiedosto, koti("alpha.qlt"));
}

TEST_F(FileCommandsTest, RegistrationGoesThroughTheDeveloperMenu)
{
    int registered = 0, removed = 0;
    // Counters stand in for the services, so the developer menu items only have to reach them.
    palvelut().rekisteroi_tiedostotyyppi = [&] { ++registered; };
    palvelut().poista_tiedostotyyppi = [&] { ++removed; };
    form->findChild<QAction *>("DevelRegisterFiletype")->trigger();
    form->findChild<QAction *>("Deregister1")->trigger();
    EXPECT_EQ(registered, 1);
    EXPECT_EQ(removed, 1);
}

TEST_F(FileCommandsTest, AfterAFileDialogTheProgramIsBackInItsFolder)
{
    const QString home = QDir::currentPath();
    for (const char *item : {"Avaa_Menu", "MergeDatabase", "Uusi_Menu"}) {
        SCOPED_TRACE(item);
        // The current folder is moved to temp before each command, and the command must bring it
        // back even when the dialog is cancelled.
        ASSERT_TRUE(QDir::setCurrent(QDir::tempPath())); // as a dialog might leave it
        scripted().answerFile(std::nullopt);
        form->findChild<QAction *>(QLatin1String(item))->trigger();
        EXPECT_EQ(QDir::currentPath(), home);
    }
    EXPECT_EQ(tietokanta_tiedosto, koti("alpha.qlt"));
}

TEST_F(FileCommandsTest, AFieldTypedAsTheCardsEndMarkerStaysInItsCard)
{
    // The text is typed into the original title and into the comment field, and the save must show
    // nothing.
    const QString marker = QStringLiteral("## Seuraava kortti");
    avaa("beta.qlt");
    kirjoita_ja_poistu(form->AlkupNimi_kentta, marker);
    form->Kommentti_Kentta->setFocus();
    QApplication::processEvents();
    kirjoita(form->Kommentti_Kentta, marker);
    ctrl(Qt::Key_S);
    EXPECT_EQ(viestit(), QStringList());

    const TOmaList l = luettu(koti("beta.qlt"));
    // Reading back gives exactly two cards after card 0, so the marker did not split the card.
    ASSERT_EQ(l.count(), 3) << "two cards and no phantom one";
    EXPECT_EQ(l[1].nimi, QStringLiteral("Beta"));
    EXPECT_EQ(l[2].nimi, QStringLiteral("Beta 2"));
    // The stored text keeps a blank after the marker's words.
    EXPECT_EQ(l[1].alkup_nimi, marker + u' ');
    const TKortti &k = l[1];
    // The typed field is stored in kommentit or juoni depending on muistionakyma.
    EXPECT_EQ(k.muistionakyma == 1 ? k.kommentit : k.juoni, marker + u' ');
    // The fields after the marker keep their values.
    EXPECT_TRUE(k.hae_kansi) << "the fields after it are where they were";
    EXPECT_TRUE(k.lainahistoria.isEmpty());

    // Opening and saving again keeps the card whole.
    avaa("beta.qlt");
    korttilista.muutettu = true;
    ctrl(Qt::Key_S);
    ASSERT_EQ(luettu(koti("beta.qlt")).count(), 3);
    EXPECT_EQ(luettu(koti("beta.qlt"))[1].alkup_nimi, marker + u' ');
}

TEST_F(FileCommandsTest, AReadOnlyCollectionIsRefusedAndKept)
{
    // The message expected on a refused save; %1 becomes the target path.
    const QString readOnly = QStringLiteral("Cannot save the collection to %1: the file is read-only, or the working "
                                            "file in the program folder cannot be written.");
    struct Case {
        const char *what;
        std::function<void()> save;
        QString target;
    };
    const Case cases[] = {
        {"Ctrl+S", [&] { ctrl(Qt::Key_S); }, koti("alpha.qlt")},
        {"save under a name", [&] { scripted().answerFile(koti("beta.qlt")); form->Tallenna_nimellaClick(); },
         koti("beta.qlt")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        avaa("alpha.qlt");
        const QByteArray before = tavut(c.target);
        // The target is made read-only for everyone before the edit, so the save must fail.
        ASSERT_TRUE(QFile::setPermissions(c.target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        muokkaa("Edited");
        c.save();
        EXPECT_EQ(viestit(), QStringList{readOnly.arg(c.target)});
        EXPECT_EQ(tavut(c.target), before);
        // The mask 0x7077 leaves out the ReadUser/WriteUser/ExeUser bits, which depend on who runs
        // the test. The file must still be read-only after the refusal.
        EXPECT_EQ(QFile::permissions(c.target) & 0x7077, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        EXPECT_TRUE(korttilista.muutettu);
        EXPECT_EQ(tietokanta_tiedosto, koti("alpha.qlt"));
        // Nothing changed, alpha is still open and modified, and no working file was left behind.
        EXPECT_FALSE(QFile::exists(koti("avattu.$$$")));
        ASSERT_TRUE(QFile::setPermissions(c.target, QFile::ReadOwner | QFile::WriteOwner));
    }
}

TEST_F(FileCommandsTest, AfterCrashRecoveryCtrlSAndExitSaveTheCollection)
{
    struct Case {
        const char *what;
        std::function<void()> save;
        QStringList asked;
    };
    const Case cases[] = {
        {"Ctrl+S", [&] { ctrl(Qt::Key_S); }, {}},
        {"Exit, Yes",
         [&] {
             scripted().answer(qlt::mrYes);
             form->Lopeta_Menu->trigger();
             EXPECT_TRUE(form->lopetettu);
             qlt::test::lataa_englanti();
         },
         {"The collection has changed. Save the changes?"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The working text of an interrupted save is found at the next open.
        QFile::remove(koti("resume.qlt"));
        // A working file with card 0 and a card "Rescued" stands for an interrupted save.
        TOmaList tyo;
        tyo.add(luo_nollakortti());
        tyo.add(std::make_unique<TKortti>()).nimi = QStringLiteral("Rescued");
        qlt::test::writeHomeFile("avattu.$$$", kokoelman_teksti(tyo));
        scripted().reset();
        scripted().answerFile(koti("beta.qlt"));
        scripted().answer(qlt::mrYes);
        ctrl(Qt::Key_A);
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja("%fname%", "resume.qlt");
        // Opening beta finds the working file, says so naming resume.qlt, and opens that as the
        // collection, not yet an archive.
        ASSERT_EQ(viestit(), QStringList{kieli.hae_muuttujin("IO.Read.CrashRecovery")});
        ASSERT_EQ(tietokanta_tiedosto, koti("resume.qlt"));
        ASSERT_FALSE(on_arkisto(koti("resume.qlt")));

        muokkaa("Rescued and saved");
        scripted().reset();
        c.save();
        // Ctrl+S saves silently, while Exit asks the save question, answered Yes. Either way
        // resume.qlt becomes an archive holding the edit.
        EXPECT_EQ(viestit(), c.asked);
        EXPECT_FALSE(korttilista.muutettu);
        EXPECT_TRUE(on_arkisto(koti("resume.qlt")));
        EXPECT_EQ(nimet(koti("resume.qlt")), QStringList{"Rescued and saved"});
    }
}

// A collection whose text deflates a few hundredfold, stored the way a
// program that does not compress writes it: some 75 MB of text, more than the
// archive reader lets an archive of a few hundred kilobytes hold. Ctrl+S and
// Save as... still write archives that open again.
TEST_F(FileCommandsTest, ACollectionWithAHugeTextSavesWithCtrlSAndSaveAsAndOpensAgain)
{
    // 1150 cards, each with the longest plot kPisinArvo allows, as a repeated "la ".
    constexpr int kCards = 1150;
    {
        TOmaList one;
        one.add(luo_nollakortti());
        // The header is the text of a collection with only card 0. Cutting it off after one card
        // is added leaves that card's own text.
        const QByteArray header = kokoelman_teksti(one);
        TKortti &k = one.add(std::make_unique<TKortti>());
        k.nimi = QStringLiteral("Movie");
        k.juoni = QStringLiteral("la ").repeated(kPisinArvo / 3);
        const QByteArray card = kokoelman_teksti(one).sliced(header.size());
        // Header plus 1150 copies of the card, written uncompressed.
        writeStoredCollection(koti("big.qlt"), header + card.repeated(kCards));
    }
    avaa("big.qlt");
    ASSERT_EQ(tietokanta_tiedosto, koti("big.qlt"));
    ASSERT_EQ(korttilista.count(), kCards + 1);
    auto reopened = [&](const QString &file, const QString &firstName) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(viestit(), QStringList());
        EXPECT_FALSE(korttilista.muutettu);
        EXPECT_EQ(tietokanta_tiedosto, file);
        // 4 << 20 is 4,194,304 bytes, far below the raw text, so the save compressed it.
        EXPECT_LT(QFileInfo(file).size(), 4 << 20) << "the text is compressed";
        EXPECT_FALSE(QFile::exists(koti("avattu.$$$")));
        // No temporary files with these names may be left in the home folder.
        EXPECT_TRUE(QDir(qlt::test::home()).entryList({"ZLB*", "*.uusi$$$"}, QDir::Files).isEmpty());
        const TOmaList l = luettu(file);
        ASSERT_EQ(l.count(), kCards + 1);
        EXPECT_EQ(l[1].nimi, firstName);
        EXPECT_EQ(l[kCards].nimi, QStringLiteral("Movie"));
        EXPECT_EQ(l[kCards].juoni, korttilista[kCards].juoni);
    };

    muokkaa("Edited");
    ctrl(Qt::Key_S);
    reopened(koti("big.qlt"), "Edited");

    // Save as...: the File menu by keys, Continue in the options window, a new name.
    muokkaa("Saved as");
    scripted().reset();
    // Return in the options window presses Continue.
    scripted().answerModal([](QDialog &d) {
        QTest::keyClick(&d, Qt::Key_Return);
        return d.result();
    });
    scripted().answerFile(koti("other.qlt"));
    QAction *saveAs = form->findChild<QAction *>("SaveWithOptions");
    // Alt+F opens the File menu, and Down is pressed at most 20 times until SaveWithOptions is the
    // active item.
    QTest::keyClick(form.get(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    for (int i = 0; i < 20 && menu->activeAction() != saveAs; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_EQ(menu->activeAction(), saveAs);
    QTest::keyClick(menu, Qt::Key_Return);
    // Waits until the options window ran once and the save cleared the modified flag.
    ASSERT_TRUE(QTest::qWaitFor([] { return scripted().count(qlt::test::Shown::Modal) == 1 && !korttilista.muutettu; }));
    reopened(koti("other.qlt"), "Saved as");
}
