// The HTML list window and its template wizard, driven offscreen.
#include "html_lista_fixture.h"

#include "core/asetukset_form_code.h"
#include "internet/tallenna_html_lista.h"
#include "internet/upload_movielist_code.h"
#include "main/main_form_code.h"

#include "support/fake_desktop.h"
#include "support/recording_opener.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using qlt::test::lue_tiedosto;
using qlt::test::kirjoita_tiedosto;
using qlt::test::scripted;

namespace {

QString koti(const QString &name)
{
    return qlt::test::homeFile(name);
}

// Each test starts with the golden collection and a new form. TearDown destroys the form before
// the fixture's own TearDown runs.
class HtmlListFormTest : public qlt::test::HtmlListTest {
protected:
    void SetUp() override
    {
        HtmlListTest::SetUp();
        qlt::test::golden_kokoelma();
        form = std::make_unique<Ttallenna_html_lista_form>();
    }
    void TearDown() override
    {
        form.reset();
        HtmlListTest::TearDown();
    }
    void nayta()
    {
        form->show();
        // Handles the events that show() queued, so size, position and template list are in place
        // before the checks.
        QCoreApplication::processEvents();
    }
    void klikkaa(QPushButton *b)
    {
        // A hidden button fails the test here and is not clicked.
        ASSERT_TRUE(b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    std::unique_ptr<Ttallenna_html_lista_form> form;
};

QString templates()
{
    return koti("data/templates");
}

} // namespace

TEST_F(HtmlListFormTest, ShowsNarrowBesideTheMainWindowWithItsTexts)
{
    TMain_form main;
    main.move(200, 150);
    nayta();
    EXPECT_EQ(form->width(), 322);
    // When folded, the window is 322 wide and sits at the main window's position offset by 19 and
    // 85.
    EXPECT_EQ(form->pos(), QPoint(main.x() + 19, main.y() + 85));
    EXPECT_EQ(form->windowTitle(), kieli.hae("HtmlList.Caption"));
    EXPECT_EQ(form->view_wizard_button->text(), kieli.hae("HtmlList.Buttons.ShowWizard"));
    EXPECT_EQ(form->Label2->text(), "Feature under construction, please see if newer version of program exists.");
    EXPECT_EQ(form->GroupBox3->title(), "Use template");
    EXPECT_EQ(form->Preview->text(), "Preview");
    EXPECT_FALSE(form->save_template_button->isVisible());
    // The shipped templates, sorted by name.
    QStringList items;
    for (int i = 0; i < form->template_list->count(); ++i)
        items << form->template_list->itemText(i);
    EXPECT_EQ(items, (QStringList{"compact.html", "default.html"}));
    // The first entry, compact.html, is the one selected.
    EXPECT_EQ(form->template_list->currentText(), "compact.html");
    EXPECT_TRUE(virheet().isEmpty());
}

TEST_F(HtmlListFormTest, WizardButtonWidensAndNarrowsTheWindow)
{
    nayta();
    // Each click on the wizard button switches between 634 and 322 wide, along with the button
    // text and the save-template button's visibility.
    klikkaa(form->view_wizard_button);
    EXPECT_EQ(form->width(), 634);
    EXPECT_EQ(form->view_wizard_button->text(), kieli.hae("HtmlList.Buttons.HideWizard"));
    EXPECT_TRUE(form->save_template_button->isVisible());
    klikkaa(form->view_wizard_button);
    EXPECT_EQ(form->width(), 322);
    EXPECT_EQ(form->view_wizard_button->text(), kieli.hae("HtmlList.Buttons.ShowWizard"));
    EXPECT_FALSE(form->save_template_button->isVisible());
}

// Folded, the wizard lies outside the window: no key reaches its boxes and
// edits. Unfolded, Tab walks them too.
TEST_F(HtmlListFormTest, TheFoldedWizardTakesNoKeys)
{
    nayta();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Sends a key to whatever widget currently holds focus, kertaa times.
    const auto nappaa = [](Qt::Key key, int kertaa = 1) {
        for (int i = 0; i < kertaa; ++i)
            QTest::keyClick(QApplication::focusWidget(), key);
    };
    // Names a widget by object name and class for failure messages. A null widget gives "(none)".
    const auto nimi = [](QWidget *w) { return w ? (w->objectName() + u' ' + QString::fromLatin1(w->metaObject()->className())).toStdString() : std::string("(none)"); };
    const QString taulukko = form->table->text();
    // If the folded wizard took keys, this Space would toggle one of its boxes or the typed text
    // would change an edit. The checks below show that nothing moved.
    nappaa(Qt::Key_Tab, 7);
    nappaa(Qt::Key_Space);
    nappaa(Qt::Key_Tab, 9);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("XYZ"));
    EXPECT_TRUE(form->lisaa_nro->isChecked());
    EXPECT_EQ(form->table->text(), taulukko);
    EXPECT_EQ(form->width(), 322);
    // (Space on the template list, where the focus came round to, opened its list.)
    form->template_list->hidePopup();
    form->template_list->setFocus(Qt::TabFocusReason);

