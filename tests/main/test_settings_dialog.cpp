// The settings dialog as a view over the settings store, driven by real keys
// and clicks.
#include "main_form_fixture.h"

#include "core/asetukset_form_code.h"
#include "core/ini_file.h"
#include "main/asetukset_ikkuna.h"
#include "main/main_form_vaikutukset.h"
#include "main/sorttaus.h"
#include "platform/mail_account.h"
#include "support/fake_printer.h"
#include "support/shown_texts.h"
#include "support/test_home.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using qlt::test::scripted;
using qlt::test::viestit;

namespace {

// Records what the dialog asks of the main window: how many look reloads and field updates, and
// for each cover extraction whether the dialog was enabled at that moment.
class RecordingEffects final : public AsetusVaikutukset {
public:
    int latauksia = 0;
    int paivityksia = 0;
    std::vector<bool> purku_ikkuna_kaytossa;
    QWidget *ikkuna = nullptr;

    bool paaikkuna_nakyvissa() override { return true; }
    void lataa_ulkoasu() override { ++latauksia; }
    void updatefields() override { ++paivityksia; }
    // Records false when ikkuna is null.
    void pura_kaikki_kannet() override { purku_ikkuna_kaytossa.push_back(ikkuna && ikkuna->isEnabled()); }
};

class TestAccounts final : public qlt::MailAccounts {
public:
    std::optional<qlt::MailAccount> tili;
    // Gives the dialog whatever tili holds; an empty optional means there is no account.
    std::optional<qlt::MailAccount> defaultAccount() override { return tili; }
};

// Relative to the test home folder. Used both to read what the store wrote and to block the write.
const QString kPrefs = QStringLiteral("data/preferences.ini");

class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // English first, since the tests compare shown texts with kieli lookups.
        qlt::test::lataa_englanti();
        // The printer and the accounts are installed before the dialog is built.
        qlt::setPrinter(&printer);
        qlt::setMailAccounts(&accounts);
        // With no preferences file, the read gives every setting its default. effects is attached
        // before the read and before the dialog exists.
        poista_asetukset();
        store().aseta_vaikutukset(&effects);
        store().lue_ini();
        dialog = std::make_unique<Tasetukset_form>();
        // The global points at this dialog, as TearDown and one test clear it again.
        asetukset_ikkuna = dialog.get();
        effects.ikkuna = dialog.get();
        dialog->lataa_kielitiedot();
        // Reset after construction and text loading, so the tests count only what their own steps
        // cause.
        effects.latauksia = 0;
        effects.paivityksia = 0;
        effects.purku_ikkuna_kaytossa.clear();
        scripted().reset();
    }
    // Undoes set-up in reverse order. The store is read again with the file removed, so the next
    // test starts from defaults.
    void TearDown() override
    {
        dialog.reset();
        asetukset_ikkuna = nullptr;
        store().aseta_vaikutukset(nullptr);
        poista_asetukset();
        store().lue_ini();
        qlt::setPrinter(nullptr);
        qlt::setMailAccounts(nullptr);
    }

    static Tasetukset_store &store() { return asetukset_form(); }
    static void poista_asetukset()
    {
        // One test puts a folder where the file goes, so a folder is removed recursively before
        // the file.
        const QString polku = qlt::test::homeFile(kPrefs);
        if (QFileInfo(polku).isDir())
            QDir(polku).removeRecursively();
        QFile::remove(polku);
    }

    // Shows the dialog at a page as the user sees it (not modal, so the test goes on).
    void avaa(int sivu)
    {
        // The page is chosen before showing, and a test expects the first focus to land on it.
        dialog->PageControl->setCurrentIndex(sivu);
        dialog->show();
        dialog->activateWindow();
        // Key clicks go to the focused widget, so the window must be active before a test types.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }

    template <class W>
    W *ohjain(const QString &nimi)
    {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. A missing control yields null and a recorded failure.
        W *w = dialog->findChild<W *>(nimi);
        EXPECT_NE(w, nullptr) << nimi.toStdString();
        return w;
    }

    // The page a control lies on.
    int sivu(QWidget *w) const
    {
        // Returns -1 when no page holds the control.
        for (int i = 0; i < dialog->PageControl->count(); ++i)
            if (dialog->PageControl->widget(i)->isAncestorOf(w))
                return i;
        return -1;
    }

    // Picks an item of a combo's list with the mouse.
    static void valitse(QComboBox *combo, const QString &text)
    {
        // Exact, case-sensitive match, so a list holding two cases of a name picks the one asked
        // for.
        const int i = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->showPopup();
        QAbstractItemView *view = combo->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        const QModelIndex index = view->model()->index(i, combo->modelColumn(), view->rootIndex());
        view->scrollTo(index);
        // The row is clicked in the popup view, as a user picks it, rather than setting the index,
        // so the combo's own selection handling runs.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        // Lets the combo close its popup and deliver its signals before the test checks.
        QApplication::processEvents();
    }

    // Types into a field and leaves it with Tab.
    static void kirjoita(QWidget *kentta, const QString &text)
    {
        // The focus reason is Tab, as if the field were reached by keyboard. For a combo the focus
        // may land in an inner line edit, which is why the focused widget is used from here on.
        kentta->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QWidget *w = QApplication::focusWidget();
        // Line edits get an explicit select-all. Ctrl+A covers the rest, and Delete clears the
        // selection before typing.
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->selectAll();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Delete);
        // Each key may already write to the store. Leaving the field is left to poistu.
        QTest::keyClicks(w, text);
    }
    static void poistu()
    {
        // Tab away, which runs any check tied to leaving a field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
    }

    // Owned by the fixture and outliving each dialog, which TearDown resets first.
    qlt::test::FakePrinter printer;
    TestAccounts accounts;
    RecordingEffects effects;
    std::unique_ptr<Tasetukset_form> dialog;
};

