// The main roads a collector takes, driven by keys and clicks over real
// files: opening, saving, deleting and leaving must never lose or overwrite
// a collection.
#include "card_editor_fixture.h"
#include "program_fixture.h"
#include "skin_fixture.h"

#include "app/paaohjelma.h"
#include "core/asetukset_form_code.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "core/ZLIBArchive.h"
#include "main/kokoelma_komennot.h"
#include "main/palvelut.h"
#include "main/progress_form_code.h"
#include "main/VelaButton.h"
#include "platform/qt_interaction.h"
#include "support/hostile_archives.h"
#include "support/resource_limits.h"
#include "support/shown_texts.h"
#include "support/test_home.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QBuffer>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSet>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <zlib.h>

#include <csignal>
#include <sys/file.h>

using qlt::test::CardEditorTest;
using qlt::test::lisaa_kortti;
using qlt::test::scripted;
using qlt::test::Shown;

namespace {

// Gives the path of name inside the test home, built by homeFile. Every path that the tests
// compare with tietokanta_tiedosto goes through here, so both sides take the same form.
QString koti(const QString &name)
{
    return qlt::test::homeFile(name);
}

// Message boxes and plain messages alike.
QStringList viestit()
{
    // Collects the texts that the scripted interaction has recorded as message boxes or plain
    // messages. Tests call scripted().reset() before a step when they want to check only what that
    // step showed.
    return qlt::test::viestit({Shown::Message, Shown::Plain});
}

// Writes a collection of cards with these names (covers as given), then
// leaves korttilista empty.
void kokoelma(const QString &name, const QStringList &names, const QStringList &covers = {})
{
    // The list is cleared first, so the file holds only these cards. Cover i goes with name i, and
    // value() gives an empty cover path when covers is shorter than names.
    tyhjenna_lista();
    for (qsizetype i = 0; i < names.size(); ++i)
        lisaa_kortti(names[i]).kansikuva = covers.value(i);
    tallenna_tiedosto(koti(name), korttilista, false);
    // The list is emptied after writing, so the file must be opened with avaa before the form
    // shows these cards.
    korttilista.clear();
}

// A collection file read apart from the open one.
struct Luettu {
    // Names and cover paths of cards 1 onward, kept at the same index in both lists.
    QStringList nimet;
    QStringList kannet;
};
Luettu lue_erikseen(const QString &path)
{
    // The file is read into a separate list, which leaves the open collection in korttilista
    // untouched.
    TOmaList l;
    // Slot 0 takes a zero card first, matching the layout of korttilista, where real cards start
    // at index 1.
    l.add(luo_nollakortti());
    lue_tiedosto(path, false, true, l);
    Luettu r;
    // Starting at 1 skips the zero card, so a file of three cards gives three entries.
    for (qsizetype i = 1; i < l.count(); ++i) {
        r.nimet << l[i].nimi;
        r.kannet << l[i].kansikuva;
    }
    return r;
}

QStringList nimet(const QString &path)
{
    return lue_erikseen(path).nimet;
}

// Every test here starts with mine.qlt holding One, Two and Three, opened on card 1 and not marked
// changed.
class MainRoadTest : public CardEditorTest {
protected:
    void SetUp() override
    {
        CardEditorTest::SetUp();
        kokoelma("mine.qlt", {"One", "Two", "Three"});
        avaa("mine.qlt");
    }
    void TearDown() override
    {
        // Turns off the covers-at-open option that some tests switch on, so it does not carry over
        // into the next test.
        asetukset_form().avaa_kannet_heti.set(false);
        // Removes each collection that a test may have written in the home. QFile::remove on a
        // file that is not there just returns false.
        for (const char *f : {"mine.qlt", "broken.qlt", "short.dat", "gone.qlt", "covers.qlt", "fresh.qlt",
                              "created.qlt", "link.qlt", "real/target.qlt"})
            QFile::remove(koti(QString::fromLatin1(f)));
        CardEditorTest::TearDown();
    }

    void avaa(const QString &name)
    {
        // Opens a collection without any dialog. It reads into korttilista, shows card 1, then
        // marks the list unchanged and resets the scripted interaction. After that, a save
        // question or a Ctrl+S reflects only what the test itself does.
        lue_tiedosto(koti(name), false, false, korttilista);
        nykyinen_kortti = 1;
        form->updatefields();
        korttilista.muutettu = false;
        scripted().reset();
    }

    void nappain(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Sends the key where a user's press would land: the focused widget, or the main form when
        // nothing has focus. processEvents then lets the handlers run before the checks.
        QWidget *w = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
        QTest::keyClick(w, key, mods);
        QApplication::processEvents();
    }

    void tyyppaa_nimi(const QString &name)
    {
        // Focus is set and events are processed before selectAll, so the focus-in handling is done
        // by then. The typed text then replaces the whole name.
        form->nimi_kentta->setFocus();
        QApplication::processEvents();
        form->nimi_kentta->selectAll();
        QTest::keyClicks(form->nimi_kentta, name);
    }

    // Text of the card counter label, which the tests compare with Main.CurrentCard followed by "
    // position/total".
    QString kortti_teksti() const { return form->Tietue_label->text(); }
};

} // namespace

// ---------------------------------------------------------------- failed opens

