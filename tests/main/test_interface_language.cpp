// The interface language reaches what Qt draws itself: the titles and buttons
// of message boxes and the printer set-up dialog; and a new card's colour is
// named in the language the program starts in next.
#include "program_fixture.h"

#include "core/ini_file.h"
#include "core/qt_kaannos.h"
#include "main/asetukset_ikkuna.h"
#include "platform/cp1252.h"
#include "platform/printer.h"
#include "platform/qt_interaction.h"
#include "support/fake_printer.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

using qlt::test::homeFile;
using qlt::test::ProgramTest;
using qlt::test::scripted;

const QString kPrefs = QStringLiteral("data/preferences.ini");

class InterfaceLanguageTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        m_palvelimet = qlt::test::readHomeFile(kPrefs);
        qlt::setPrinter(&printer);
    }
    void TearDown() override
    {
        qlt::setUi(&scripted());
        qlt::asenna_qt_kaannos(QStringLiteral("English"));
        qlt::setPrinter(nullptr);
        ProgramTest::TearDown();
    }

    // Starts the program afresh with the settings file holding these lines
    // besides the test's servers.
    void aloita(const QString &asetukset)
    {
        ohjelma.reset();
        qlt::test::nollaa_ohjelman_tila();
        qlt::test::writeHomeFile(kPrefs, m_palvelimet + qlt::toCp1252(asetukset));
        kaynnista([](TOmaList &l) {
            kortti(l, QStringLiteral("Alien"));
            kortti(l, QStringLiteral("Brazil"));
        });
    }
    void aloita_kielella(const QString &kieli) { aloita(QStringLiteral("[Language]\r\nlanguage=") + kieli + QStringLiteral("\r\n")); }

    qlt::test::FakePrinter printer;

private:
    QByteArray m_palvelimet;
};

// The delete question (F5) in the real message box: its title and its Yes and
// No buttons speak the interface language, and the key of No's underlined
// letter answers it. Without Qt's translation the buttons stay Qt's English
// ones.
TEST_F(InterfaceLanguageTest, QuestionBoxesShowTheInterfaceLanguage)
{
    const struct {
        const char *kieli;
        bool qt_kaannos_puuttuu;
        const char *otsikko, *kylla, *ei;
        Qt::Key ei_nappain;
    } cases[] = {
        {"Suomi", false, "Vahvistus", "&Kyllä", "&Ei", Qt::Key_E},
        {"English", false, "Confirm", "&Yes", "&No", Qt::Key_N},
        {"Suomi", true, "Vahvistus", "&Yes", "&No", Qt::Key_N},
    };
    QTemporaryDir tyhja;
    ASSERT_TRUE(tyhja.isValid());
    qlt::QtInteraction real;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.kieli) + (c.qt_kaannos_puuttuu ? " without Qt's translation" : ""));
        aloita_kielella(QString::fromUtf8(c.kieli));
        if (c.qt_kaannos_puuttuu)
            qlt::asenna_qt_kaannos(QString::fromUtf8(c.kieli), tyhja.path());
        const qsizetype kortteja = korttilista.count();

        QString otsikko, kylla, ei;
        bool vastattu_nappaimella = false;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            otsikko = box->windowTitle();
            kylla = box->button(QMessageBox::Yes)->text();
            ei = box->button(QMessageBox::No)->text();
            QTest::keyClick(box, c.ei_nappain);
            vastattu_nappaimella = QTest::qWaitFor([box] { return !box->isVisible(); }, 2000);
            if (!vastattu_nappaimella)
                box->button(QMessageBox::No)->click();
        });
        qlt::setUi(&real);
        QTest::keyClick(f->focusWidget() ? f->focusWidget() : f, Qt::Key_F5);
        qlt::setUi(&scripted());

        EXPECT_EQ(otsikko.toStdString(), c.otsikko);
        EXPECT_EQ(kylla.toStdString(), c.kylla);
        EXPECT_EQ(ei.toStdString(), c.ei);
        EXPECT_TRUE(vastattu_nappaimella);
        EXPECT_EQ(korttilista.count(), kortteja); // No keeps the card
    }
}

// Print > Printer settings opens the system's print dialog as a set-up: it
// prints nothing, so it is named after the command, its accept button reads
// OK, and the dialog is in the interface language.
TEST_F(InterfaceLanguageTest, PrinterSettingsAcceptWithOkNotPrint)
{
    const struct {
        const char *kieli;
        Qt::Key tulosta; // the Alt key of the Print menu
        const char *otsikko, *hylkaa;
    } cases[] = {
        {"Suomi", Qt::Key_U, "Tulostimen asetukset", "Peru"},
        {"English", Qt::Key_P, "Printer settings", "Cancel"},
    };
    printer.dpi = qlt::PrinterDpi{600, 600};
    printer.setupShowsDialog = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kieli);
        aloita_kielella(QString::fromUtf8(c.kieli));
        printer.setups = 0;
        QString otsikko, hyvaksy, hylkaa;
        QStringList napit;
        scripted().answerModal([&](QDialog &d) {
            auto *buttons = d.findChild<QDialogButtonBox *>();
            if (!buttons)
                return int(QDialog::Rejected);
            otsikko = d.windowTitle();
            hyvaksy = buttons->button(QDialogButtonBox::Ok)->text();
            hylkaa = buttons->button(QDialogButtonBox::Cancel)->text();
            for (QPushButton *b : d.findChildren<QPushButton *>())
                if (b->isVisible())
                    napit << b->text();
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            return d.result();
        });
        valikosta(c.tulosta, "TulostimenAsetukset");
        EXPECT_EQ(printer.setups, 1);
        EXPECT_TRUE(scripted().unusedAnswers().isEmpty());
        EXPECT_EQ(otsikko.toStdString(), c.otsikko);
        EXPECT_EQ(hyvaksy.toStdString(), "OK");
        EXPECT_EQ(hylkaa.toStdString(), c.hylkaa);
        for (QString teksti : napit) {
            teksti.remove(u'&');
            EXPECT_FALSE(teksti.contains(QStringLiteral("Print")) || teksti.contains(QStringLiteral("Tulosta")))
                << teksti.toStdString();
        }
    }
}