TEST_F(SettingsDialogTest, WindowPagesAndTexts)
{
    EXPECT_EQ(dialog->width(), 434);
    // The height may grow but the width is fixed.
    EXPECT_GE(dialog->height(), 365) << "taller only where a page's texts need it";
    EXPECT_EQ(dialog->windowTitle(), kieli.hae("Options.Caption"));
    // There is no close button in the title bar.
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    const char *sivut[] = {"ulkoasu_tab", "TabSheet2", "lisatiedot_tab", "dvd_options", "IO_tab",
                           "internet_tab", "ftp_tabsheet", "email_tab", "misc_tab", "tulostus_tab"};
    // Ten pages in a fixed order, which the tests open by index: 4 for files, 6 for FTP, 7 for
    // e-mail, 8 for the reminder field, 9 for printing.
    ASSERT_EQ(dialog->PageControl->count(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(dialog->PageControl->widget(i)->objectName(), QLatin1String(sivut[i]));
    EXPECT_EQ(dialog->PageControl->tabText(7), kieli.hae("Options.Email.TabName"));
    EXPECT_EQ(dialog->PageControl->tabText(3), QStringLiteral("DVD"));
    // The label shows its field number before the looked-up text.
    EXPECT_EQ(ohjain<QLabel>("lisatiedot2_label")->text(), "2. " + kieli.hae("Options.AdditionalInfo.Field"));
    EXPECT_EQ(ohjain<QLabel>("Panel2")->text(), QStringLiteral("feature under construction"));
    // Hidden controls are not made at all.
    for (const char *piilossa : {"himmenna_taustakuva", "nayta_arvosana", "force_kentan_vari", "numerateCards",
                                 "lisatiedot_formaatti", "autosync", "jos_dvd_nimea_kasik"})
        EXPECT_EQ(dialog->findChild<QWidget *>(QLatin1String(piilossa)), nullptr) << piilossa;
    // Passwords are masked.
    for (const char *salasana : {"proxy_password", "ftp_password_edit"})
        EXPECT_EQ(ohjain<QLineEdit>(QLatin1String(salasana))->echoMode(), QLineEdit::Password);
}

TEST_F(SettingsDialogTest, TextControlsShowTheStoreAndWriteUserEditsBack)
{
    Tasetukset_store &s = store();
    // Each entry pairs a control's object name with the store setting it shows.
    const struct {
        const char *nimi;
        TextAsetus *arvo;
    } kentat[] = {
        {"smtp_palvelin", &s.smtp_palvelin}, {"email_username", &s.email_username},
        {"proxy_password", &s.proxy_password}, {"ftp_password_edit", &s.ftp_password_edit},
        {"maa_kentta_oletus", &s.maa_kentta_oletus}, {"custom3_default", &s.custom3_default},
        {"ala_kysy_jos_sisaltaa", &s.ala_kysy_jos_sisaltaa}, {"akas_lang", &s.akas_lang},
        {"Vari_Kentta_oletus", &s.Vari_Kentta_oletus}, {"aani_kentta_jos_dvd", &s.aani_kentta_jos_dvd},
    };
    avaa(0);
    for (const auto &k : kentat) {
        SCOPED_TRACE(k.nimi);
        QWidget *w = ohjain<QWidget>(QLatin1String(k.nimi));
        // Line edits and combos both show text; any other control is taken to be a combo.
        const auto teksti = [w] {
            if (auto *e = qobject_cast<QLineEdit *>(w))
                return e->text();
            return static_cast<QComboBox *>(w)->currentText();
        };
        // Setting the store directly must update the shown control with no user action.
        k.arvo->set(QStringLiteral("from store"));
        EXPECT_EQ(teksti(), QStringLiteral("from store"));
        // Brings up the control's own page, so the control can take focus.
        dialog->PageControl->setCurrentIndex(sivu(w));
        kirjoita(w, QStringLiteral("typed"));
        // Checked before leaving the field: the store already holds the typed text.
        EXPECT_EQ(k.arvo->value(), QStringLiteral("typed"));
        // Leaving the field closes this edit before the next control is focused.
        poistu();
    }
}

TEST_F(SettingsDialogTest, BoxesAndRadioButtonsShowTheStoreAndTakeClicks)
{
    Tasetukset_store &s = store();
    const struct {
        const char *nimi;
        BoolAsetus *arvo;
        BoolAsetus *pari; // the other button of a radio pair
    } ruudut[] = {
        {"Fade_buttons", &s.Fade_buttons, nullptr},     {"email_logon", &s.email_logon, nullptr},
        {"BuildFromDB", &s.BuildFromDB, nullptr},       {"proxy_enabled", &s.proxy_enabled, nullptr},
        {"jos_dvd_muuta_kuva", &s.jos_dvd_muuta_kuva, nullptr},
        {"tunteina", &s.tunteina, &s.minuutteina},      {"print_24bit", &s.print_24bit, &s.print_16bit},
        {"alternative_printing", &s.alternative_printing, nullptr},
    };
    avaa(0);
    for (const auto &r : ruudut) {
        SCOPED_TRACE(r.nimi);
        auto *b = ohjain<QAbstractButton>(QLatin1String(r.nimi));
        dialog->PageControl->setCurrentIndex(sivu(b));
        QApplication::processEvents();
        // For a radio pair the partner is set, which must clear this button; a box is simply
        // cleared.
        if (r.pari)
            r.pari->set(true);
        else
            r.arvo->set(false);
        EXPECT_FALSE(b->isChecked());
        // The click lands at x 6, over the indicator, at half height.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        EXPECT_TRUE(r.arvo->value());
        EXPECT_TRUE(b->isChecked());
        if (r.pari) {
            EXPECT_FALSE(r.pari->value());
            // A click on the checked radio button keeps it checked.
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
            EXPECT_TRUE(b->isChecked());
            EXPECT_TRUE(r.arvo->value());
        } else {
            // A second click on a check box clears both the box and the setting.
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
            EXPECT_FALSE(r.arvo->value());
        }
    }
}

class SettingsListsTest : public SettingsDialogTest {
protected:
    // The skins, collections, templates and language are written before the base set-up builds the
    // dialog, so its lists are filled with them present.
    void SetUp() override
    {
        using qlt::test::writeHomeFile;
        // Blue offers both kinds. buttonsonly offers buttons only, with an upper-case ini name.
        // lowercase spells its flags in lower case. noini has no ini.
        writeHomeFile("skins/Blue/skin.ini", "[Provides]\r\nButtons=YES\r\nWindows=YES\r\n");
        writeHomeFile("skins/buttonsonly/SKIN.INI", "[Provides]\r\nButtons=YES\r\nWindows=NO\r\n");
        writeHomeFile("skins/lowercase/skin.ini", "[Provides]\r\nButtons=yes\r\nWindows=yes\r\n");
        writeHomeFile("skins/noini/readme.txt", "no skin here");
        // Collection and template names use both cases of their extensions.
        writeHomeFile("X.QLT", "");
        writeHomeFile("a.qlt", "");
        writeHomeFile("data/templates/b.html", "");
        writeHomeFile("data/templates/A.HTML", "");
        writeHomeFile("data/lang/Testi.LANG", "LanguageName=Testi\r\n");
        SettingsDialogTest::SetUp();
    }
    void TearDown() override
    {
        // The base teardown runs first, so the dialog is gone before its files are removed.
        SettingsDialogTest::TearDown();
        for (const char *d : {"skins/Blue", "skins/buttonsonly", "skins/lowercase", "skins/noini"})
            QDir(qlt::test::homeFile(QLatin1String(d))).removeRecursively();
        for (const char *f : {"X.QLT", "a.qlt", "data/lang/Testi.LANG", "data/templates/b.html", "data/templates/A.HTML"})
            QFile::remove(qlt::test::homeFile(QLatin1String(f)));
    }

    static QStringList lista(QComboBox *c)
    {
        // The combo's item texts, in order.
        QStringList r;
        for (int i = 0; i < c->count(); ++i)
            r << c->itemText(i);
        return r;
    }
};

TEST_F(SettingsListsTest, ListsComeFromTheProgramFolder)
{
    // An empty template lets the test see which entry the dialog fills in.
    store().templates.set(QString());
    avaa(0);
    // Blue is listed in lower case. buttonsonly, lowercase and noini are all absent from the
    // window skins.
    EXPECT_EQ(lista(ohjain<QComboBox>("skin_dir")), (QStringList{"blue", "default"}));
    // The button list also takes buttonsonly.
    EXPECT_EQ(lista(ohjain<QComboBox>("button_dir")), (QStringList{"blue", "buttonsonly", "default"}));
    // Sorted without regard to case, whatever the case of the extension. dbase.qlt and example.qlt
    // are already in the home folder.
    EXPECT_EQ(lista(ohjain<QComboBox>("default_open")), (QStringList{"a.qlt", "dbase.qlt", "example.qlt", "X.QLT"}));
    EXPECT_EQ(lista(ohjain<QComboBox>("templates")), (QStringList{"A.HTML", "b.html", "compact.html", "default.html"}));
    EXPECT_EQ(store().templates.value(), QStringLiteral("A.HTML")); // an empty template takes the first one
    // The language list takes names from data/lang, including the .LANG file.
    EXPECT_EQ(lista(ohjain<QComboBox>("language")), (QStringList{"English", "Suomi", "Testi"}));
    // The stored texts stay whatever the lists hold.
    EXPECT_EQ(ohjain<QComboBox>("default_open")->currentText(), QStringLiteral("default.qlt"));
    EXPECT_EQ(ohjain<QComboBox>("skin_dir")->currentText(), QStringLiteral("default"));
}

TEST_F(SettingsListsTest, AWindowSkinThatIsAlsoAButtonSkinSwitchesBothAndEveryCloseUndoesIt)
{
    // Three ways of closing without saving: the cancel button, Esc and a plain close().
    const std::function<void()> sulkijat[] = {
        [this] { QTest::mouseClick(dialog->peruuta_button, Qt::LeftButton); },
        [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
        [this] { dialog->close(); },
    };
    for (size_t i = 0; i < std::size(sulkijat); ++i) {
        SCOPED_TRACE(i);
        avaa(0);
        // Counted from after opening.
        effects.latauksia = 0;
        // blue also provides buttons, so picking it as the window skin switches button_dir too and
        // loads the look once.
        valitse(ohjain<QComboBox>("skin_dir"), QStringLiteral("blue"));
        EXPECT_EQ(store().skin_dir.value(), QStringLiteral("blue"));
        EXPECT_EQ(store().button_dir.value(), QStringLiteral("blue"));
        EXPECT_EQ(ohjain<QComboBox>("button_dir")->currentText(), QStringLiteral("blue"));
        EXPECT_EQ(effects.latauksia, 1);
        EXPECT_TRUE(dialog->ulkoasu_muutettu);

        sulkijat[i]();
        QApplication::processEvents();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(store().skin_dir.value(), QStringLiteral("default"));
        EXPECT_EQ(store().button_dir.value(), QStringLiteral("default"));
        // The close puts both settings back to default, taking the count from 1 to 2.
        EXPECT_EQ(effects.latauksia, 2); // the stored skin, loaded once
    }
}

TEST_F(SettingsListsTest, TypingInSkinCombosBeepsAndDefaultCollectionTakesMouseOnly)
{
    avaa(0);
    auto *skin = ohjain<QComboBox>("skin_dir");
    skin->setFocus(Qt::TabFocusReason);
    // Each letter typed is refused with a beep: two letters give two beeps, and neither the
    // setting nor the look changes.
    QTest::keyClicks(skin, "xy");
    EXPECT_EQ(scripted().beeps(), 2);
    EXPECT_EQ(store().skin_dir.value(), QStringLiteral("default"));
    EXPECT_EQ(effects.latauksia, 0);

    // Page 4 holds default_open.
    dialog->PageControl->setCurrentIndex(4);
    auto *oletus = ohjain<QComboBox>("default_open");
    // The release of the Tab that brought the focus in changes nothing.
    oletus->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QTest::keyRelease(oletus, Qt::Key_Tab);
    EXPECT_EQ(store().default_open.value(), QStringLiteral("default.qlt"));
    // The typed Z brings a third beep, yet the setting becomes a.qlt, the list's first entry. The
    // stored default.qlt is not in the list.
    QTest::keyClick(oletus, Qt::Key_Z);
    EXPECT_EQ(store().default_open.value(), QStringLiteral("a.qlt"));
    EXPECT_EQ(scripted().beeps(), 3);
}

// Only typing is refused in the skin combos: Tab leaves them, Esc cancels the
// window, Enter is no typing, and no edit of the context menu changes a name.
TEST_F(SettingsListsTest, SkinCombosPassTheWindowsKeysAndTakeNoEdits)
{
    for (const char *nimi : {"skin_dir", "button_dir"}) {
        SCOPED_TRACE(nimi);
        scripted().reset();
        avaa(0);
        auto *combo = ohjain<QComboBox>(QLatin1String(nimi));
        combo->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();

        // Return is passed on: no beep, and the dialog stays open.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(scripted().beeps(), 0);
        EXPECT_TRUE(dialog->isVisible());

        // Pastes through the line edit's own context menu, with the text selected. The name and
        // both settings must stay default.
        QApplication::clipboard()->setText(QStringLiteral("blue"));
        combo->lineEdit()->selectAll();
        std::unique_ptr<QMenu> valikko(combo->lineEdit()->createStandardContextMenu());
        // Accelerator ampersands are stripped before matching the Paste entry.
        for (QAction *a : valikko->actions())
            if (a->isEnabled() && a->text().remove(u'&').startsWith(QLatin1String("Paste")))
                a->trigger();
        EXPECT_EQ(combo->currentText(), QStringLiteral("default"));
        EXPECT_EQ(store().skin_dir.value(), QStringLiteral("default"));
        EXPECT_EQ(store().button_dir.value(), QStringLiteral("default"));

        // Tab leaves the combo: focus is on neither the combo nor its line edit.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), combo);
        EXPECT_NE(QApplication::focusWidget(), combo->lineEdit());
        // Back into the combo, Esc still closes the window without a beep.
        combo->setFocus(Qt::BacktabFocusReason);
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(scripted().beeps(), 0);
    }
}

// The focus leaves the field while the shown window is torn down; no change
// handler of the window may run then.
TEST_F(SettingsListsTest, DestroyingTheShownWindowWithASkinFocusedLoadsNothing)
{
    avaa(0);
    auto *skin = ohjain<QComboBox>("skin_dir");
    skin->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Precondition: the skin combo holds the focus when the window goes.
    ASSERT_TRUE(skin->hasFocus());
    effects.latauksia = 0;
    // Destroying the shown dialog takes the focus out of the field.
    dialog.reset();
    // Cleared after the dialog is gone, in the same order as TearDown.
    asetukset_ikkuna = nullptr;
    EXPECT_EQ(effects.latauksia, 0);
    EXPECT_EQ(store().skin_dir.value(), QStringLiteral("default"));
}

TEST_F(SettingsDialogTest, LanguageTakesOnlyANameWithAFile)
{
    avaa(0);
    auto *kielet = ohjain<QComboBox>("language");
    // Neither an unknown name nor a relative path into the language folder is taken: the setting
    // and the shown text stay English.
    for (const char *nimi : {"Nope", "../lang/Suomi"}) {
        kirjoita(kielet, QString::fromLatin1(nimi));
        EXPECT_EQ(store().language.value(), QStringLiteral("English")) << nimi;
        EXPECT_EQ(kielet->currentText(), QStringLiteral("English"));
    }
    // Picking a listed name with the mouse is accepted.
    valitse(kielet, QStringLiteral("Suomi"));
    EXPECT_EQ(store().language.value(), QStringLiteral("Suomi"));
}

TEST_F(SettingsDialogTest, ReminderDaysMustBeAWholeNumber)
{
    const struct {
        const char *kirjoitettu;
        const char *tulos;
        bool virhe;
    } cases[] = {{"abc", "30", true}, {"", "30", true}, {"7", "7", false}};
    // Letters or nothing put back 30 with one message; a whole number is kept with none.
    avaa(8);
    auto *paivat = ohjain<QLineEdit>("notify_dates");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kirjoitettu);
        scripted().reset();
        kirjoita(paivat, QString::fromLatin1(c.kirjoitettu));
        // The check runs when the field is left.
        poistu();
        EXPECT_EQ(paivat->text(), QLatin1String(c.tulos));
        EXPECT_EQ(store().notify_dates.value(), QLatin1String(c.tulos));
        EXPECT_EQ(viestit(), c.virhe ? QStringList{kieli.hae("Options.InvalidRemindValue")} : QStringList{});
    }
}

TEST_F(SettingsDialogTest, SaveRunsTheFocusedFieldsRuleBeforeWriting)
{
    avaa(8);
    auto *paivat = ohjain<QLineEdit>("notify_dates");
    // 1a is not a whole number.
    kirjoita(paivat, QStringLiteral("1a"));
    ASSERT_EQ(QApplication::focusWidget(), paivat);
    dialog->Tallenna_button->click(); // as by its accelerator: the focus stays in the field
    EXPECT_EQ(viestit(), QStringList{kieli.hae("Options.InvalidRemindValue")});
    EXPECT_FALSE(dialog->isVisible());
    // The invalid text was replaced before writing, so the file holds notify_dates=30.
    EXPECT_TRUE(qlt::test::readHomeFile(kPrefs).contains("notify_dates=30\r\n"));
    // Saving asks the main window once to update its fields.
    EXPECT_EQ(effects.paivityksia, 1);
}

TEST_F(SettingsDialogTest, DpiShowsZeroUntilAClickAndDetectsThePrinter)
{
    avaa(9);
    auto *x = ohjain<QLineEdit>("DPI_X_EDIT");
    EXPECT_TRUE(x->isReadOnly());
    EXPECT_EQ(x->text(), QStringLiteral("0")); // no printer at start
    // With no printer, the first step of the up arrow shows 60.
    QTest::mouseClick(ohjain<TUpDown>("UpDown_DPI_X")->ylos, Qt::LeftButton);
    EXPECT_EQ(x->text(), QStringLiteral("60"));
    EXPECT_EQ(store().DPI_X_EDIT.value(), QStringLiteral("60"));

    QTest::mouseClick(ohjain<QPushButton>("Detect_DPI_button"), Qt::LeftButton);
    EXPECT_EQ(x->text(), QStringLiteral("60")); // still no printer
    // Once the printer answers, Detect fills both axes with its DPI.
    printer.dpi = qlt::PrinterDpi{600, 600};
    QTest::mouseClick(ohjain<QPushButton>("Detect_DPI_button"), Qt::LeftButton);
    EXPECT_EQ(x->text(), QStringLiteral("600"));
    EXPECT_EQ(ohjain<QLineEdit>("DPI_Y_EDIT")->text(), QStringLiteral("600"));

    auto *tarrat = ohjain<QLineEdit>("Tarroja");
    EXPECT_EQ(tarrat->text(), QStringLiteral("14"));
    QTest::mouseClick(ohjain<TUpDown>("UpDown1")->ylos, Qt::LeftButton);
    QTest::mouseClick(ohjain<TUpDown>("UpDown1")->ylos, Qt::LeftButton);
    // From 14, two clicks stop at 15.
    EXPECT_EQ(tarrat->text(), QStringLiteral("15")); // at most 15
}

TEST_F(SettingsDialogTest, UnwritableFileKeepsSaveOpenAndCancelStillCloses)
{
    avaa(7);
    kirjoita(ohjain<QLineEdit>("smtp_palvelin"), QStringLiteral("mail.example.invalid"));
    // A folder in the way of the file makes any write fail, also for root.
    poista_asetukset();
    // The folder stands where the store writes the file.
    ASSERT_TRUE(QDir().mkpath(qlt::test::homeFile(kPrefs)));
    QTest::mouseClick(dialog->Tallenna_button, Qt::LeftButton);
    // The failed save keeps the dialog open and shows one error.
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(scripted().shown().size(), 1u);
    EXPECT_EQ(scripted().shown().front().type, qlt::MsgType::Error);

    scripted().reset();
    // Cancel still closes, and the one message it shows is a warning.
    QTest::mouseClick(dialog->peruuta_button, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(scripted().shown().size(), 1u);
    EXPECT_EQ(scripted().shown().front().type, qlt::MsgType::Warning);
}

TEST_F(SettingsDialogTest, ResetShowsEveryDefaultAtOnce)
{
    TSort_Form lajittelu;
    // Sort_Form is a global that the dialog's sort list is compared against. The guard clears it
    // before the local form goes out of scope.
    Sort_Form = &lajittelu;
    lajittelu.lataa_kielitiedot();
    const auto pois = qScopeGuard([] { Sort_Form = nullptr; });
    // Index 5 is stored, so the reset can be seen moving it to 1.
    store().asetukset.SaveSortBy = 5;
    avaa(4);
    // The combo holds fifteen sort entries, the first taken from the sort form's list.
    EXPECT_EQ(ohjain<QComboBox>("SaveSortBy")->count(), 15);
    EXPECT_EQ(ohjain<QComboBox>("SaveSortBy")->itemText(0), lajittelu.Jarjesta_Listbox->item(0)->text());
    EXPECT_EQ(ohjain<QComboBox>("SaveSortBy")->currentIndex(), 5);
    store().smtp_palvelin.set(QStringLiteral("x"));
    store().tallenna_sortattuna.set(false);
    // Reset fills the shown controls with defaults but keeps the window open.
    QTest::mouseClick(dialog->alkup_asetukset, Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(ohjain<QComboBox>("SaveSortBy")->currentIndex(), 1);
    EXPECT_TRUE(ohjain<QCheckBox>("tallenna_sortattuna")->isChecked());
    EXPECT_EQ(ohjain<QLineEdit>("smtp_palvelin")->text(), QString());
    EXPECT_EQ(effects.latauksia, 0); // fade buttons and field colour were at their defaults

    // With fading off, reset turns it back on, and that box's change reloads the look once.
    store().Fade_buttons.set(false);
    effects.latauksia = 0;
    QTest::mouseClick(dialog->alkup_asetukset, Qt::LeftButton);
    EXPECT_EQ(effects.latauksia, 1); // the fade box's own rule
}

// Reset shows the defaults in the dialog; the file changes only on Save, and
// what the dialog does not show is kept even then.
TEST_F(SettingsDialogTest, ResetWritesNothingUntilSaveAndKeepsWhatTheDialogDoesNotShow)
{
    // The file holds non-default values both for shown settings and for ones the dialog does not
    // show, plus an Own section that no setting uses.
    qlt::test::writeHomeFile(kPrefs, QStringLiteral("[Näkymä]\r\nkesto=0\r\n[Tulostus]\r\ntarroja=10\r\nDPI_X=600\r\nDPI_Y=300\r\n"
                                                    "starra_fn=side.lbl\r\nptarra_keskita=0\r\n"
                                     "[Custom kentät]\r\ncustom1=Box\r\n"
                                     "[Email]\r\nsmtp_palvelin=mail.example.invalid\r\nemail_nimi=Ann\r\n"
                                     "[FTP]\r\nhostname=ftp.example.invalid\r\nusername=ann\r\npassword=secret\r\n"
                                     "[Sekalaista]\r\nwarn_imdb=1\r\nnakyma_mode=2\r\n"
                                     "[Language]\r\nlanguage=Suomi\r\n"
                                     "[Palvelimet]\r\nimdb_us_palvelin=127.0.0.1:8081\r\n[Own]\r\nmine=1\r\n").toLatin1());
    ASSERT_TRUE(store().lue_ini());
    const QByteArray tallessa = qlt::test::readHomeFile(kPrefs);
    const auto arvo = [](const char *osio, const char *avain) {
        TIniFile ini;
        ini.parse(qlt::test::readHomeFile(kPrefs));
        return ini.ReadString(QString::fromUtf8(osio), QString::fromLatin1(avain), QStringLiteral("<none>"));
    };
    ASSERT_EQ(arvo("Email", "smtp_palvelin"), QStringLiteral("mail.example.invalid"));

    // Reset, then Cancel with the button and with Esc: the file stays byte for byte.
    for (bool esc : {false, true}) {
        // Both ways of cancelling must leave the file and the store as they were.
        SCOPED_TRACE(esc ? "Esc" : "Cancel");
        avaa(7);
        QTest::mouseClick(dialog->alkup_asetukset, Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        // A reset alone does not write the file.
        EXPECT_EQ(qlt::test::readHomeFile(kPrefs), tallessa);
        EXPECT_EQ(ohjain<QLineEdit>("smtp_palvelin")->text(), QString());
        EXPECT_TRUE(ohjain<QRadioButton>("minuutteina")->isChecked());
        EXPECT_EQ(ohjain<QLineEdit>("Tarroja")->text(), QStringLiteral("14"));
        EXPECT_EQ(ohjain<QLineEdit>("custom1_default")->text(), QString());
        // No printer answers the default DPI: the known one stays.
        EXPECT_EQ(ohjain<QLineEdit>("DPI_X_EDIT")->text(), QStringLiteral("600"));
        // Language keeps Suomi after the reset.
        EXPECT_EQ(ohjain<QComboBox>("language")->currentText(), QStringLiteral("Suomi"));
        // Sent to the focused widget, or to the dialog when nothing has focus.
        if (esc)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->peruuta_button, Qt::LeftButton);
        // Closing may arrive through events, so the test waits for it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }));
        EXPECT_EQ(qlt::test::readHomeFile(kPrefs), tallessa);
        // Cancel after a reset gives the store back its earlier values.
        EXPECT_EQ(store().smtp_palvelin(), QStringLiteral("mail.example.invalid"));
        EXPECT_TRUE(store().tunteina());
    }

    // Reset and Save: the shown values are the defaults, the others stay.
    avaa(0);
    // This time the reset is followed by Save.
    QTest::mouseClick(dialog->alkup_asetukset, Qt::LeftButton);
    QTest::mouseClick(dialog->Tallenna_button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }));
    // The shown settings now hold defaults. DPI, label file and centring, the misc keys, language,
    // servers and the Own section keep their values from the file.
    const struct {
        const char *osio, *avain, *odotettu;
    } rivit[] = {
        {"Näkymä", "kesto", "1"},
        {"Tulostus", "tarroja", "14"},
        {"Custom kentät", "custom1", ""},
        {"Email", "smtp_palvelin", ""},
        {"Email", "email_nimi", ""},
        {"FTP", "hostname", ""},
        {"FTP", "username", ""},
        {"Tulostus", "DPI_X", "600"},
        {"Tulostus", "DPI_Y", "300"},
        {"Tulostus", "starra_fn", "side.lbl"},
        {"Tulostus", "ptarra_keskita", "0"},
        {"Sekalaista", "warn_imdb", "1"},
        {"Sekalaista", "nakyma_mode", "2"},
        {"Language", "language", "Suomi"},
        {"Palvelimet", "imdb_us_palvelin", "127.0.0.1:8081"},
        {"Own", "mine", "1"},
    };
    for (const auto &r : rivit)
        EXPECT_EQ(arvo(r.osio, r.avain), QString::fromUtf8(r.odotettu)) << r.osio << " " << r.avain;
    // The FTP password, shown on its page, is cleared too.
    EXPECT_EQ(store().ftp_password_edit(), QString());
}

TEST_F(SettingsDialogTest, CoverExtractionRunsWithTheDialogDisabled)
{
    // Starts with the on-demand option, so the click below is a change.
    store().avaa_kannet_tarvittaessa.set(true);
    avaa(4);
    QTest::mouseClick(ohjain<QRadioButton>("avaa_kannet_heti"), Qt::LeftButton, {}, QPoint(6, 8));
    // Choosing immediate extraction runs it once while the dialog is disabled, and the dialog is
    // enabled again afterwards.
    EXPECT_EQ(effects.purku_ikkuna_kaytossa, std::vector<bool>{false});
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_TRUE(store().avaa_kannet_heti.value());
    EXPECT_FALSE(ohjain<QRadioButton>("avaa_kannet_tarvittaessa")->isChecked());
}

TEST_F(SettingsDialogTest, MailAccountImport)
{
    avaa(7);
    auto *tuo = ohjain<QPushButton>("get_from_outlook");
    // With no account, the import button is hidden.
    EXPECT_FALSE(tuo->isVisible());

    // Closed and reopened, so the button's visibility is worked out again with an account present.
    dialog->close();
    accounts.tili = qlt::MailAccount{QStringLiteral("Ann"), QStringLiteral("ann@example.invalid"),
                                     QStringLiteral("smtp.example.invalid"), QStringLiteral("ann")};
    avaa(7);
    ASSERT_TRUE(tuo->isVisible());
    QTest::mouseClick(tuo, Qt::LeftButton);
    EXPECT_EQ(ohjain<QLineEdit>("email_nimi")->text(), QStringLiteral("Ann"));
    EXPECT_EQ(store().email_addr.value(), QStringLiteral("ann@example.invalid"));
    EXPECT_EQ(store().smtp_palvelin.value(), QStringLiteral("smtp.example.invalid"));
    EXPECT_EQ(store().email_username.value(), QStringLiteral("ann"));

    // The account gone by the time of the click: the fields stay.
    accounts.tili.reset();
    // The no-account case is checked from a clean message list.
    scripted().reset();
    QTest::mouseClick(tuo, Qt::LeftButton);
    // One message for the missing account, and email_nimi keeps Ann.
    EXPECT_EQ(viestit(), QStringList{kieli.hae("Options.Email.NoAccount")});
    EXPECT_EQ(store().email_nimi.value(), QStringLiteral("Ann"));
}

TEST_F(SettingsDialogTest, ShownModallyAtAPageOrTheLastOne)
{
    QList<int> sivut;
    const auto kirjaa = [&](QDialog &d) {
        sivut << static_cast<Tasetukset_form &>(d).PageControl->currentIndex();
        EXPECT_TRUE(d.isVisible());
        // Each answer records the page it finds shown and rejects the dialog.
        return int(QDialog::Rejected);
    };
    for (int i = 0; i < 3; ++i)
        scripted().answerModal(kirjaa);
    TPaaikkunan_vaikutukset vaikutukset;
    vaikutukset.nayta_asetukset(-1);                               // page 0 after start-up
    vaikutukset.nayta_asetukset(Tasetukset_store::tulostus_sivu);  // the label window
    vaikutukset.nayta_asetukset(-1);                               // the page last shown
    // -1 opens page 0 the first time and afterwards the last page shown, here 9.
    EXPECT_EQ(sivut, (QList<int>{0, 9, 9}));
    EXPECT_EQ(scripted().count(qlt::test::Shown::Modal), 3);
}

// From the window's start, Tab walks the shown page's controls, then the
// buttons, and comes round; Shift+Tab walks the same way back. Nothing that
// is not on screen (the page control's own tab bar) takes the focus.
TEST_F(SettingsDialogTest, TabWalksTheShownPageAndTheButtonsBothWays)
{
    for (const int s : {0, Tasetukset_store::email_sivu, Tasetukset_store::tulostus_sivu}) {
        SCOPED_TRACE(s);
        avaa(s);
        // The control that holds the focus on opening, where the round must end.
        QWidget *alku = QApplication::focusWidget();
        ASSERT_NE(alku, nullptr);
        QWidget *sivun = dialog->PageControl->widget(s);
        const auto nimi = [](QWidget *w) { return w ? w->objectName().toStdString() : std::string("(none)"); };
        // The focus chain as Qt keeps it, and the controls a user can reach.
        QList<QWidget *> odotetut;
        // Walks Qt's focus chain once round from the dialog, keeping widgets that take Tab, are
        // visible and enabled, and have no focus proxy, since a proxied widget passes its focus
        // on.
        for (QWidget *w = dialog->nextInFocusChain(); w != dialog.get(); w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy())
                odotetut << w;
        QList<QWidget *> kierros{alku};
        // 60 presses bound the round; a cycle that skips the start fails the repeat check instead.
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(w->isVisible()) << nimi(w) << " after Tab " << i + 1;
            ASSERT_EQ(w->window(), dialog.get()) << nimi(w);
            if (w == alku)
                break;
            // A control seen twice before the start comes back means the round loops without
            // reaching it.
            ASSERT_FALSE(kierros.contains(w)) << nimi(w) << " again before the round ends";
            kierros << w;
        }
        ASSERT_EQ(QApplication::focusWidget(), alku) << "Tab comes round";
        // Every reachable control, the shown page's ones before the buttons.
        for (QWidget *w : odotetut)
            EXPECT_TRUE(kierros.contains(w)) << nimi(w);
        for (QPushButton *b : {dialog->alkup_asetukset, dialog->Tallenna_button, dialog->peruuta_button})
            ASSERT_TRUE(kierros.contains(b)) << nimi(b);
        // Position of the page's last control in the round, which must come before the buttons.
        int sivun_viimeinen = -1;
        for (int i = 0; i < kierros.size(); ++i)
            if (sivun->isAncestorOf(kierros[i]))
                sivun_viimeinen = i;
        ASSERT_GE(sivun_viimeinen, 0) << "the page's controls are on the way";
        EXPECT_LT(sivun_viimeinen, kierros.indexOf(dialog->alkup_asetukset));
        EXPECT_LT(kierros.indexOf(dialog->alkup_asetukset), kierros.indexOf(dialog->Tallenna_button));
        EXPECT_LT(kierros.indexOf(dialog->Tallenna_button), kierros.indexOf(dialog->peruuta_button));
        for (QWidget *w : kierros)
            EXPECT_FALSE(qobject_cast<QTabBar *>(w)) << nimi(w);
        // Shift+Tab goes back the same way.
        for (qsizetype i = kierros.size() - 1; i >= 0; --i) {
            // Stepping back from the last entry must meet each control of the round in reverse.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            ASSERT_EQ(QApplication::focusWidget(), kierros[i]) << nimi(QApplication::focusWidget());
        }
        // Closed with the focus on page 0, the window is opened next at the
        // e-mail page, as the feedback form does.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // One Tab from the end lands back on the page.
        ASSERT_TRUE(sivun->isAncestorOf(QApplication::focusWidget()));
        // Hiding the dialog and activating another window take the focus away before the next page
        // is tried.
        dialog->hide();
        QWidget muu;
        muu.show();
        muu.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&muu));
    }
}