TEST_F(MainRoadTest, AFailedOpenKeepsTheOpenCollectionAndItsFile)
{
    // Each case tries a different failing open. Afterwards the open path, the shown card, the name
    // field and the unchanged flag must all be as they were before the attempt.
    const QString mine = koti("mine.qlt");
    struct Case {
        const char *tapa;
        std::function<void()> avaa;
    } cases[] = {
        {"open a damaged file",
         [this] {
             // 200 bytes of 'x' carry nothing of a collection's layout.
             qlt::test::writeHomeFile("broken.qlt", QByteArray(200, 'x'));
             scripted().answerFile(koti("broken.qlt"));
             // Ctrl+A is the open key in these tests, and the scripted interaction answers its
             // file dialog with broken.qlt.
             nappain(Qt::Key_A, Qt::ControlModifier);
         }},
        {"open a text without its header",
         [this] {
             // The file keeps the first line of a text collection, but no header line follows it.
             qlt::test::writeHomeFile("broken.qlt", "Hae Quillotheque\r\nno header here\r\n" + QByteArray(60, 'y'));
             scripted().answerFile(koti("broken.qlt"));
             nappain(Qt::Key_A, Qt::ControlModifier);
         }},
        {"quick open of a file deleted after the menu was filled",
         [this] {
             // gone.qlt exists while the quick-open menu is filled. The loop finds, among the ten
             // Tiedosto actions, the one labelled gone.qlt. The file is then removed before that
             // entry is triggered.
             QFile::copy(koti("mine.qlt"), koti("gone.qlt"));
             form->tayta_pika_avaa();
             QAction *gone = nullptr;
             for (int i = 1; i <= 10; ++i)
                 if (auto *a = form->findChild<QAction *>(QStringLiteral("Tiedosto%1").arg(i)); a->text() == u"gone.qlt")
                     gone = a;
             ASSERT_NE(gone, nullptr);
             QFile::remove(koti("gone.qlt"));
             gone->trigger();
         }},
        {"oldest-format open of a short file",
         [this] {
             // Two lines are too few for the oldest format, which is opened with Ctrl+Alt+W.
             qlt::test::writeHomeFile("short.dat", "One\r\nDrama\r\n");
             scripted().answerFile(koti("short.dat"));
             nappain(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tapa);
        // Each case rebuilds mine.qlt, reopens it and moves to card 2. A failure that reset the
        // view to card 1 would then show in the counter and the name field.
        kokoelma("mine.qlt", {"One", "Two", "Three"});
        avaa("mine.qlt");
        nykyinen_kortti = 2;
        form->updatefields();
        c.avaa();
        // At least one message must report the failure, whatever its text.
        EXPECT_FALSE(viestit().isEmpty()) << "the failure is reported";
        EXPECT_EQ(tietokanta_tiedosto, mine);
        EXPECT_EQ(kortti_teksti(), kieli.hae("Main.CurrentCard") + " 2/3");
        EXPECT_EQ(form->nimi_kentta->text(), "Two");
        EXPECT_FALSE(korttilista.muutettu);

        // Typing and saving afterwards proves the collection is still bound to mine.qlt: the save
        // must land there with only card 2 renamed.
        tyyppaa_nimi("Typed");
        nappain(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(nimet(mine), QStringList({"One", "Typed", "Three"}));
    }
}

TEST_F(MainRoadTest, OneDamagedCoverCostsOnlyThatCover)
{
    // Covers are extracted while the collection opens, so the damaged member is met during the
    // Ctrl+A below.
    asetukset_form().avaa_kannet_heti.set(true);
    QStringList covers;
    for (int i = 1; i <= 3; ++i) {
        // Three cover files, each with its own many-line text. The cards store backslash paths,
        // while the files are written with forward slashes.
        covers << QStringLiteral("data\\temp\\7000000%1.jpg").arg(i);
        QByteArray kuva;
        for (int j = 0; j < 300; ++j)
            kuva += "cover " + QByteArray::number(i) + " line " + QByteArray::number(j * j) + "\n";
        qlt::test::writeHomeFile(QStringLiteral("data/temp/7000000%1.jpg").arg(i), kuva);
    }
    // Saving packs the three covers into covers.qlt as members named by the cards' cover paths;
    // FindFile on those names is used below.
    kokoelma("covers.qlt", {"A", "B", "C"}, covers);
    // Damage the middle of the second cover's member.
    QByteArray tavut = qlt::test::readHomeFile("covers.qlt");
    {
        // The archive is opened only to read the second cover's offset and stored size.
        // ASSERT_FALSE(e.Raw) requires that member to be stored compressed, and its stored bytes
        // in the copy are then all set to 0xFF.
        TZLBArchive a;
        a.SavePaths = true;
        a.OpenArchive(koti("covers.qlt"));
        const TZLBFileEntry e = a.GetFileEntry(a.FindFile("data\\temp\\70000002.jpg"));
        a.CloseArchive();
        ASSERT_FALSE(e.Raw);
        for (quint32 i = e.Offset; i < e.Offset + e.StoredSize; ++i)
            tavut[qsizetype(i)] = char(0xFF);
    }
    // The archive's own check sum still fits: only the member is bad.
    const qsizetype ilman = tavut.size() - 36;
    // zlib's crc32 is taken over every byte except the last 36. It is written little-endian into
    // the first four of those 36 bytes, so the file as a whole still checks out and only the
    // member is bad.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(tavut.constData()), uInt(ilman)));
    for (int i = 0; i < 4; ++i)
        tavut[ilman + i] = char((crc >> (8 * i)) & 0xFF);
    qlt::test::writeHomeFile("covers.qlt", tavut);
    // With the extracted covers deleted, the open must extract each one again from the archive.
    QDir(koti("data/temp")).removeRecursively();

    scripted().answerFile(koti("covers.qlt"));
    nappain(Qt::Key_A, Qt::ControlModifier);
    // Exactly one message is expected, naming card 2, the card whose cover failed; the view still
    // opens at card 1 of 3.
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%cardnum%"), QStringLiteral("2"));
    EXPECT_EQ(viestit(), QStringList{kieli.hae_muuttujin(QStringLiteral("Error.IO.ExtractAllCovers"))});
    EXPECT_EQ(tietokanta_tiedosto, koti("covers.qlt"));
    EXPECT_EQ(kortti_teksti(), kieli.hae("Main.CurrentCard") + " 1/3");
    // The covers of cards 1 and 3 are extracted despite the failure in between.
    EXPECT_TRUE(QFile::exists(koti("data/temp/70000001.jpg")));
    EXPECT_TRUE(QFile::exists(koti("data/temp/70000003.jpg")));

    // The save after the partial failure must keep card 2's cover path and keep all three members
    // in the archive, the damaged one's name included.
    tyyppaa_nimi("A2");
    nappain(Qt::Key_S, Qt::ControlModifier);
    const Luettu l = lue_erikseen(koti("covers.qlt"));
    EXPECT_EQ(l.nimet, QStringList({"A2", "B", "C"}));
    EXPECT_EQ(l.kannet, covers) << "the damaged card keeps its cover path";
    TZLBArchive a;
    a.OpenArchive(koti("covers.qlt"));
    for (const QString &c : covers)
        EXPECT_GE(a.FindFile(c), 0) << c.toStdString();
    a.CloseArchive();
}

// Hundreds of cards with one cover problem each: merging 300 cards whose
// cover a card of the open collection has, and opening a file of version 1.00
// whose 300 cards share a damaged cover (extracted at once or not), each show
// one box that counts and names the cards, within the bound of any file.
TEST_F(MainRoadTest, HundredsOfCoverProblemsComeAsOneBox)
{
    // The open collection's single card names jaettu, a cover that the cards from sharedcover.qlt
    // also name.
    const QString jaettu = QStringLiteral("data\\temp\\33333333.jpg");
    qlt::test::writeHomeFile(QStringLiteral("data/temp/33333333.jpg"), "the open collection's cover");
    kokoelma("covers.qlt", {"Mine"}, {jaettu});
    // Sets the message variables the test expects. The first ten card numbers from eka, joined
    // with commas, go into IO.Cards.AndMore with a %count% of 290. That text then becomes
    // %cardnum%, with a %count% of 300. For eka 2 the list reads 2, 3, …, 11, and 10 listed plus
    // 290 more makes 300.
    const auto luettelo = [](int eka) {
        QStringList n;
        for (int i = eka; i < eka + 10; ++i)
            n << QString::number(i);
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%cardnum%"), n.join(QStringLiteral(", ")));
        kieli.lisaa_muuttuja(QStringLiteral("%count%"), QStringLiteral("290"));
        const QString numerot = kieli.hae_muuttujin(QStringLiteral("IO.Cards.AndMore"));
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%cardnum%"), numerot);
        kieli.lisaa_muuttuja(QStringLiteral("%count%"), QStringLiteral("300"));
    };
    // Merged cards come after the one open card, so their numbers start at 2.
    luettelo(2);
    const QString ilman_kantta = kieli.hae_muuttujin(QStringLiteral("Error.IO.Read.JoinDBCards"));
    // Opened cards start at 1. The expected box joins the conversion notice and the cover report
    // with two carriage returns.
    luettelo(1);
    const QString muunnettu =
        kieli.hae(QStringLiteral("IO.OldDBConvert")) + QStringLiteral("\r\r") + kieli.hae_muuttujin(QStringLiteral("Error.IO.ExtractAllCoversCards"));

    const struct {
        const char *tapa;
        const char *arkisto;
        bool kannet_heti;
        QString viesti;
        // Expected card count without the zero card: 301 after merging 300 cards into the one open
        // card, 300 after opening.
        qsizetype kortteja;
    } cases[] = {
        {"merge", "sharedcover.qlt", false, ilman_kantta, 301},
        {"merge, covers at open", "sharedcover.qlt", true, ilman_kantta, 301},
        {"open", "oldshared.qlt", false, muunnettu, 300},
        {"open, covers at open", "oldshared.qlt", true, muunnettu, 300},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tapa);
        asetukset_form().avaa_kannet_heti.set(c.kannet_heti);
        avaa("covers.qlt");
        scripted().answerFile(qlt::test::hostileArchive(c.arkisto));
        // CPU time is measured around the action. Within the block, raja caps the address space at
        // 600 MiB (600 << 20 bytes).
        const qint64 cpu = qlt::test::processCpuMs();
        {
            const qlt::test::AddressSpaceLimit raja(qint64(600) << 20);
            // The merge goes through the MergeDatabase action, and the open through Ctrl+A.
            if (QByteArrayView(c.arkisto) == "sharedcover.qlt")
                form->findChild<QAction *>("MergeDatabase")->trigger();
            else
                nappain(Qt::Key_A, Qt::ControlModifier);
        }
        // The whole action may use at most 10 000 ms of CPU.
        EXPECT_LE(qlt::test::processCpuMs() - cpu, 10000);
        // Only one box may appear, counting both kinds together.
        EXPECT_EQ(scripted().count(Shown::Message) + scripted().count(Shown::Plain), 1);
        EXPECT_EQ(viestit(), QStringList{c.viesti});
        ASSERT_EQ(korttilista.count(), c.kortteja + 1);
        // After a merge, card 1 is the user's own card with jaettu and the last merged card has no
        // cover. After an open, card 1 and card 300 name the same cover path.
        EXPECT_EQ(korttilista[1].kansikuva, c.kortteja == 301 ? jaettu : QStringLiteral("data\\temp\\20260003.jpg"));
        EXPECT_EQ(korttilista[c.kortteja].kansikuva, c.kortteja == 301 ? QString() : korttilista[1].kansikuva);
    }
}

// ---------------------------------------------------------------- new names

TEST_F(MainRoadTest, OpenAndNewTakeANameThatDoesNotExist)
{
    // File > New with a new name makes the collection.
    scripted().answerFile(koti("fresh.qlt"));
    // File > New with fresh.qlt writes the collection at once. Its one card carries the default
    // name text Main.GiveMovieName.
    form->findChild<QAction *>("Uusi_Menu")->trigger();
    ASSERT_EQ(scripted().count(Shown::SaveFile), 1);
    // The request is kept so a real dialog can be built from it below.
    const qlt::FileDialogRequest uusi = scripted().shown().front().request;
    EXPECT_EQ(tietokanta_tiedosto, koti("fresh.qlt"));
    EXPECT_EQ(nimet(koti("fresh.qlt")), QStringList{kieli.hae("Main.GiveMovieName")});

    // Open with a new name asks whether to make it.
    scripted().reset();
    // mrYes answers the question about making the missing file, so created.qlt is made and becomes
    // the open collection.
    scripted().answerFile(koti("created.qlt"));
    scripted().answer(qlt::mrYes);
    nappain(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(scripted().count(Shown::OpenFile), 1);
    const qlt::FileDialogRequest avaus = scripted().shown().front().request;
    EXPECT_EQ(viestit(), QStringList{kieli.hae("Question.FileNotFoundCreateNew")});
    EXPECT_EQ(tietokanta_tiedosto, koti("created.qlt"));
    EXPECT_TRUE(QFile::exists(koti("created.qlt")));

    // The real dialogs for these requests take a name that does not exist;
    // New's own check refuses taken names, so Qt does not ask to overwrite.
    std::unique_ptr<QFileDialog> d(qlt::makeFileDialog(uusi, true));
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(d->testOption(QFileDialog::DontConfirmOverwrite));
    d.reset(qlt::makeFileDialog(avaus, false));
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
    // AnyFile lets the open dialog accept a name that does not exist yet.
    EXPECT_EQ(d->fileMode(), QFileDialog::AnyFile);
    // Merge and the oldest-format open still want an existing file.
    scripted().reset();
    // No file is given back, so the merge has nothing to read. Its request is still recorded, and
    // the check below needs only that.
    scripted().answerFile(std::nullopt);
    form->findChild<QAction *>("MergeDatabase")->trigger();
    ASSERT_EQ(scripted().count(Shown::OpenFile), 1);
    d.reset(qlt::makeFileDialog(scripted().shown().front().request, false));
    // Unlike the plain open, the merge dialog accepts only an existing file.
    EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
}

// ---------------------------------------------------------------- edits kept

TEST_F(MainRoadTest, AnOpenGridCellIsStoredWithTheCard)
{
    struct Case {
        const char *tapa;
        std::function<void()> tee;
    } cases[] = {
        {"next card and back", [this] {
             // Next and then Prev shows card 1 again before the save.
             QTest::mouseClick(form->next_button, Qt::LeftButton);
             QTest::mouseClick(form->prev_button, Qt::LeftButton);
             nappain(Qt::Key_S, Qt::ControlModifier);
         }},
        {"save", [this] { nappain(Qt::Key_S, Qt::ControlModifier); }},
        {"open another collection, saving first", [this] {
             // Opens mine.qlt itself with Yes to the save question. The first message must be that
             // question, and the save must carry the cell text.
             scripted().answerFile(koti("mine.qlt"));
             scripted().answer(qlt::mrYes);
             form->findChild<QAction *>("Avaa_Menu")->trigger();
             EXPECT_EQ(viestit().value(0), kieli.hae("Question.SaveChanges"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tapa);
        kokoelma("mine.qlt", {"One", "Two", "Three"});
        avaa("mine.qlt");
        // The grid is shown so its cells have geometry. The centre of row 2, column 1 must lie
        // within the viewport for the click to hit that cell.
        QTableWidget *grid = form->custom_kentat_grid;
        grid->show();
        const QRect solu = grid->visualItemRect(grid->item(2, 1));
        ASSERT_TRUE(grid->viewport()->rect().contains(solu.center()));
        // The click selects the cell and the 'i' opens an editor on it. The editor, a child of the
        // viewport, then takes the rest, so the text reads "in the cell" while the editor is still
        // open.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, solu.center());
        QTest::keyClick(grid, 'i');
        QWidget *muokkain = QApplication::focusWidget();
        ASSERT_NE(muokkain, nullptr);
        ASSERT_EQ(muokkain->parentWidget(), grid->viewport()) << "a cell editor is open";
        QTest::keyClicks(muokkain, "n the cell");
        // Whatever the case does, the file read back must hold the text in card 1's lisatieto[2],
        // though the editor was never closed.
        c.tee();
        TOmaList l;
        l.add(luo_nollakortti());
        lue_tiedosto(koti("mine.qlt"), false, true, l);
        ASSERT_EQ(l.count(), 4);
        EXPECT_EQ(l[1].lisatieto[2], "in the cell");
    }
}

TEST_F(MainRoadTest, LongValuesSurviveBeingShownAndStored)
{
    tyhjenna_lista();
    // Values of 40 000, 50 000 and 33 000 characters. The second card lets the form step away and
    // back, so card 1's values are shown in the fields and taken back from them.
    TKortti &k = lisaa_kortti(QString(40000, u'n'));
    k.paanayttelijat = QString(50000, u'c');
    k.lisatieto[0] = QString(33000, u's');
    lisaa_kortti("Other");
    tallenna_tiedosto(koti("mine.qlt"), korttilista, false);
    avaa("mine.qlt");
    QTest::mouseClick(form->next_button, Qt::LeftButton);
    QTest::mouseClick(form->prev_button, Qt::LeftButton);
    // The flag is set by hand so Ctrl+S writes, though nothing was typed.
    korttilista.muutettu = true;
    nappain(Qt::Key_S, Qt::ControlModifier);
    TOmaList l;
    l.add(luo_nollakortti());
    lue_tiedosto(koti("mine.qlt"), false, true, l);
    // Two cards plus the zero card. Each value must keep its full length after being shown and
    // saved.
    ASSERT_EQ(l.count(), 3);
    EXPECT_EQ(l[1].nimi.size(), 40000);
    EXPECT_EQ(l[1].paanayttelijat.size(), 50000);
    EXPECT_EQ(l[1].lisatieto[0].size(), 33000);
}

TEST_F(MainRoadTest, UndoAfterASaveIsAChangeToSave)
{
    tyyppaa_nimi("Changed");
    nappain(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(nimet(koti("mine.qlt")), QStringList({"Changed", "Two", "Three"}));
    // The save has cleared the flag. Undo then brings the name back to One and sets the flag
    // again, while the file still says Changed.
    ASSERT_FALSE(korttilista.muutettu);
    form->menu_undo->trigger();
    EXPECT_EQ(form->nimi_kentta->text(), "One");
    EXPECT_TRUE(korttilista.muutettu);
    scripted().answer(qlt::mrYes);
    // With Yes queued, ask4save saves and returns true, and the file goes back to One.
    EXPECT_TRUE(ask4save());
    EXPECT_EQ(viestit(), QStringList{kieli.hae("Question.SaveChanges")});
    EXPECT_EQ(nimet(koti("mine.qlt")), QStringList({"One", "Two", "Three"}));
}

// ---------------------------------------------------------------- nameless cards

TEST_F(MainRoadTest, ANamelessCardWithTypingIsNeverDroppedBySavingAtExitOrOpen)
{
    // F6, clear the name, type the cast: the save question's Yes stops on it.
    nappain(Qt::Key_F6);
    ASSERT_EQ(korttilista.count(), 5);
    // The cast is typed and left, then the name is cleared, which leaves a card with content but
    // no name.
    kirjoita_ja_poistu(form->paanayttelijat_kentta, "Bob");
    form->nimi_kentta->setFocus();
    form->nimi_kentta->clear();

    scripted().reset();
    scripted().answerFile(koti("mine.qlt"));
    // Open with Yes to saving: the save stops on the nameless card and beeps once. It puts the
    // default name text back into the field, writes nothing, and card 4 stays shown.
    scripted().answer(qlt::mrYes);
    nappain(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(nykyinen_kortti, 4) << "the nameless card stays shown";
    EXPECT_EQ(form->paanayttelijat_kentta->text(), "Bob");
    EXPECT_EQ(scripted().beeps(), 1);
    EXPECT_EQ(form->nimi_kentta->text(), kieli.hae("Main.GiveMovieName"));
    EXPECT_EQ(nimet(koti("mine.qlt")), QStringList({"One", "Two", "Three"})) << "nothing was saved";

    // Exit: the program stays open on the card.
    form->nimi_kentta->clear();
    korttilista.muutettu = true;
    scripted().reset();
    scripted().answer(qlt::mrYes);
    form->Lopeta_Menu->trigger();
    EXPECT_FALSE(form->lopetettu);
    ASSERT_EQ(korttilista.count(), 5);
    EXPECT_EQ(korttilista[4].paanayttelijat, "Bob");

    // Named, it is saved with the others; a blank nameless card goes quietly.
    tyyppaa_nimi("Bob's film");
    nappain(Qt::Key_F6);
    form->nimi_kentta->clear();
    scripted().reset();
    scripted().answer(qlt::mrYes);
    EXPECT_TRUE(ask4save());
    EXPECT_EQ(nimet(koti("mine.qlt")), QStringList({"One", "Two", "Three", "Bob's film"}));
}

// ---------------------------------------------------------------- keys

TEST_F(MainRoadTest, AFunctionKeyActsOncePerPress)
{
    // A modal window takes the focus; the key must not come back to the
    // main window from its parents afterwards.
    int etsi = 0, sort = 0;
    // The stub commands count their calls and clear the focus, as a modal window taking it would.
    // A count of two would mean the key reached the main window a second time through a parent.
    form->komennot.etsi_nayta = [&] {
        ++etsi;
        if (QWidget *w = QApplication::focusWidget())
            w->clearFocus();
    };
    form->komennot.sort_nayta = [&] {
        ++sort;
        if (QWidget *w = QApplication::focusWidget())
            w->clearFocus();
    };
    // F3 and F4 are each pressed once from the name field.
    for (Qt::Key key : {Qt::Key_F3, Qt::Key_F4}) {
        form->nimi_kentta->setFocus();
        QApplication::processEvents();
        nappain(key);
    }
    EXPECT_EQ(etsi, 1);
    EXPECT_EQ(sort, 1);

    // F5 with the real question box, answered Yes.
    qlt::QtInteraction oikea;
    qlt::setUi(&oikea);
    int kysymyksia = 0;
    QTimer vastaaja;
    // Every 10 ms the timer looks for an active modal message box and clicks its Yes. The counter
    // shows how often F5 asked.
    QObject::connect(&vastaaja, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ++kysymyksia;
            box->button(QMessageBox::Yes)->click();
        }
    });
    vastaaja.start(10);
    form->nimi_kentta->setFocus();
    QApplication::processEvents();
    nappain(Qt::Key_F5);
    vastaaja.stop();
    // The scripted interaction is put back before the checks.
    qlt::setUi(&scripted());
    EXPECT_EQ(kysymyksia, 1);
    // Card 1 was deleted, which leaves Two and Three.
    ASSERT_EQ(korttilista.count(), 3);
    EXPECT_EQ(korttilista[1].nimi, "Two");
    EXPECT_EQ(korttilista[2].nimi, "Three");
}

// ---------------------------------------------------------------- cover files

TEST_F(MainRoadTest, OnlyTheProgramsOwnUnsharedCoverFilesAreDeleted)
{
    // The files include a collection, a language file, a cover that another card names, and one
    // that only the doomed card names.
    qlt::test::writeHomeFile("keepme.qlt", "collection");
    qlt::test::writeHomeFile("data/lang/Keep.lang", "texts");
    qlt::test::writeHomeFile("data/kannet/80000001.jpg", "shared");
    qlt::test::writeHomeFile("data/kannet/80000002.jpg", "own");
    // poistuu says whether the doomed card's cover file must be gone. It is true only for the file
    // under data\kannet that no other card names.
    const struct {
        const char *kansi;
        const char *tiedosto;
        bool poistuu;
    } cases[] = {
        {"keepme.qlt", "keepme.qlt", false},
        {"data\\lang\\Keep.lang", "data/lang/Keep.lang", false},
        {"data\\kannet\\80000001.jpg", "data/kannet/80000001.jpg", false}, // another card names it
        {"data\\kannet\\80000002.jpg", "data/kannet/80000002.jpg", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kansi);
        // Each cover is tried twice: once with the card deleted by F5, once with its name cleared
        // so the save drops it.
        for (bool nimeton : {false, true}) {
            // The file is rewritten on each pass because an earlier pass may have removed it.
            qlt::test::writeHomeFile(QString::fromLatin1(c.tiedosto), "x");
            tyhjenna_lista();
            lisaa_kortti("Keeper").kansikuva = QStringLiteral("data\\kannet\\80000001.jpg");
            lisaa_kortti("Doomed").kansikuva = QString::fromLatin1(c.kansi);
            lisaa_kortti("Last");
            tallenna_tiedosto(koti("mine.qlt"), korttilista, false);
            avaa("mine.qlt");
            if (nimeton) {
                // The save drops a card whose name is gone and that holds no typing.
                korttilista[2].nimi.clear();
                nappain(Qt::Key_S, Qt::ControlModifier);
            } else {
                // Shows the Doomed card, deletes it with Yes to the question, then saves.
                nykyinen_kortti = 2;
                form->updatefields();
                scripted().answer(qlt::mrYes);
                nappain(Qt::Key_F5);
                nappain(Qt::Key_S, Qt::ControlModifier);
            }
            EXPECT_EQ(nimet(koti("mine.qlt")), QStringList({"Keeper", "Last"}));
            // A cover the reopened collection holds is extracted again when asked for.
            pura_kaikki_kannet(false);
            EXPECT_NE(QFile::exists(koti(QString::fromLatin1(c.tiedosto))), c.poistuu) << "nameless " << nimeton;
            EXPECT_TRUE(QFile::exists(koti("data/kannet/80000001.jpg")));
        }
    }
    QFile::remove(koti("keepme.qlt"));
    QFile::remove(koti("data/lang/Keep.lang"));
}

// A stranger's card merged in names a cover of the user's other collection
// in data\kannet: deleting the card leaves that file alone.
TEST_F(MainRoadTest, DeletingAStrangersCardLeavesTheUsersOtherCoverAlone)
{
    qlt::test::writeHomeFile("data/kannet/80000009.jpg", "another collection's cover");
    avaa("mine.qlt");
    // A minimal text collection with one card named Stranger. Thirty-three empty lines follow the
    // name, then the cover path.
    const QByteArray vieras = "Hae Quillotheque\r\nTietokanta tallennettu ohjelman versiolla=1.38\r\nKortteja=1\r\n"
                              "Riveja=53\r\n## Tietokanta alkaa t\xe4st\xe4\r\nStranger\r\n"
                              + QByteArray(33, '\r').replace("\r", "\r\n") + "data\\kannet\\80000009.jpg\r\n";
    qlt::test::writeHomeFile("stranger.qlt", vieras);
    // Read in after the open cards, the stranger becomes card 4 and keeps its cover path.
    lue_tiedosto(koti("stranger.qlt"), true, false, korttilista);
    ASSERT_EQ(korttilista.count(), 5);
    ASSERT_EQ(korttilista[4].kansikuva, "data\\kannet\\80000009.jpg");
    nykyinen_kortti = 4;
    form->updatefields();
    scripted().reset();
    scripted().answer(qlt::mrYes);
    // Deleting card 4 and saving leaves the three own cards, and must not touch the other
    // collection's cover file.
    nappain(Qt::Key_F5);
    nappain(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(nimet(koti("mine.qlt")), QStringList({"One", "Two", "Three"}));
    EXPECT_EQ(qlt::test::readHomeFile("data/kannet/80000009.jpg"), "another collection's cover");
    QFile::remove(koti("stranger.qlt"));
    QFile::remove(koti("data/kannet/80000009.jpg"));
}

// ---------------------------------------------------------------- saving

TEST_F(MainRoadTest, SavingThroughALinkWritesTheFileItPointsAt)
{
    QDir().mkpath(koti("real"));
    kokoelma("real/target.qlt", {"Linked"});
    // link.qlt is a symbolic link to real/target.qlt.
    ASSERT_TRUE(QFile::link(koti("real/target.qlt"), koti("link.qlt")));
    // Both saves go through the link: Ctrl+S to the open path, and Save As answered with the
    // link's own name.
    for (bool saveAs : {false, true}) {
        SCOPED_TRACE(saveAs ? "save under the link's name" : "save");
        avaa("link.qlt");
        tyyppaa_nimi(saveAs ? "Saved as" : "Saved");
        if (saveAs) {
            scripted().answerFile(koti("link.qlt"));
            form->Tallenna_nimellaClick();
        } else {
            nappain(Qt::Key_S, Qt::ControlModifier);
        }
        // The link must stay a link, the target must get the new name, and the open path must
        // remain the link's.
        EXPECT_TRUE(QFileInfo(koti("link.qlt")).isSymLink());
        EXPECT_EQ(nimet(koti("real/target.qlt")), QStringList{saveAs ? "Saved as" : "Saved"});
        EXPECT_EQ(tietokanta_tiedosto, koti("link.qlt"));
    }
    QDir(koti("real")).removeRecursively();
}

TEST_F(MainRoadTest, SavingAMissingCollectionCreatesIt)
{
    // The open path is pointed at a file that does not exist, while the cards from mine.qlt stay
    // in the list.
    tietokanta_tiedosto = koti("created.qlt");
    tyyppaa_nimi("First of many");
    nappain(Qt::Key_S, Qt::ControlModifier);
    // The save must create the file without any message and clear the flag.
    EXPECT_TRUE(viestit().isEmpty()) << viestit().join('|').toStdString();
    EXPECT_EQ(nimet(koti("created.qlt")), QStringList({"First of many", "Two", "Three"}));
    EXPECT_FALSE(korttilista.muutettu);
}

// Ctrl+S onto a disk too full for the text, or for the packed file, says the
// disk is full (no unknown I/O error, no damaged file), keeps the file and
// the typing, and leaves no working text: the next save and the next open
// go on without a word about a crash.
TEST_F(MainRoadTest, AFullDiskIsNamedAndAFailedSaveLeavesNoWorkingText)
{
    // A 300 KiB cover of pseudo-random bytes: each step of a fixed-seed generator starting at 11
    // gives its top byte. The cover goes on card 1 only.
    QByteArray kuva(300 * 1024, Qt::Uninitialized);
    quint32 x = 11;
    for (char &c : kuva)
        c = char((x = x * 1103515245u + 12345u) >> 24);
    qlt::test::writeHomeFile("data/temp/10000001.jpg", kuva);
    kokoelma("mine.qlt", {"One", "Two", "Three"}, {"data\\temp\\10000001.jpg"});
    const QString mine = koti("mine.qlt");
    // Snapshot of the file, which every failed save must leave byte for byte.
    const QByteArray ennen = qlt::test::readHomeFile("mine.qlt");
    kieli.tyhjenna_muuttujat();
    // The expected message names the full path of mine.qlt through %fname%.
    kieli.lisaa_muuttuja("%fname%", mine);
    const QString taynna = kieli.hae_muuttujin("Error.IO.Write.DiskFull");

    // A limit of 0 stops the first write. 150 KiB lets a small write through but not a packed file
    // that holds the 300 KiB cover.
    for (const qint64 raja : {qint64(0), qint64(150 * 1024)}) {
        SCOPED_TRACE(raja);
        avaa("mine.qlt");
        tyyppaa_nimi("Typed");
        {
            // The limit holds only while this block runs the save.
            const qlt::test::FileSizeLimit levy(raja);
            nappain(Qt::Key_S, Qt::ControlModifier);
        }
        // Each failure shows only the disk-full message; the file, the flag and the typed name all
        // stay.
        EXPECT_EQ(viestit(), QStringList{taynna});
        EXPECT_EQ(qlt::test::readHomeFile("mine.qlt"), ennen);
        EXPECT_TRUE(korttilista.muutettu);
        EXPECT_EQ(form->nimi_kentta->text(), "Typed");
        // avattu.$$$ is the name of the text member in the archive. No file of that name may be
        // left in the home after a failure.
        EXPECT_FALSE(QFile::exists(koti("avattu.$$$")));
    }

    // With no limit the save goes through. Reopening then shows no message, so no leftover is
    // reported.
    scripted().reset();
    nappain(Qt::Key_S, Qt::ControlModifier);
    scripted().answerFile(mine);
    nappain(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(viestit().isEmpty()) << viestit().join('|').toStdString();
    EXPECT_EQ(nimet(mine), QStringList({"Typed", "Two", "Three"}));
    EXPECT_EQ(form->nimi_kentta->text(), "Typed");
}

// An archive writer killed part-way, in this run or an earlier one, leaves
// its temporary file beside the collection; the next save removes it, and
// keeps the file of a writer still at work, which holds its lock.
TEST_F(MainRoadTest, TheNextSaveRemovesWhatAKilledWriterLeftAndKeepsAWriterAtWork)
{
    // 32 MiB of random noise from seed 7 gives the packer a long job, so its temporary file can be
    // caught while it writes. The buffer is freed once written.
    QByteArray kohina(32 << 20, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(kohina.data()), kohina.size() / 4);
    qlt::test::writeHomeFile("noise.bin", kohina);
    kohina.clear();
    // Lists the ZLB*.tmp files in the home; the names present beforehand are kept aside.
    const auto jaanteet = [] { return QDir(qlt::test::home()).entryList({QStringLiteral("ZLB*.tmp")}, QDir::Files); };
    const QStringList ennen = jaanteet();
    QProcess packer;
    // zlbtool from the staged bin folder packs noise.bin into other.qlt.
    packer.start(QStringLiteral(QLT_STAGE_DIR "/../bin/zlbtool"), {QStringLiteral("create"), koti("other.qlt"), koti("noise.bin")});
    ASSERT_TRUE(packer.waitForStarted());
    // Waits up to 20 s for a new ZLB*.tmp, then kills the packer with SIGKILL, so it never reaches
    // its own cleanup.
    ASSERT_TRUE(QTest::qWaitFor([&] { return jaanteet().size() > ennen.size(); }, 20000));
    ::kill(pid_t(packer.processId()), SIGKILL);
    ASSERT_TRUE(packer.waitForFinished());
    // Only the file that appeared during the run counts as the killed writer's leftover; exactly
    // one must remain.
    QStringList tapetut = jaanteet();
    for (const QString &f : ennen)
        tapetut.removeAll(f);
    ASSERT_EQ(tapetut.size(), 1);

    // A file dated a day back stands for what a killed save of an earlier run left.
    qlt::test::writeHomeFile("ZLB1A2B3C.tmp", "left by a killed save of an earlier run");
    QFile vanha(koti("ZLB1A2B3C.tmp"));
    ASSERT_TRUE(vanha.open(QIODevice::ReadWrite));
    vanha.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime);
    vanha.close();
    // This file matches ZLB*.tmp but must survive the save.
    qlt::test::writeHomeFile("ZLBnot-ours.tmp", "someone else's");
    // An exclusive, non-blocking flock held on this open file stands for a writer still at work;
    // the save must keep its file.
    qlt::test::writeHomeFile("ZLB4D5E6F.tmp", "a save at work");
    QFile tyossa(koti("ZLB4D5E6F.tmp"));
    ASSERT_TRUE(tyossa.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(tyossa.handle(), LOCK_EX | LOCK_NB), 0);

    // The form must be the active window, so the keys reach it.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    tyyppaa_nimi("Saved");
    // Either the flag or the field's modified state shows that the typing took.
    ASSERT_TRUE(korttilista.muutettu || form->nimi_kentta->isModified());
    nappain(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(viestit().isEmpty()) << viestit().join('|').toStdString();
    // The cleared flag shows the save ran. Of the four temporary files, only the leftover from the
    // kill and the day-old one are gone.
    ASSERT_FALSE(korttilista.muutettu) << "the save ran";
    EXPECT_FALSE(QFile::exists(koti(tapetut.front())));
    EXPECT_FALSE(QFile::exists(koti("ZLB1A2B3C.tmp")));
    EXPECT_TRUE(QFile::exists(koti("ZLBnot-ours.tmp")));
    EXPECT_TRUE(QFile::exists(koti("ZLB4D5E6F.tmp")));
    // Closing the file releases the lock before cleanup.
    tyossa.close();
    for (const char *f : {"ZLBnot-ours.tmp", "ZLB4D5E6F.tmp", "noise.bin", "other.qlt"})
        QFile::remove(koti(QString::fromLatin1(f)));
}

// ---------------------------------------------------------------- fields

TEST_F(MainRoadTest, EnteringTheTapeFieldRunsNoRuleOfIt)
{
    // F6 makes card 4, and it is named Disc. The format's edit text is cleared and "dvd" is typed
    // before the tape field is clicked.
    nappain(Qt::Key_F6);
    ASSERT_EQ(nykyinen_kortti, 4);
    kirjoita_ja_poistu(form->nimi_kentta, "Disc");
    form->formaatti_kentta->setFocus();
    QApplication::processEvents();
    form->formaatti_kentta->setEditText(QString());
    kirjoita(QApplication::focusWidget(), "dvd");
    QTest::mouseClick(form->kasetilla_kentta, Qt::LeftButton);
    QApplication::processEvents();
    // Entering the tape field must leave it focused and empty, so nothing was filled in on the way
    // in.
    ASSERT_TRUE(form->kasetilla_kentta->hasFocus());
    EXPECT_EQ(form->kasetilla_kentta->text(), "");
    kirjoita(form->kasetilla_kentta, "12");
    // Tab leaves the field before the save, and "12" must be stored on card 4.
    nappain(Qt::Key_Tab);
    nappain(Qt::Key_S, Qt::ControlModifier);
    TOmaList l;
    l.add(luo_nollakortti());
    lue_tiedosto(koti("mine.qlt"), false, true, l);
    ASSERT_EQ(l.count(), 5);
    EXPECT_EQ(l[4].kasetilla, "12");
}

TEST_F(MainRoadTest, FieldsUnderTheExtrasPanelTakeNoFocus)
{
    tyhjenna_lista();
    // A card with a DVD format, so the Extrat button is visible.
    lisaa_kortti("Disc").formaatti = QStringLiteral("DVD");
    tallenna_tiedosto(koti("mine.qlt"), korttilista, false);
    avaa("mine.qlt");
    ASSERT_TRUE(form->Extrat->isVisible());
    QTest::mouseClick(form->Extrat, Qt::LeftButton);
    ASSERT_TRUE(form->extrat_panel->isVisible());
    // Starts at the name field, presses Tab 60 times and collects each widget that had focus.
    auto tab_kierros = [&] {
        QSet<QWidget *> saatu;
        form->nimi_kentta->setFocus();
        QApplication::processEvents();
        for (int i = 0; i < 60; ++i) {
            saatu.insert(QApplication::focusWidget());
            nappain(Qt::Key_Tab);
        }
        return saatu;
    };
    // With the extras panel over it, lainassa_kentta is never reached and has no focus policy.
    EXPECT_FALSE(tab_kierros().contains(form->lainassa_kentta));
    EXPECT_EQ(form->lainassa_kentta->focusPolicy(), Qt::NoFocus);

    // Uncovered again, the field is reached as before.
    QTest::mouseClick(form->Juoni, Qt::LeftButton);
    ASSERT_FALSE(form->extrat_panel->isVisible());
    EXPECT_TRUE(tab_kierros().contains(form->lainassa_kentta));
}

TEST_F(MainRoadTest, TheFirstKeyInTheCastFieldReplacesItsSelection)
{
    auto &a = asetukset_form();
    // The two name-list settings are saved, then set so the list is built only from the current
    // collection.
    const bool nykyiset = a.BuildFromCurrent.value();
    const bool tietokannasta = a.BuildFromDB.value();
    a.BuildFromCurrent.set(true);
    a.BuildFromDB.set(false);
    // Card 1 gets a cast value and the name list is emptied, so its rebuild on the first key can
    // be seen.
    korttilista[1].paanayttelijat = QStringLiteral("Old Actor");
    form->updatefields();
    nimilista.clear();
    form->paanayttelijat_kentta->setFocus();
    QApplication::processEvents();
    form->paanayttelijat_kentta->selectAll();
    // With the whole text selected, 'z' must replace it, leaving "Z" with the focus still in the
    // field, while the name list gets built.
    QTest::keyClick(form->paanayttelijat_kentta, 'z');
    EXPECT_FALSE(nimilista.isEmpty()) << "the name list was built";
    EXPECT_TRUE(form->paanayttelijat_kentta->hasFocus());
    EXPECT_EQ(form->paanayttelijat_kentta->text(), "Z");
    // Restores both settings as they were.
    a.BuildFromCurrent.set(nykyiset);
    a.BuildFromDB.set(tietokannasta);
}

// ---------------------------------------------------------------- busy window

TEST_F(MainRoadTest, TheBusyWindowDropsInputAndGivesTheFocusBack)
{
    auto &h = tiedostohookit();
    // A copy of the file hooks, restored at the end.
    const TTiedostoHookit ennen = h;
    kytke_progress_form();
    Tprogress_form::main_form() = form.get();
    // F6 comes while the save runs, as the user presses it; a window of its
    // own, like a message box shown meanwhile, still takes its keys.
    QLineEdit muu;
    muu.show();
    // A window manager gives a new window the keyboard once it has mapped
    // it; only then does the main window take it back.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&muu));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    bool painettu = false;
    // On the save's first progress text, an F6 press and release are posted to the cast field and
    // an x to the other window. The saved hook is then called, so the posted events arrive while
    // the save is busy.
    const auto teksti = h.progress_teksti;
    h.progress_teksti = [&](const QString &t) {
        if (!painettu) {
            painettu = true;
            for (QEvent::Type tyyppi : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(form->paanayttelijat_kentta, new QKeyEvent(tyyppi, Qt::Key_F6, Qt::NoModifier));
            QCoreApplication::postEvent(&muu, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
        }
        teksti(t);
    };
    form->paanayttelijat_kentta->setFocus();
    QApplication::processEvents();
    kirjoita(form->paanayttelijat_kentta, "Cast");
    // After the save the hook has run and the progress window is gone. F6 added no card (four
    // entries with the zero card), and no name changed in the file.
    nappain(Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(painettu);
    EXPECT_EQ(progress_form, nullptr);
    EXPECT_EQ(korttilista.count(), 4) << "no card was added";
    EXPECT_EQ(nimet(koti("mine.qlt")), QStringList({"One", "Two", "Three"}));
    // Focus is back in the cast field, the form is enabled, and the other window has received its
    // x.
    EXPECT_EQ(form->focusWidget(), form->paanayttelijat_kentta);
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(muu.text(), "x");
    // Restores the hooks and clears the main form pointer for the next test.
    h = ennen;
    Tprogress_form::main_form() = nullptr;
}

// ---------------------------------------------------------------- start-up

namespace {

// Starts the whole program with given arguments, against a fresh lock folder and no ini file.
class MainRoadStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lock folder must exist; the program state is reset and the ini file removed before
        // each start.
        ASSERT_TRUE(lockDir.isValid());
        qlt::test::nollaa_ohjelman_tila();
        QFile::remove(Tasetukset_store::ini_tiedosto());
    }
    void TearDown() override
    {
        // The program object is dropped first. Then the current folder, the services, the list and
        // the scripted interaction are reset for the next test.
        ohjelma.reset();
        QDir::setCurrent(qlt::test::home());
        palvelut() = TOhjelman_palvelut{};
        korttilista.clear();
        korttilista.muutettu = false;
        for (const char *f : {"start.qlt", "other/start.qlt"})
            QFile::remove(koti(QString::fromLatin1(f)));
        QDir(koti("other")).removeRecursively();
        scripted().reset();
    }

    TMain_form *start(const QStringList &args)
    {
        // kaynnista returning -1 means the program keeps running with its window. Any other value,
        // or a window that never becomes active, gives nullptr.
        ohjelma = std::make_unique<TOhjelma>(lockDir.path());
        if (ohjelma->kaynnista(args) != -1)
            return nullptr;
        TMain_form *f = ohjelma->main();
        f->activateWindow();
        if (!QTest::qWaitForWindowActive(f))
            return nullptr;
        return f;
    }

    static void kirjoita_nimi(TMain_form *f, const QString &name)
    {
        f->nimi_kentta->setFocus();
        QApplication::processEvents();
        f->nimi_kentta->selectAll();
        QTest::keyClicks(f->nimi_kentta, name);
    }

    QTemporaryDir lockDir;
    std::unique_ptr<TOhjelma> ohjelma;
};

} // namespace

TEST_F(MainRoadStartTest, ADamagedStartCollectionIsNeverWrittenOver)
{
    // The file starts like a text collection but has no header after the first line.
    const QByteArray rikki = "Hae Quillotheque\r\nno header\r\n" + QByteArray(80, 'z');
    qlt::test::writeHomeFile("start.qlt", rikki);
    TMain_form *f = start({koti("start.qlt")});
    ASSERT_NE(f, nullptr);
    // Only the corrupted-file message, with no file behind the blank card that is shown.
    EXPECT_EQ(viestit(), QStringList{kieli.hae("Error.IO.Read.Corrupted")}) << viestit().join('|').toStdString();
    EXPECT_TRUE(tietokanta_tiedosto.isEmpty()) << "no file behind the blank card";

    // The first save asks for a name; the damaged file stays as it was.
    kirjoita_nimi(f, "Rescued");
    scripted().reset();
    scripted().answerFile(koti("other/start.qlt"));
    QDir().mkpath(koti("other"));
    QTest::keyClick(f->nimi_kentta, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(scripted().count(Shown::SaveFile), 1);
    EXPECT_EQ(qlt::test::readHomeFile("start.qlt"), rikki);
    EXPECT_EQ(nimet(koti("other/start.qlt")), QStringList{"Rescued"});
    EXPECT_EQ(tietokanta_tiedosto, koti("other/start.qlt"));
}

TEST_F(MainRoadStartTest, AMissingStartCollectionIsCreatedByTheSaveAtExit)
{
    TMain_form *f = start({koti("start.qlt")});
    ASSERT_NE(f, nullptr);
    // The start names a file that is not there, which gives the not-exists message with its full
    // path.
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%fname%"), koti("start.qlt"));
    EXPECT_EQ(viestit(), QStringList{kieli.hae_muuttujin("Error.IO.Read.FileNotExists")});
    kirjoita_nimi(f, "Kept");
    scripted().reset();
    scripted().answer(qlt::mrYes);
    // Exit with Yes saves and creates start.qlt. The English save question, compared literally, is
    // the only message on the way.
    f->Lopeta_Menu->trigger();
    EXPECT_TRUE(f->lopetettu);
    EXPECT_EQ(viestit().value(0), QStringLiteral("The collection has changed. Save the changes?"));
    EXPECT_EQ(viestit().size(), 1) << viestit().join('|').toStdString();
    EXPECT_EQ(nimet(koti("start.qlt")), QStringList{"Kept"});
}

TEST_F(MainRoadStartTest, ARelativePathIsTakenFromTheFolderTheProgramStartedIn)
{
    QDir().mkpath(koti("other"));
    // The file is written with the English texts loaded, then the language state is reset before
    // the start.
    qlt::test::lataa_englanti();
    kokoelma("other/start.qlt", {"From elsewhere"});
    kieli.nollaa();
    scripted().reset();
    // Started from other with the relative name start.qlt, the program must find the file there.
    // It then works with the home as its current folder.
    ASSERT_TRUE(QDir::setCurrent(koti("other")));
    TMain_form *f = start({QStringLiteral("start.qlt")});
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(viestit().isEmpty()) << viestit().join('|').toStdString();
    EXPECT_EQ(QDir::currentPath(), QDir(qlt::test::home()).absolutePath()) << "the program works in its folder";
    EXPECT_EQ(tietokanta_tiedosto, koti("other/start.qlt"));
    EXPECT_EQ(f->nimi_kentta->text(), "From elsewhere");
}

TEST_F(MainRoadTest, CharactersTheFileCannotHoldAreRefusedWithABeep)
{
    // Three characters that the collection's encoding refuses; "é" and "€" in the same input are
    // accepted.
    const QString vieraat = QStringLiteral("\u03A9\u0141\u4E2D");
    // Typed into a field, a combo and the memo, and pasted into a field.
    kirjoita(form->paanayttelijat_kentta, QStringLiteral("A") + vieraat + QStringLiteral("é€"));
    kirjoita(form->maa_kentta->lineEdit(), QStringLiteral("Ł"));
    form->Kommentti_Kentta->setFocus();
    kirjoita(form->Kommentti_Kentta, QStringLiteral("plot ") + vieraat);
    QApplication::processEvents();
    QApplication::clipboard()->setText(QStringLiteral("paste") + vieraat);
    form->Ohjaaja_Kentta->setFocus();
    form->Ohjaaja_Kentta->paste();
    QApplication::clipboard()->setText(QStringLiteral("line 1\nline 2 \u0141"));
    form->Kommentti_Kentta->paste();
    QApplication::processEvents();
    EXPECT_EQ(form->paanayttelijat_kentta->text(), QStringLiteral("Aé€"));
    // The only character typed into the country combo was refused, so the combo stays empty.
    EXPECT_EQ(form->maa_kentta->currentText(), QString());
    EXPECT_EQ(form->Ohjaaja_Kentta->text(), QStringLiteral("paste"));
    // The memo keeps the pasted newline, but the plot read back has a space in its place.
    EXPECT_EQ(form->Kommentti_Kentta->toPlainText(), QStringLiteral("plot line 1\nline 2 "));
    // The count fits one beep per refused typed character (3 + 1 + 3) and one per paste (2), 9 in
    // all.
    EXPECT_EQ(scripted().beeps(), 9);

    nappain(Qt::Key_S, Qt::ControlModifier);
    TOmaList l;
    l.add(luo_nollakortti());
    lue_tiedosto(koti("mine.qlt"), false, true, l);
    ASSERT_EQ(l.count(), 4);
    EXPECT_EQ(l[1].paanayttelijat, QStringLiteral("Aé€"));
    EXPECT_EQ(l[1].ohjaaja, QStringLiteral("paste"));
    EXPECT_EQ(l[1].juoni, QStringLiteral("plot line 1 line 2 "));
}

TEST_F(MainRoadTest, ATextMemberClaimingMoreThanCanBeHeldIsRefusedAsDamaged)
{
    // The registry says the text inflates to 1.2 GB.
    kokoelma("broken.qlt", {"Huge"});
    // The registry offset is read little-endian from the four bytes that start 16 bytes into the
    // last 36 of the file.
    QByteArray tavut = qlt::test::readHomeFile("broken.qlt");
    const qsizetype loppu = tavut.size() - 36;
    quint32 rekisteri = 0;
    for (int i = 0; i < 4; ++i)
        rekisteri |= quint32(quint8(tavut[loppu + 16 + i])) << (8 * i);
    TZLBArchive a;
    a.OpenArchive(koti("broken.qlt"));
    // The text member avattu.$$$ is made to claim 1 200 000 000 bytes when inflated, while its
    // stored data stays as it was.
    const int jasen = a.FindFile("avattu.$$$");
    ASSERT_GE(jasen, 0);
    TZLBFileEntry e = a.GetFileEntry(jasen);
    e.UncompressedSize = 1200u * 1000u * 1000u;
    a.SetFileEntry(jasen, e);
    // The new file keeps every byte before the old registry and is followed by the rewritten
    // registry.
    QBuffer uusi;
    uusi.setData(tavut.left(rekisteri));
    ASSERT_TRUE(uusi.open(QIODevice::ReadWrite));
    ASSERT_TRUE(a.WriteRegistry(uusi));
    a.CloseArchive();
    qlt::test::writeHomeFile("broken.qlt", uusi.data());

    avaa("mine.qlt");
    scripted().answerFile(koti("broken.qlt"));
    nappain(Qt::Key_A, Qt::ControlModifier);
    // Refused as damaged: mine.qlt stays open with its three cards, and no avattu.$$$ is left in
    // the home.
    EXPECT_EQ(viestit(), QStringList{kieli.hae("Error.IO.Read.Corrupted")});
    EXPECT_EQ(tietokanta_tiedosto, koti("mine.qlt"));
    EXPECT_EQ(korttilista.count(), 4);
    EXPECT_FALSE(QFile::exists(koti("avattu.$$$")));
}

// ---------------------------------------------------------------- captions

TEST_F(MainRoadStartTest, NoDisplayNameIsAddedToTheCaptions)
{
    // Without a display name of its own the application's follows its name:
    // nothing is there for the platform to append to the window titles.
    TMain_form *f = start({koti("start.qlt")});
    ASSERT_NE(f, nullptr);
    // Setting a probe name shows that the display name follows the application name, so the
    // program sets no display name of its own. The real name is put back before the title check.
    const QString nimi = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    QCoreApplication::setApplicationName(nimi);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Quillotheque v") + versio_teksti());
}

TEST(MainRoadCaption, TheMainWindowCaptionUnderX11IsExactlyTheProgramsOwn)
{
    // Runs only with an X display and xwininfo on the path.
    const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
    if (qEnvironmentVariableIsEmpty("DISPLAY") || xwininfo.isEmpty())
        GTEST_SKIP() << "no X display";
    QTemporaryDir kansio;
    ASSERT_TRUE(kansio.isValid());
    const QString koti_x = kansio.filePath(QStringLiteral("home"));
    // The staged program tree is copied into a temporary home with example.qlt as default.qlt, so
    // the run works on a copy.
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral(QLT_STAGE_DIR), koti_x}), 0);
    QDir(kansio.path()).mkpath(QStringLiteral("runtime"));
    QFile::copy(qlt::test::homeFile(QStringLiteral("example.qlt")), koti_x + QStringLiteral("/default.qlt"));
    QProcess ohjelma;
    // The program uses xcb and the temporary home, runtime folder and HOME.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QUILLOTHEQUE_HOME"), koti_x);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), kansio.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("HOME"), kansio.path());
    ohjelma.setProcessEnvironment(env);
    ohjelma.start(koti_x + QStringLiteral("/quillotheque"), {});
    ASSERT_TRUE(ohjelma.waitForStarted());
    QStringList otsikot;
    // Every 100 ms, for up to 60 s, the X window tree is listed. The part between the first pair
    // of quotes is taken from each line that holds a title beginning "Quillotheque v".
    const bool nakyi = QTest::qWaitFor(
        [&] {
            QTest::qWait(100);
            QProcess puu;
            puu.start(xwininfo, {QStringLiteral("-root"), QStringLiteral("-tree")});
            puu.waitForFinished();
            for (const QString &rivi : QString::fromUtf8(puu.readAllStandardOutput()).split(u'\n'))
                if (rivi.contains(QStringLiteral("\"Quillotheque v")))
                    otsikot << rivi.section(u'"', 1, 1);
            return !otsikot.isEmpty();
        },
        60000);
    // The program is killed before the checks. Every title seen must equal the program's caption
    // exactly.
    ohjelma.kill();
    ohjelma.waitForFinished();
    ASSERT_TRUE(nakyi) << "the main window did not show";
    for (const QString &o : otsikot)
        EXPECT_EQ(o, QStringLiteral("Quillotheque v") + versio_teksti());
}

// A value longer than its field is read from its beginning: stepping to a card
// must not leave the fields scrolled to the tails of its values.
TEST_F(MainRoadTest, LongValuesShowTheirBeginningWhenTheCardIsShown)
{
    // "Black and white, " plus 200 x's gives a 217-character value, set in ten fields of card 2.
    const QString pitka = QStringLiteral("Black and white, ") + QString(200, u'x');
    TKortti &k = korttilista[2];
    for (QString *arvo : {&k.nimi, &k.alkup_nimi, &k.paanayttelijat, &k.ohjaaja, &k.lisatieto[0], &k.varit,
                          &k.luokitus, &k.maa, &k.aani, &k.kuvasuhde})
        *arvo = pitka;
    // Starting from card 1 with focus in the name field, Next shows card 2.
    form->nimi_kentta->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::mouseClick(form->next_button, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(nykyinen_kortti, 2);

    struct Kentta {
        const char *nimi;
        QLineEdit *e;
    } kentat[] = {
        {"original title", form->AlkupNimi_kentta},
        {"cast", form->paanayttelijat_kentta},
        {"director", form->Ohjaaja_Kentta},
        {"script", form->Kasikirjoitus_kentta},
        {"colour", form->vari_kentta->lineEdit()},
        {"genre", form->luokitus_kentta->lineEdit()},
        {"country", form->maa_kentta->lineEdit()},
        {"audio", form->aani_kentta->lineEdit()},
        {"aspect", form->kuvasuhde_kentta->lineEdit()},
    };
    // Each field must hold the whole value, with the cursor at 0 and its rectangle in the first
    // quarter of the width, so the view shows the value's start.
    for (const Kentta &f : kentat) {
        ASSERT_TRUE(f.e) << f.nimi;
        EXPECT_EQ(f.e->text(), pitka) << f.nimi;
        EXPECT_EQ(f.e->cursorPosition(), 0) << f.nimi;
        EXPECT_LT(f.e->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), f.e->width() / 4) << f.nimi;
    }
}