// The language picked in the settings shows from the next start; the new
// card's colour there is named in that language: a colour of the old
// language's list becomes the item at its place, a text of the user's own
// stays.
TEST_F(InterfaceLanguageTest, ANewCardsColourFollowsTheLanguageChosenInTheSettings)
{
    const struct {
        const char *alku, *uusi;
        Qt::Key asetukset; // the Alt key of the menu holding the settings
        const char *vari;  // typed as the new card's colour, or the default kept
        const char *tallessa, *kortilla;
        const char *tama_ajo; // the colour until the restart
    } cases[] = {
        {"English", "Suomi", Qt::Key_T, nullptr, "Kyllä", "Kyllä", "Colour"},
        {"English", "Suomi", Qt::Key_T, "Black and white", "Ei", "Ei", "Black and white"},
        {"Suomi", "English", Qt::Key_N, nullptr, "Colour", "Colour", "Kyllä"},
        {"English", "Suomi", Qt::Key_T, "Sepia", "Sepia", "Sepia", "Sepia"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.alku) + " > " + c.uusi + " " + (c.vari ? c.vari : "-"));
        aloita_kielella(QString::fromUtf8(c.alku));
        scripted().answerModal([&](QDialog &d) {
            auto *kieli_valinta = d.findChild<QComboBox *>(QStringLiteral("language"));
            auto *vari = d.findChild<QComboBox *>(QStringLiteral("Vari_Kentta_oletus"));
            auto *tallenna = d.findChild<QPushButton *>(QStringLiteral("Tallenna_button"));
            if (!kieli_valinta || !vari || !tallenna)
                return int(QDialog::Rejected);
            const auto kirjoita = [](QComboBox *combo, const QString &teksti) {
                combo->setFocus(Qt::TabFocusReason);
                QApplication::processEvents();
                QWidget *w = QApplication::focusWidget();
                QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(w, Qt::Key_Delete);
                QTest::keyClicks(w, teksti);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            };
            // A language is picked from the list with the arrow keys.
            kieli_valinta->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            for (Qt::Key nuoli : {Qt::Key_Down, Qt::Key_Up})
                for (int i = 0; i < 5 && kieli_valinta->currentText() != QString::fromUtf8(c.uusi); ++i)
                    QTest::keyClick(QApplication::focusWidget(), nuoli);
            if (c.vari) {
                // The new card's page is the next one.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
                if (!QTest::qWaitFor([vari] { return vari->isVisible(); }, 1000))
                    return int(QDialog::Rejected);
                kirjoita(vari, QString::fromUtf8(c.vari));
            }
            QTest::mouseClick(tallenna, Qt::LeftButton);
            return d.result();
        });
        valikosta(c.asetukset, "Asetukset");
        ASSERT_TRUE(scripted().unusedAnswers().isEmpty());

        // The file keeps the colour in the chosen language's words, also
        // after the settings are opened again and Esc reads the file back;
        // until the restart the colour stays in the words shown.
        for (bool peruttu : {false, true}) {
            SCOPED_TRACE(peruttu ? "after Esc" : "after Save");
            if (peruttu) {
                scripted().answerModal([](QDialog &d) {
                    QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Escape);
                    return d.result();
                });
                valikosta(c.asetukset, "Asetukset");
                ASSERT_TRUE(scripted().unusedAnswers().isEmpty());
            }
            TIniFile ini;
            ini.parse(qlt::test::readHomeFile(kPrefs));
            EXPECT_EQ(ini.ReadString(QStringLiteral("Language"), QStringLiteral("language"), QString()).toStdString(),
                      c.uusi);
            EXPECT_EQ(ini.ReadString(QStringLiteral("Tyhjan kortti"), QStringLiteral("vari"), QString()).toStdString(),
                      c.tallessa);
            EXPECT_EQ(asetukset_form().Vari_Kentta_oletus().toStdString(), c.tama_ajo);
        }

        // The next start: F6 makes a card, named and saved with Ctrl+S.
        kieli.nollaa();
        kaynnista_uudelleen();
        f->nimi_kentta->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QApplication::processEvents();
        ASSERT_EQ(korttilista.count(), 4);
        EXPECT_EQ(f->vari_kentta->currentText().toStdString(), c.kortilla);
        kirjoita_loppuun(f->nimi_kentta, QStringLiteral("Heat"));
        tallenna();
        const auto lista = luettu();
        const TKortti *uusi = nimella(*lista, QStringLiteral("Heat"));
        ASSERT_NE(uusi, nullptr);
        EXPECT_EQ(uusi->varit.toStdString(), c.kortilla);
    }
}

} // namespace