// The window opens with the keyboard in the first control of the page it
// shows, wherever the focus was when it closed, and Enter never resets the
// settings: not on "Default settings" itself, nor after the window was closed
// there. Opened twice at the e-mail page, as the feedback form does, what is
// typed goes into the SMTP server and is saved.
TEST_F(SettingsDialogTest, OpensInTheFirstControlOfItsPageAndEnterResetsNothing)
{
    // Non-default values saved to the file, so any reset would show in the store and in the box.
    store().Fade_buttons.set(false);
    store().smtp_palvelin.set(QStringLiteral("kept.example.org"));
    store().Kirjoita_ini();
    // Presses Tab until the target has focus, at most 80 times.
    const auto tabilla = [](QWidget *kohde) {
        for (int i = 0; i < 80 && QApplication::focusWidget() != kohde; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), kohde);
    };
    const auto ennallaan = [this] {
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(store().Fade_buttons());
        EXPECT_FALSE(ohjain<QCheckBox>("Fade_buttons")->isChecked());
        EXPECT_EQ(store().smtp_palvelin(), QStringLiteral("kept.example.org"));
    };

    avaa(0);
    // Page 0 opens with the focus on minuutteina.
    EXPECT_EQ(QApplication::focusWidget(), ohjain<QRadioButton>("minuutteina"));
    ASSERT_NO_FATAL_FAILURE(tabilla(dialog->alkup_asetukset));
    // Return on the reset button itself must not reset.
    QTest::keyClick(dialog->alkup_asetukset, Qt::Key_Return);
    ennallaan();
    QTest::keyClick(dialog->alkup_asetukset, Qt::Key_Escape);
    ASSERT_FALSE(dialog->isVisible());
    avaa(0);
    EXPECT_EQ(QApplication::focusWidget(), ohjain<QRadioButton>("minuutteina"));
    // Reopened, the focus is back in the first control. Neither Return nor keypad Enter changes
    // the settings.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    ennallaan();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_FALSE(dialog->isVisible());

    QLineEdit *smtp = ohjain<QLineEdit>("smtp_palvelin");
    // Activates the modal dialog and waits, so its keys reach the focused field.
    const auto aktiivinen = [](QDialog &d) {
        d.activateWindow();
        return QTest::qWaitForWindowActive(&d);
    };
    // First showing: the focus is in the SMTP field, and Space on Save saves with nothing changed.
    scripted().answerModal([&](QDialog &d) {
        EXPECT_TRUE(aktiivinen(d));
        EXPECT_EQ(QApplication::focusWidget(), smtp);
        tabilla(dialog->Tallenna_button);
        QTest::keyClick(dialog->Tallenna_button, Qt::Key_Space);
        return d.result();
    });
    // Second showing: the typed text replaces kept.example.org in the same field, then Save is
    // pressed.
    scripted().answerModal([&](QDialog &d) {
        EXPECT_TRUE(aktiivinen(d));
        EXPECT_EQ(QApplication::focusWidget(), smtp);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("mail.example.org"));
        tabilla(dialog->Tallenna_button);
        QTest::keyClick(dialog->Tallenna_button, Qt::Key_Space);
        return d.result();
    });
    TPaaikkunan_vaikutukset vaikutukset;
    vaikutukset.nayta_asetukset(Tasetukset_store::email_sivu);
    vaikutukset.nayta_asetukset(Tasetukset_store::email_sivu);
    EXPECT_EQ(scripted().count(qlt::test::Shown::Modal), 2);
    EXPECT_FALSE(dialog->isVisible());
    // Reading the file again shows that the save wrote the new server and kept fading off.
    store().lue_ini();
    EXPECT_EQ(store().smtp_palvelin(), QStringLiteral("mail.example.org"));
    EXPECT_FALSE(store().Fade_buttons());
}