    // Round the Tab chain: the focus stays on what the window shows.
    const auto kierros = [&] {
        QList<QWidget *> nahdyt;
        for (int i = 0; i < 40; ++i) {
            QWidget *w = QApplication::focusWidget();
            if (!w || nahdyt.contains(w))
                break;
            nahdyt << w;
            EXPECT_TRUE(w->isVisible()) << nimi(w);
            EXPECT_TRUE(form->rect().contains(QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size()))) << nimi(w);
            nappaa(Qt::Key_Tab);
        }
        return nahdyt;
    };
    const QList<QWidget *> kapea = kierros();
    EXPECT_TRUE(kapea.contains(form->view_wizard_button));
    // While folded, the chain holds nothing from the add_fields or html_look groups.
    for (QWidget *w : kapea)
        EXPECT_FALSE(form->add_fields->isAncestorOf(w) || form->html_look->isAncestorOf(w)) << nimi(w);

    // Space on the wizard button unfolds it; its boxes and edits are on the way.
    form->view_wizard_button->setFocus(Qt::TabFocusReason);
    // Space on the wizard button unfolds it just as a click does.
    nappaa(Qt::Key_Space);
    ASSERT_EQ(form->width(), 634);
    const QList<QWidget *> levea = kierros();
    for (QWidget *w : {static_cast<QWidget *>(form->lisaa_nro), static_cast<QWidget *>(form->lisaa_arvosana),
                       static_cast<QWidget *>(form->table), static_cast<QWidget *>(form->td1)})
        EXPECT_TRUE(levea.contains(w)) << nimi(w);
    // Folding again takes the wizard's widgets back out of the chain.
    form->view_wizard_button->setFocus(Qt::TabFocusReason);
    nappaa(Qt::Key_Space);
    ASSERT_EQ(form->width(), 322);
    for (QWidget *w : kierros())
        EXPECT_FALSE(form->add_fields->isAncestorOf(w) || form->html_look->isAncestorOf(w)) << nimi(w);
}

TEST_F(HtmlListFormTest, TemplateListTakesHtmlFilesInAnyCaseSorted)
{
    // Both .html and .HTML files are listed, the .txt file is not, and Zeta.HTML sorts ahead of
    // alpha.html.
    kirjoita_tiedosto(templates() + "/Zeta.HTML", "#BEGIN LOOP\r\n#END LOOP\r\n");
    kirjoita_tiedosto(templates() + "/alpha.html", "#BEGIN LOOP\r\n#END LOOP\r\n");
    kirjoita_tiedosto(templates() + "/reminder.txt", "not a list template");
    nayta();
    QStringList items;
    for (int i = 0; i < form->template_list->count(); ++i)
        items << form->template_list->itemText(i);
    EXPECT_EQ(items, (QStringList{"Zeta.HTML", "alpha.html", "compact.html", "default.html"}));
    // Removes the extra files so the template folder is as it was before.
    QFile::remove(templates() + "/Zeta.HTML");
    QFile::remove(templates() + "/alpha.html");
    QFile::remove(templates() + "/reminder.txt");
}

TEST_F(HtmlListFormTest, EmptyTemplateFolderSaysSo)
{
    const QString away = koti("templates_away");
    // The real folder is moved aside and an empty folder is put in its place. Showing the form
    // then reports NoTemplate exactly once and lists nothing, and afterwards the real folder is
    // put back.
    ASSERT_TRUE(QDir().rename(templates(), away));
    QDir().mkpath(templates());
    nayta();
    EXPECT_EQ(virheet(), QStringList{kieli.hae("HtmlList.Error.NoTemplate")});
    EXPECT_EQ(form->template_list->count(), 0);
    QDir(templates()).removeRecursively();
    ASSERT_TRUE(QDir().rename(away, templates()));
}

