/*
 * Runs the save-with-options dialog through the main form's SaveWithOptions action, with scripted
 * answers for the modal dialog and the file chooser. Each test starts from a three-card collection
 * already written to the open file, with covers on the first and third cards lying in data/temp.
 * The helper tallenna registers a modal answer, triggers the action and returns the dialog's
 * result, so the steps act on the live dialog. Afterwards the tests check the archive's member
 * count, the cards' cover paths, the temp folder, the open file name and the bytes of files that
 * must stay as they were.
 */
#include "cover_fixture.h"

#include "core/ZLIBArchive.h"
#include "core/kuvatiedosto.h"
#include "core/tiedostonkasittely.h"
#include "main/save_options_form_code.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <map>

using qlt::test::CoverTest;
using qlt::test::homeFile;
using qlt::test::kansi;
using qlt::test::scripted;
using qlt::test::Shown;

namespace {

// The tests read korttilista, tietokanta_tiedosto and the form after each save. avoin keeps the
// path set-up wrote, so a test can compare the file's bytes before and after.
class SaveOptionsTest : public CoverTest {
protected:
    // A collection of three cards, two with covers, saved as the open file.
    void SetUp() override
    {
        // The base set-up runs first, so what it provides exists before the list and the form are
        // used here.
        CoverTest::SetUp();
        tyhjenna_lista();
        // The tests read A, B and C at indexes 1 to 3, so the list keeps one entry ahead of the
        // added cards.
        qlt::test::lisaa_kortti("A").kansikuva = kansi("11111111.jpg");
        qlt::test::lisaa_kortti("B");
        qlt::test::lisaa_kortti("C").kansikuva = kansi("22222222.jpg");
        avoin = homeFile("open.qlt");
        // An existing open file gives each test a baseline that a failed or cancelled save must
        // leave byte for byte.
        tallenna_tiedosto(avoin, korttilista, false);
        nykyinen_kortti = 1;
        form->updatefields();
        // Clears what set-up showed, so counts of messages and file dialogs start at zero in every
        // test.
        scripted().reset();
    }

    // Runs the menu command; steps act on the dialog while it is up.
    int tallenna(const std::function<void(Tsave_with_options_form &)> &steps)
    {
        // Stays -1 when no modal dialog is answered, so a test can see that the action opened
        // nothing.
        int result = -1;
        // The answer runs inside the modal loop. The steps click or type on the live dialog, and
        // the result set by the button that ended it is handed back as the modal outcome.
        scripted().answerModal([&](QDialog &d) {
            // A dynamic_cast to a reference throws std::bad_cast if some other dialog is shown
            // first.
            auto &w = dynamic_cast<Tsave_with_options_form &>(d);
            steps(w);
            result = w.result();
            return result;
        });
        // Triggering the action found by object name takes the same path as choosing the menu
        // command.
        form->findChild<QAction *>("SaveWithOptions")->trigger();
        return result;
    }