// Tab to a check box and Space on it changes the setting, as a click does.
TEST_F(SettingsDialogTest, SpaceOnACheckBoxReachedWithTabTogglesIt)
{
    avaa(0);
    QCheckBox *fade = ohjain<QCheckBox>("Fade_buttons");
    const bool ennen = store().Fade_buttons();
    // At most 30 presses of Tab to reach the box.
    for (int i = 0; i < 30 && QApplication::focusWidget() != fade; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), fade);
    QTest::keyClick(fade, Qt::Key_Space);
    EXPECT_EQ(store().Fade_buttons(), !ennen);
    EXPECT_EQ(fade->isChecked(), !ennen);
}

} // namespace

TEST_F(SettingsDialogTest, SaveKeepsAReadOnlySettingsFile)
{
    avaa(7);
    kirjoita(ohjain<QLineEdit>("smtp_palvelin"), QStringLiteral("mail.example.invalid"));
    const QString polku = qlt::test::homeFile(kPrefs);
    const QByteArray before = qlt::test::readHomeFile(kPrefs);
    // Readable for all, writable by none.
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(polku, readOnly));
    scripted().reset();
    QTest::mouseClick(dialog->Tallenna_button, Qt::LeftButton);
    ASSERT_EQ(scripted().shown().size(), 1u);
    EXPECT_EQ(scripted().shown().front().type, qlt::MsgType::Error);
    // The error names the file with native separators.
    EXPECT_TRUE(scripted().shown().front().text.contains("write to " + QDir::toNativeSeparators(polku)))
        << scripted().shown().front().text.toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(qlt::test::readHomeFile(kPrefs), before);
    // The read-only mode is still on the file.
    EXPECT_EQ(QFile::permissions(polku) & 0x7077, readOnly);
    // The typed text stays in the field for another try.
    EXPECT_EQ(ohjain<QLineEdit>("smtp_palvelin")->text(), QStringLiteral("mail.example.invalid"));
}

