#pragma once
// The whole program started on a collection in the test home, with every
// window wired as at a real start; Ctrl+S writes the file that the tests read
// back with the collection reader.
#include "app/paaohjelma.h"
#include "core/asetukset_form_code.h"
#include "core/database_code.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "main/main_form_code.h"
#include "main/palvelut.h"
#include "skin_fixture.h"
#include "support/scripted_interaction.h"
#include "support/test_home.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace qlt::test {

// The program's shared state as before its first start: the default skin, no
// language texts, the program's own services, no default collection or skin
// chosen, no cards, and a seam that has shown nothing.
inline void nollaa_ohjelman_tila()
{
    varmista_oletusskin();
    kieli.nollaa();
    palvelut() = TOhjelman_palvelut{};
    auto &s = asetukset_form();
    s.default_open.set(QString());
    s.skin_dir.set(QString());
    s.button_dir.set(QString());
    korttilista.clear();
    korttilista.muutettu = false;
    scripted().reset();
}

class ProgramTest : public ::testing::Test {
protected:
    static constexpr const char *kKokoelma = "cards.qlt";

    void SetUp() override
    {
        ASSERT_TRUE(lockDir.isValid());
        nollaa_ohjelman_tila();
        QFile::remove(Tasetukset_store::ini_tiedosto());
        // No service of the outside world is reachable from a test.
        writeHomeFile(QStringLiteral("data/preferences.ini"),
                      "[Palvelimet]\r\nimdb_us_palvelin=127.0.0.1:9\r\nimdb_alias_palvelin=127.0.0.1:9\r\n"
                      "kansikuvapalvelin1=127.0.0.1:9\r\nkansikuvapalvelin2=127.0.0.1:9\r\n"
                      "kotisivun_osoite=http://127.0.0.1:9/\r\n");
    }
    void TearDown() override
    {
        ohjelma.reset();
        QDir::setCurrent(home());
        palvelut() = TOhjelman_palvelut{};
        korttilista.clear();
        korttilista.muutettu = false;
        QFile::remove(homeFile(QString::fromLatin1(kKokoelma)));
        QFile::remove(Tasetukset_store::ini_tiedosto());
        scripted().reset();
    }

    // Writes the collection and starts the program on it; f is its main window.
    void kaynnista(const std::function<void(TOmaList &)> &kortit)
    {
        tyhjenna_lista();
        kortit(korttilista);
        tallenna_tiedosto(homeFile(QString::fromLatin1(kKokoelma)), korttilista, false);
        korttilista.clear();
        kaynnista_uudelleen();
    }
    void kaynnista_uudelleen()
    {
        ohjelma.reset();
        ohjelma = std::make_unique<TOhjelma>(lockDir.path());
        ASSERT_EQ(ohjelma->kaynnista({homeFile(QString::fromLatin1(kKokoelma))}), -1);
        f = ohjelma->main();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        scripted().reset();
    }

    static TKortti &kortti(TOmaList &lista, const QString &nimi)
    {
        auto k = std::make_unique<TKortti>();
        k->nimi = nimi;
        return lista.add(std::move(k));
    }

    // Puts the caret at the end of a field's text and types there.
    void kirjoita_loppuun(QWidget *kentta, const QString &teksti)
    {
        kentta->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        QWidget *w = QApplication::focusWidget();
        if (!w)
            w = kentta;
        QTest::keyClick(w, Qt::Key_End);
        QTest::keyClicks(w, teksti);
    }

    // A key in the main window, where its keyboard is.
    void nappain(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        QWidget *w = QApplication::focusWidget() ? QApplication::focusWidget() : f;
        QTest::keyClick(w, Qt::Key(key), mods);
        QApplication::processEvents();
    }

    // Opens a menu of the menu bar by its Alt key and walks down to the item
    // with the arrow keys, then Enter.
    void valikosta(Qt::Key alt, const char *komento)
    {
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        QTest::keyClick(f->focusWidget() ? f->focusWidget() : f, alt, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        for (int i = 0; i < 20 && !(menu->activeAction() && menu->activeAction()->objectName() == QLatin1String(komento)); ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_TRUE(menu->activeAction());
        ASSERT_EQ(menu->activeAction()->objectName(), QLatin1String(komento));
        QTest::keyClick(menu, Qt::Key_Return);
        QApplication::processEvents();
    }

    void tallenna()
    {
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        QWidget *w = f->focusWidget() ? f->focusWidget() : f;
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
    }

    // The card of that name; the save sorts the cards, so none is found by place.
    static const TKortti *nimella(const TOmaList &lista, const QString &nimi)
    {
        for (qsizetype i = 1; i < lista.count(); ++i)
            if (lista.at(i).nimi == nimi)
                return &lista.at(i);
        return nullptr;
    }
    static int indeksi(const QString &nimi)
    {
        for (qsizetype i = 1; i < korttilista.count(); ++i)
            if (korttilista.at(i).nimi == nimi)
                return int(i);
        return -1;
    }

    // The collection file as the reader sees it.
    static std::unique_ptr<TOmaList> luettu()
    {
        auto l = std::make_unique<TOmaList>();
        l->add(luo_nollakortti());
        lue_tiedosto(homeFile(QString::fromLatin1(kKokoelma)), false, true, *l);
        return l;
    }

    // A modal window closed as a user closes it: Esc, else its close box.
    static int sulje(QDialog &d)
    {
        QTest::keyClick(&d, Qt::Key_Escape);
        if (d.isVisible())
            d.reject();
        return d.result();
    }

    QTemporaryDir lockDir;
    std::unique_ptr<TOhjelma> ohjelma;
    TMain_form *f = nullptr;
};

} // namespace qlt::test