    // Gives an empty array when the file cannot be opened, so a missing file never matches
    // non-empty stored bytes.
    static QByteArray tavut(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Counts the archive's members. The tests expect 1 when only the text is packed and 3 when
    // both covers go in.
    static int jasenia(const QString &file)
    {
        TZLBArchive zip;
        zip.OpenArchive(file);
        return zip.GetFileCount();
    }
    // True when data/temp holds no files; subfolders do not count.
    static bool tilapaiset_tyhjat() { return QDir(homeFile("data/temp")).isEmpty(QDir::Files); }

    QString avoin;
};

} // namespace

// Runs once per language file, because the texts and their widths differ while the layout numbers
// must stay the same.
TEST_F(SaveOptionsTest, TheDialogIsLaidOutAndStartsAtNormalSaving)
{
    for (const char *language : {"English", "Suomi"}) {
        SCOPED_TRACE(language);
        // The texts are reset before each load, so keys of the first language cannot answer the
        // checks for the second.
        kieli.nollaa();
        kieli.lataa(qlt::homePath(QStringLiteral("data/lang/") + language + ".lang"));
        Tsave_with_options_form w(form.get());
        w.show();
        EXPECT_EQ(w.size(), QSize(317, 292));
        EXPECT_EQ(w.windowTitle(), kieli.hae("SaveAs.Caption"));
        EXPECT_EQ(w.better_quality_label->text(), kieli.hae("SaveAs.BetterQuality"));
        // right() is the last pixel column, so +1 gives the exclusive edge, which must be the same
        // in both languages.
        EXPECT_EQ(w.better_quality_label->geometry().right() + 1, 302);
        EXPECT_TRUE(w.save_normal->isChecked());
        EXPECT_EQ(w.quality->minimum(), 10);
        EXPECT_EQ(w.quality->maximum(), 100);
        EXPECT_EQ(w.quality->value(), 80);
        EXPECT_EQ(w.quality->tickInterval(), 5);
        EXPECT_FALSE(w.puolita_resoluutio->isChecked());

        // Each click is paired with the state expected after it: only the JPEG option enables the
        // slider and the halving box, and switching away disables them again.
        const std::pair<QRadioButton *, bool> clicks[] = {{w.save_jpg, true}, {w.save_normal, false},
                                                          {w.save_jpg, true}, {w.save_none, false}};
        for (auto [button, enabled] : clicks) {
            // The click lands at x 6, over the button's indicator, at half its height, so it hits
            // whatever the text width is.
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
            EXPECT_EQ(w.quality->isEnabled(), enabled) << button->objectName().toStdString();
            EXPECT_EQ(w.puolita_resoluutio->isEnabled(), enabled);
        }
    }
    // Restores the English texts that the other tests compare against.
    qlt::test::lataa_englanti();
}

TEST_F(SaveOptionsTest, AbortAndEscEndTheDialogWithTwoAndSaveNothing)
{
    const QByteArray before = tavut(avoin);
    // Both the abort button and Esc end the dialog with result 2. Neither opens the file chooser
    // nor rewrites the open file.
    EXPECT_EQ(tallenna([](Tsave_with_options_form &w) { QTest::mouseClick(w.peruuta_button, Qt::LeftButton); }), 2);
    EXPECT_EQ(tallenna([](Tsave_with_options_form &w) { QTest::keyClick(&w, Qt::Key_Escape); }), 2);
    EXPECT_EQ(scripted().count(Shown::SaveFile), 0);
    EXPECT_EQ(tavut(avoin), before);
}

TEST_F(SaveOptionsTest, ACancelledFileDialogWritesNothingAndChangesNoCard)
{
    const QByteArray before = tavut(avoin);
    // Listing the home folder beforehand lets the test show that no new file appeared.
    const QStringList files = QDir(qlt::test::home()).entryList(QDir::Files);
    // nullopt answers the file chooser as if the user cancelled it.
    scripted().answerFile(std::nullopt);
    bool disabled = false;
    const int result = tallenna([&](Tsave_with_options_form &w) {
        QTest::mouseClick(w.save_none, Qt::LeftButton, {}, QPoint(6, 8));
        QTest::mouseClick(w.jatka_button, Qt::LeftButton);
        // Read after the continue click returns: the dialog is expected to stay disabled once the
        // chooser is cancelled.
        disabled = !w.isEnabled();
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(disabled);
    ASSERT_EQ(scripted().count(Shown::SaveFile), 1);
    EXPECT_EQ(tavut(avoin), before);
    // Nothing was saved, so the cover keeps its temp path and the temp files stay.
    EXPECT_EQ(korttilista[1].kansikuva, QStringLiteral("data\\temp\\11111111.jpg"));
    EXPECT_FALSE(tilapaiset_tyhjat());
    EXPECT_EQ(QDir(qlt::test::home()).entryList(QDir::Files), files);
}

TEST_F(SaveOptionsTest, SavingWithoutCoversLeavesTheCollectionWithoutThem)
{
    for (bool intoOpenFile : {false, true}) {
        SCOPED_TRACE(intoOpenFile);
        // The first pass strips the covers from the cards, so set-up runs again to bring them back
        // before saving into the open file itself.
        if (intoOpenFile)
            SetUp();
        const QString target = intoOpenFile ? avoin : homeFile("bare.qlt");
        scripted().answerFile(target);
        const int result = tallenna([](Tsave_with_options_form &w) {
            QTest::mouseClick(w.save_none, Qt::LeftButton, {}, QPoint(6, 8));
            QTest::mouseClick(w.jatka_button, Qt::LeftButton);
        });
        EXPECT_EQ(result, 1);
        // Any message here means the save reported a problem, and the first text is printed to
        // explain the failure.
        EXPECT_EQ(scripted().count(Shown::Message), 0) << scripted().texts().front().toStdString();
        // A save without covers packs only the text member.
        EXPECT_EQ(jasenia(target), 1) << "the text member alone";
        // Starts at 1, where the cards begin.
        for (qsizetype i = 1; i < korttilista.count(); ++i)
            EXPECT_EQ(korttilista[i].kansikuva, QString());
        // The cover files leave data/temp along with the paths.
        EXPECT_TRUE(tilapaiset_tyhjat());
        EXPECT_EQ(tietokanta_tiedosto, target);
        // A successful save clears the changed flag and makes the target the open file.
        EXPECT_FALSE(korttilista.muutettu);
    }
}

TEST_F(SaveOptionsTest, AFailedSaveWithoutCoversKeepsThePathsTheCoversAndTheFiles)
{
    // A folder standing at the target path makes the write fail.
    QDir().mkpath(homeFile("blocked.qlt")); // a folder where the file would go
    const QByteArray before = tavut(avoin);
    scripted().answerFile(homeFile("blocked.qlt"));
    tallenna([](Tsave_with_options_form &w) {
        QTest::mouseClick(w.save_none, Qt::LeftButton, {}, QPoint(6, 8));
        QTest::mouseClick(w.jatka_button, Qt::LeftButton);
    });
    // The failure is reported with a message, and everything below must be as it was before.
    EXPECT_EQ(scripted().texts().back(), QStringLiteral("Error while saving!"));
    EXPECT_EQ(korttilista[1].kansikuva, QStringLiteral("data\\temp\\11111111.jpg"));
    EXPECT_EQ(korttilista[3].kansikuva, QStringLiteral("data\\temp\\22222222.jpg"));
    EXPECT_TRUE(QFile::exists(homeFile("data/temp/11111111.jpg")));
    EXPECT_TRUE(QFile::exists(homeFile("data/temp/22222222.jpg")));
    EXPECT_EQ(tavut(avoin), before);
    // The open file name still points to the old file after the failure.
    EXPECT_EQ(tietokanta_tiedosto, avoin);
    EXPECT_TRUE(QFileInfo(homeFile("blocked.qlt")).isDir());
}

TEST_F(SaveOptionsTest, JpegCoversAtThirtyWithLargePicturesHalved)
{
    // A noisy picture that quality 30 makes smaller, and high enough to be halved.
    QImage noise(300, 500, QImage::Format_RGB888);
    // Channels built from x and y give detail that JPEG cannot compress away cheaply.
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixelColor(x, y, QColor((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
    // Saved at quality 95, so the re-encode at 30 has room to make it smaller.
    ASSERT_TRUE(noise.save(homeFile("data/temp/11111111.jpg"), "JPG", 95));
    const qint64 before = QFileInfo(homeFile("data/temp/11111111.jpg")).size();
    scripted().answerFile(homeFile("small.qlt"));
    tallenna([](Tsave_with_options_form &w) {
        QTest::mouseClick(w.save_jpg, Qt::LeftButton, {}, QPoint(6, 8));
        w.quality->setFocus();
        // Five PageDown presses take the slider from 80 to 30, so each page step is 10.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(w.quality, Qt::Key_PageDown);
        EXPECT_EQ(w.quality->value(), 30);
        // Halving is ticked, so the 300×500 picture is expected back at 150×250.
        QTest::mouseClick(w.puolita_resoluutio, Qt::LeftButton, {}, QPoint(6, 8));
        QTest::mouseClick(w.jatka_button, Qt::LeftButton);
    });
    const QImage after = lue_kuvatiedosto(homeFile("data/temp/11111111.jpg"));
    EXPECT_EQ(after.size(), QSize(150, 250));
    EXPECT_LT(QFileInfo(homeFile("data/temp/11111111.jpg")).size(), before);
    // Three members: the text and the two covers.
    EXPECT_EQ(jasenia(homeFile("small.qlt")), 3);
    EXPECT_EQ(tietokanta_tiedosto, homeFile("small.qlt"));
}

TEST_F(SaveOptionsTest, JpegRecompressionTouchesOnlyCoversInTheCoverFolders)
{
    // A noisy picture that quality 10 makes much smaller.
    QImage noise(200, 300, QImage::Format_RGB888);
    // The same picture is saved at 95 as a temp cover, as a cover in data/kannet and as a file
    // under skins.
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixelColor(x, y, QColor((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
    QDir().mkpath(homeFile("data/kannet"));
    // backdrop.jpg is created among the program files, so a change to it would show in its bytes.
    for (const char *file : {"data/temp/11111111.jpg", "data/kannet/33333333.jpg", "skins/t_cover/backdrop.jpg"})
        ASSERT_TRUE(noise.save(homeFile(file), "JPG", 95));

    // Cover paths as a collection file may give them: the program's own files.
    const QStringList programFiles = {"skins/t_cover/no_cover.gif", "data/working.gif", "skins/t_cover/backdrop.jpg"};
    // Byte copies of the program files, taken before any card points at them.
    std::map<QString, QByteArray> before;
    for (const QString &file : programFiles)
        before[file] = tavut(homeFile(file));
    // Backslashes and, for D, another case of the folder name: each file must still be left alone.
    qlt::test::lisaa_kortti("D").kansikuva = "skins\\T_COVER\\no_cover.gif";
    qlt::test::lisaa_kortti("E").kansikuva = "data\\working.gif";
    qlt::test::lisaa_kortti("F").kansikuva = "skins\\t_cover\\backdrop.jpg";
    qlt::test::lisaa_kortti("G").kansikuva = "data\\kannet\\33333333.jpg";
    // The temp cover holds the same picture, so this size is the baseline for both covers.
    const qint64 ownBefore = QFileInfo(homeFile("data/kannet/33333333.jpg")).size();

    scripted().answerFile(homeFile("small.qlt"));
    tallenna([](Tsave_with_options_form &w) {
        QTest::mouseClick(w.save_jpg, Qt::LeftButton, {}, QPoint(6, 8));
        w.quality->setFocus();
        // Home moves the slider to its minimum, 10.
        QTest::keyClick(w.quality, Qt::Key_Home);
        QTest::mouseClick(w.jatka_button, Qt::LeftButton);
    });
    for (const QString &file : programFiles)
        EXPECT_EQ(tavut(homeFile(file)), before[file]) << file.toStdString();
    EXPECT_EQ(korttilista[4].kansikuva, QStringLiteral("skins\\T_COVER\\no_cover.gif"));
    EXPECT_EQ(korttilista[5].kansikuva, QStringLiteral("data\\working.gif"));
    // No JPEG is written beside the GIF cover.
    EXPECT_FALSE(QFile::exists(homeFile("data/working.jpg")));
    // The covers of the cover folders are re-compressed.
    EXPECT_LT(QFileInfo(homeFile("data/kannet/33333333.jpg")).size(), ownBefore);
    // The temp cover was saved from the same picture, so ownBefore serves for it too.
    EXPECT_LT(QFileInfo(homeFile("data/temp/11111111.jpg")).size(), ownBefore);
    EXPECT_EQ(tietokanta_tiedosto, homeFile("small.qlt"));
    // Removes the picture this test put among the program files.
    QFile::remove(homeFile("skins/t_cover/backdrop.jpg"));
}

TEST_F(SaveOptionsTest, AFullSaveKeepsTheTargetsPermissions)
{
    for (const QFile::Permissions mode : {QFile::ReadOwner | QFile::WriteOwner,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup}) {
        SCOPED_TRACE(int(mode));
        ASSERT_TRUE(QFile::setPermissions(avoin, mode));
        scripted().answerFile(avoin);
        // Continue with the default normal option packs the covers too, giving three members.
        tallenna([](Tsave_with_options_form &w) { QTest::mouseClick(w.jatka_button, Qt::LeftButton); });
        EXPECT_EQ(scripted().count(Shown::Message), 0);
        EXPECT_EQ(jasenia(avoin), 3);
        // The mode set before each save must be found again on the file afterwards.
        EXPECT_EQ(QFile::permissions(avoin) & 0x7077, mode);
    }
}

TEST_F(SaveOptionsTest, AReadOnlyFolderIsNamedAndItsFilesAreKept)
{
    const QString kansio = homeFile("locked");
    ASSERT_TRUE(QDir().mkpath(kansio));
    const QString vanha = kansio + QStringLiteral("/kept.qlt");
    ASSERT_TRUE(QFile::copy(avoin, vanha));
    const QByteArray before = tavut(vanha);
    // The owner may list and enter the folder but cannot create or remove files in it.
    ASSERT_TRUE(QFile::setPermissions(kansio, QFile::ReadOwner | QFile::ExeOwner));
    // Gives back write access when the test ends, so the home folder can be cleaned up.
    const auto avaa = qScopeGuard([&] { QFile::setPermissions(kansio, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    // An unsaved edit, which every failed save must leave marked as changed.
    korttilista[2].nimi = QStringLiteral("B edited");
    korttilista.muutettu = true;

    // Overwriting a file already in the folder and creating a new file there must both fail with
    // the same message naming the target.
    for (const QString &target : {vanha, kansio + QStringLiteral("/new.qlt")}) {
        SCOPED_TRACE(target.toStdString());
        scripted().reset();
        scripted().answerFile(target);
        tallenna([](Tsave_with_options_form &w) {
            QTest::mouseClick(w.save_none, Qt::LeftButton, {}, QPoint(6, 8));
            QTest::mouseClick(w.jatka_button, Qt::LeftButton);
        });
        // The expected text is built with %fname% filled in with the target path.
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%fname%"), target);
        EXPECT_EQ(scripted().texts().back(), kieli.hae_muuttujin(QStringLiteral("Error.IO.Write.FolderReadOnly")));
        // Hidden files are listed too, so a leftover partial write cannot go unseen.
        EXPECT_EQ(QDir(kansio).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.qlt"});
        EXPECT_EQ(tavut(vanha), before);
        EXPECT_TRUE(korttilista.muutettu);
        EXPECT_EQ(tietokanta_tiedosto, avoin);
        EXPECT_EQ(korttilista[1].kansikuva, QStringLiteral("data\\temp\\11111111.jpg"));
    }

    // Ctrl+S on a collection of that folder says the same.
    tietokanta_tiedosto = vanha;
    scripted().reset();
    // Sent to the focused widget, or to the form when nothing has focus, so the shortcut reaches
    // the window.
    QTest::keyClick(form->focusWidget() ? form->focusWidget() : form.get(), Qt::Key_S, Qt::ControlModifier);
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%fname%"), vanha);
    EXPECT_EQ(scripted().texts(), std::vector<QString>{kieli.hae_muuttujin(QStringLiteral("Error.IO.Write.FolderReadOnly"))});
    EXPECT_EQ(tavut(vanha), before);
    EXPECT_TRUE(korttilista.muutettu);

    // The file in the folder reads as it was, and the edits save elsewhere.
    TOmaList luettu;
    // A leading placeholder card, so reading the three cards gives four entries.
    luettu.add(luo_nollakortti());
    lue_tiedosto(vanha, false, true, luettu);
    ASSERT_EQ(luettu.count(), 4);
    // The edit to B never reached the file.
    EXPECT_EQ(luettu[2].nimi, QStringLiteral("B"));
    scripted().reset();
    scripted().answerFile(homeFile("elsewhere.qlt"));
    // Saving elsewhere succeeds and clears the changed flag.
    tallenna([](Tsave_with_options_form &w) { QTest::mouseClick(w.jatka_button, Qt::LeftButton); });
    EXPECT_EQ(scripted().count(Shown::Message), 0);
    EXPECT_FALSE(korttilista.muutettu);
    EXPECT_EQ(tietokanta_tiedosto, homeFile("elsewhere.qlt"));
}