TEST_F(SettingsDialogTest, APasswordThatCannotBeSealedKeepsItsStoredValue)
{
    // No key folder can be made: the config folder is a plain file.
    QTemporaryDir dir;
    // A plain file takes the place of the config folder.
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    {
        QFile f(notAFolder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Whether the variable was set is kept apart from its value, so the guard can unset it rather
    // than leave it empty.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(notAFolder));
    const auto restore = qScopeGuard([&] {
        if (hadConfig)
            qputenv("XDG_CONFIG_HOME", oldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    });
    // Both passwords start in plain form in the file.
    qlt::test::writeHomeFile(kPrefs, "[FTP]\r\npassword=plainftp\r\n[Internet]\r\nproxy_password=plainproxy\r\n");
    const auto stored = [] {
        const QByteArray file = qlt::test::readHomeFile(kPrefs);
        return file.contains("\r\npassword=plainftp\r\n") && file.contains("\r\nproxy_password=plainproxy\r\n");
    };

    // The read at start-up writes the file back and warns.
    store().lue_ini(Tasetukset_store::Kirjoitusvirhe::Varoita);
    // Read with Kirjoitusvirhe::Varoita, the store shows one warning, and the plain values stay in
    // the file.
    ASSERT_EQ(scripted().shown().size(), 1u);
    EXPECT_EQ(scripted().shown().front().type, qlt::MsgType::Warning);
    EXPECT_TRUE(stored());

    // A new password typed and saved: the error, and the old values stay.
    scripted().reset();
    avaa(6);
    kirjoita(ohjain<QLineEdit>("ftp_password_edit"), QStringLiteral("newsecret"));
    // Saving a new FTP password shows one error; the file keeps the old values, and the new one is
    // not written.
    QTest::mouseClick(dialog->Tallenna_button, Qt::LeftButton);
    ASSERT_EQ(scripted().shown().size(), 1u);
    EXPECT_EQ(scripted().shown().front().type, qlt::MsgType::Error);
    EXPECT_TRUE(stored());
    EXPECT_FALSE(qlt::test::readHomeFile(kPrefs).contains("newsecret"));
}