TEST_F(HtmlListFormTest, SaveWritesTheChosenTemplatesListAndClosesWithOk)
{
    nayta();
    form->template_list->setCurrentIndex(form->template_list->findText("default.html"));
    const QString out = koti("saved list.html");
    // The scripted save dialog answers with this path.
    scripted().answerFile(out);
    klikkaa(form->tallenna_button);
    EXPECT_EQ(scripted().count(qlt::test::Shown::SaveFile), 1);
    // The form closes with result 1 and writes the golden bytes to the chosen path.
    EXPECT_EQ(form->result(), 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(lue_tiedosto(out), lue_tiedosto(QStringLiteral(QLT_FIXTURE_DIR "/html/default_golden.html")));
}

TEST_F(HtmlListFormTest, CancelledSaveClosesWithOkAndWritesNothing)
{
    nayta();
    const QStringList before = QDir(koti("")).entryList(QDir::Files);
    // nullopt answers the dialog as cancelled. The form still closes with 1, and the home folder's
    // files stay as they were.
    scripted().answerFile(std::nullopt);
    klikkaa(form->tallenna_button);
    EXPECT_EQ(form->result(), 1);
    EXPECT_EQ(QDir(koti("")).entryList(QDir::Files), before);
}

TEST_F(HtmlListFormTest, TemplateErrorOnSaveIsShownAndTheWindowStaysOpen)
{
    // The template has a begin tag and no end tag. Saving with it shows the template error, leaves
    // the window open and keeps the old file.
    kirjoita_tiedosto(templates() + "/broken.html", "<!-- #BEGIN LOOP -->\r\nno end\r\n");
    nayta();
    form->template_list->setCurrentIndex(form->template_list->findText("broken.html"));
    const QString out = koti("kept list.html");
    kirjoita_tiedosto(out, "old");
    scripted().answerFile(out);
    klikkaa(form->tallenna_button);
    EXPECT_EQ(virheet(), QStringList{"Error in template! #BEGIN LOOP or #END LOOP is missing?"});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(lue_tiedosto(out), QByteArray("old"));
    QFile::remove(templates() + "/broken.html");
}

TEST_F(HtmlListFormTest, PreviewOpensTheListInTheBrowserAndDestroyRemovesIt)
{
    nayta();
    form->template_list->setCurrentIndex(form->template_list->findText("default.html"));
    const QString preview = koti("data/list_prev.html");
    // A stale preview is written first, so the check proves that the preview overwrites it.
    kirjoita_tiedosto(preview, "stale");
    klikkaa(form->Preview);
    // The recording opener sees exactly one file URL, that of data/list_prev.html.
    ASSERT_EQ(qlt::test::recordingOpener().opened.size(), 1);
    EXPECT_EQ(qlt::test::recordingOpener().opened[0], QUrl::fromLocalFile(preview));
    EXPECT_EQ(lue_tiedosto(preview), lue_tiedosto(QStringLiteral(QLT_FIXTURE_DIR "/html/default_golden.html")));
    EXPECT_TRUE(form->isVisible());
    // Destroying the form removes the preview file.
    form.reset();
    EXPECT_FALSE(QFile::exists(preview));
}

// The preview on a desktop of the test's own: a web browser shows the page;
// with none, whatever else claims HTML files is left alone and the error says
// that nothing could show it.
TEST_F(HtmlListFormTest, PreviewStartsAWebBrowserOrSaysThereIsNone)
{
    nayta();
    form->template_list->setCurrentIndex(form->template_list->findText("default.html"));
    const QString preview = koti("data/list_prev.html");
    // Space on the focused Preview button is used here instead of a mouse click.
    const auto esikatsele = [this] {
        form->Preview->setFocus();
        QTest::keyClick(form->Preview, Qt::Key_Space);
    };
    {
        qlt::test::FakeDesktop desktop;
        // With firefox installed, it is started with the preview path and no dialog is shown.
        desktop.program("firefox");
        esikatsele();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.started().isEmpty(); }, 5000)) << "no browser started";
        EXPECT_EQ(desktop.started(), QStringList{"firefox [" + preview + "]"});
        EXPECT_TRUE(scripted().shown().empty());
    }
    {
        qlt::test::FakeDesktop desktop;
        // This desktop has only xdg-open and an editor that is the default for text/html. The
        // preview then reports HTMLStartFailed and starts nothing.
        desktop.program("xdg-open");
        desktop.program("editor");
        desktop.defaultProgram("editor.desktop");
        desktop.desktopEntry("editor.desktop", "[Desktop Entry]\nType=Application\nName=Edit\nExec=editor %f\n"
                                               "Categories=Utility;TextEditor;\nMimeType=text/html;\n");
        esikatsele();
        EXPECT_EQ(virheet(), QStringList{kieli.hae("Error.HTMLStartFailed")});
        // Anything started by mistake has logged by the time a program
        // started afterwards has.
        desktop.program("later");
        // desktop.file gives the fake program's path inside this desktop.
        ASSERT_TRUE(QProcess::startDetached(desktop.file("bin/later"), {}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.started().isEmpty(); }, 5000));
        // Only the later program's log line appears, so nothing was started by the preview.
        EXPECT_EQ(desktop.started(), QStringList{"later "});
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(QFile::exists(preview));
    }
}

TEST_F(HtmlListFormTest, WizardStartsWithTheGivenBoxesAndAttributes)
{
    // Every box starts checked except lisaa_paaos.
    const std::pair<QCheckBox *, bool> boxes[] = {
        {form->lisaa_nro, true},       {form->lisaa_paaos, false}, {form->lisaa_vuosi, true},
        {form->lisaa_luokitus, true},  {form->lisaa_kesto, true},  {form->lisaa_formaatti, true},
        {form->lisaa_region, true},    {form->lisaa_aaniraita, true}, {form->lisaa_arvosana, true},
    };
    for (const auto &[box, checked] : boxes)
        EXPECT_EQ(box->isChecked(), checked) << box->objectName().toStdString();
    // The attribute edits start with these texts, which go into the tags of the written template.
    EXPECT_EQ(form->table->text(), R"(cellspacing="2" cellpadding="5" border="0" width="100%")");
    EXPECT_EQ(form->nimet_td->text(), R"(bgColor="#0C38B8")");
    EXPECT_EQ(form->td_kasnum->text(), R"(bgColor="#0B2695")");
    EXPECT_EQ(form->td1->text(), R"(bgColor="#091584")");
}

TEST_F(HtmlListFormTest, WizardTemplateHasItsLinesAndColumnsInOrder)
{
    // With cast turned on and region turned off, kirjoita_sivupohja writes the fixed header and a
    // label row. It then writes a loop block with one cell per column in a fixed order. The ID
    // cell uses td_kasnum, the other block cells use td1, and the label cells use nimet_td. Every
    // line ends in CR LF, the last one included.
    form->lisaa_paaos->setChecked(true);
    form->lisaa_region->setChecked(false);
    const QString path = koti("wizard_lines.html");
    form->kirjoita_sivupohja(path);
    const QString expected = QStringList{
        R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0//EN">)",
        "<html>",
        R"(<BODY bgcolor="#000000" text="#c1c1c1" link="#ffffff" alink="#ffffff" vlink="#ffffff">)",
        "",
        R"(<table cellspacing="2" cellpadding="5" border="0" width="100%">)",
        "",
        "<tr>",
        R"(<td bgColor="#0C38B8">ID</td>)",
        R"(<td bgColor="#0C38B8">Name</td>)",
        R"(<td bgColor="#0C38B8">Cast</td>)",
        R"(<td bgColor="#0C38B8">Year</td>)",
        R"(<td bgColor="#0C38B8">Genre</td>)",
        R"(<td bgColor="#0C38B8">Runtime</td>)",
        R"(<td bgColor="#0C38B8">Format</td>)",
        R"(<td bgColor="#0C38B8">Audio track</td>)",
        R"(<td bgColor="#0C38B8">Rating</td>)",
        "</tr>",
        "<!-- #BEGIN LOOP -->",
        "<tr>",
        R"(<td bgColor="#0B2695">%IDNUMBER%</td>)",
        R"(<td bgColor="#091584">%MOVIENAME%</td>)",
        R"(<td bgColor="#091584">%CAST%</td>)",
        R"(<td bgColor="#091584">%YEAR%</td>)",
        R"(<td bgColor="#091584">%GENRE%</td>)",
        R"(<td bgColor="#091584">%RUNTIME%</td>)",
        R"(<td bgColor="#091584">%FORMAt%</td>)",
        R"(<td bgColor="#091584">%AUDIOTRACK%</td>)",
        R"(<td bgColor="#091584">%RATING%</td>)",
        "</tr>",
        "<!-- #END LOOP -->",
        "</table></body></html>",
    }.join("\r\n") + "\r\n";
    EXPECT_EQ(QString::fromLatin1(lue_tiedosto(path)), expected);
}

TEST_F(HtmlListFormTest, WizardRefusesAFolderOutsideTheTemplates)
{
    nayta();
    // Saving a wizard template to a folder outside data/templates shows WrongDir and writes
    // nothing there.
    klikkaa(form->view_wizard_button);
    const QString outside = koti("data/mine.html");
    scripted().answerFile(outside);
    klikkaa(form->save_template_button);
    EXPECT_EQ(virheet(), QStringList{kieli.hae("HtmlList.Error.WrongDir")});
    EXPECT_FALSE(QFile::exists(outside));
}

TEST_F(HtmlListFormTest, WizardTemplateIsSelectedAndUsable)
{
    nayta();
    klikkaa(form->view_wizard_button);
    form->lisaa_nro->setChecked(false);
    for (QCheckBox *b : {form->lisaa_luokitus, form->lisaa_kesto, form->lisaa_formaatti, form->lisaa_region,
                         form->lisaa_aaniraita})
        b->setChecked(false);
    // A path that reaches the folder another way still counts as the folder.
    const QString chosen = templates() + "/../templates/mine.html";
    scripted().answerFile(chosen);
    klikkaa(form->save_template_button);
    EXPECT_TRUE(virheet().isEmpty());
    EXPECT_EQ(form->template_list->currentText(), "mine.html");

    const QString out = koti("from_wizard.html");
    Ttallenna_html_lista_form::generate_html(sivupohjan_polku(form->template_list->currentText()), out);
    const QByteArray html = lue_tiedosto(out);
    // With the other boxes off, each row has name, year and rating next to each other. A card in
    // the golden collection with an empty rating shows "-".
    EXPECT_TRUE(html.contains("<td bgColor=\"#091584\">Alien</td>\r\n<td bgColor=\"#091584\">1979</td>\r\n"
                              "<td bgColor=\"#091584\">9/10</td>\r\n</tr>\r\n<tr>\r\n"))
        << html.constData();
    EXPECT_TRUE(html.contains("<td bgColor=\"#091584\">-</td>"));
    EXPECT_TRUE(html.endsWith("</tr>\r\n</table></body></html>\r\n"));
    QFile::remove(templates() + "/mine.html");
}

TEST_F(HtmlListFormTest, MainWindowOpensBothWindowsModally)
{
    TMain_form main;
    // kytke_html_lista joins the windows to the main window. The scripted modal answers are used
    // in the order they were queued, and each one closes its dialog with 2.
    kytke_html_lista(main);
    QStringList opened;
    scripted().answerModal([&](QDialog &d) {
        opened << d.objectName();
        return 2;
    });
    scripted().answerModal([&](QDialog &d) {
        opened << d.objectName() + " " + dynamic_cast<Tupload_movielist_form &>(d).template_nimi;
        // Stopping the timer here keeps the upload form from starting its upload.
        d.findChild<QTimer *>("UploadTimer")->stop(); // no upload wanted here
        return 2;
    });
    main.ikkunat.tallenna_html_lista_form();
    main.ikkunat.upload_movielist_form("compact.html");
    EXPECT_EQ(opened, (QStringList{"tallenna_html_lista_form", "upload_movielist_form compact.html"}));
}

TEST_F(HtmlListFormTest, FileMenuItemsAndCtrlAltHOpenTheWindows)
{
    TMain_form main;
    kytke_html_lista(main);
    main.show();
    // The templates setting is what the main window passes to the upload form as template_nimi.
    asetukset_form().templates.set("compact.html");
    QStringList opened;
    for (int i = 0; i < 2; ++i)
        scripted().answerModal([&](QDialog &d) {
            if (auto *upload = dynamic_cast<Tupload_movielist_form *>(&d)) {
                upload->UploadTimer->stop(); // no upload wanted here
                opened << d.objectName() + " " + upload->template_nimi;
            } else {
                opened << d.objectName();
            }
            return 2;
        });
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // The File menu action opens the list window, and Ctrl+Alt+H then opens the upload window.
    main.findChild<QAction *>("TallennaListaHtmlTiedostoon")->trigger();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &main, Qt::Key_H,
                    Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(opened, (QStringList{"tallenna_html_lista_form", "upload_movielist_form compact.html"}));
}
