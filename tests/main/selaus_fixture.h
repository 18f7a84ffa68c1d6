#pragma once
// The main window shown over a small collection, with the card list, sort and
// search windows built and connected as at start-up.
#include "card_editor_fixture.h"

#include "main/etsi_form_code.h"
#include "main/lista.h"
#include "main/selausikkunat.h"
#include "main/sorttaus.h"
#include "main/VelaButton.h"

#include <QLabel>
#include <QTimer>

#include <QTest>
#include <memory>

namespace qlt::test {

struct Kortti {
    const char *nimi;
    const char *id = "";
    const char *sijainti = "";
    const char *luokitus = "";
    const char *lainassa = "";
};

class SelausTest : public CardEditorTest {
protected:
    void SetUp() override
    {
        CardEditorTest::SetUp();
        lista = std::make_unique<TLista_Form>();
        Lista_Form = lista.get();
        sort = std::make_unique<TSort_Form>();
        Sort_Form = sort.get();
        etsi = std::make_unique<Tetsi_form>();
        etsi_form = etsi.get();
        kytke_selausikkunat(*form);
        kieli.paivita_ikkunat();
        lista->ei_loydy_ms = 10;
    }
    void TearDown() override
    {
        irrota_selausikkunat();
        pikahaku.clear();
        pikahaku_tikit = 0;
        lista.reset();
        sort.reset();
        etsi.reset();
        CardEditorTest::TearDown();
    }

    // Replaces the collection and shows card 1.
    void kortit(std::initializer_list<Kortti> rivit)
    {
        tyhjenna_lista();
        for (const Kortti &r : rivit) {
            TKortti &k = lisaa_kortti(QString::fromUtf8(r.nimi));
            k.kasetilla = QString::fromUtf8(r.id);
            k.sijainti = QString::fromUtf8(r.sijainti);
            k.luokitus = QString::fromUtf8(r.luokitus);
            k.lainassa = QString::fromUtf8(r.lainassa);
        }
        nykyinen_kortti = 1;
        form->updatefields();
        korttilista.muutettu = false;
    }
    // n cards named "Movie 001" .. on tapes 1 ..
    void numeroidut(int n)
    {
        tyhjenna_lista();
        for (int i = 1; i <= n; ++i) {
            TKortti &k = lisaa_kortti(QStringLiteral("Movie %1").arg(i, 3, 10, QLatin1Char('0')));
            k.kasetilla = QString::number(i);
        }
        nykyinen_kortti = 1;
        form->updatefields();
        korttilista.muutettu = false;
    }
    // Shows the list of all cards as the List button's left click does.
    void nayta_lista()
    {
        QTest::mouseClick(form->List_button, Qt::LeftButton);
        QApplication::processEvents();
    }

    // A key pressed in the main window's year field.
    void nappain(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        form->activateWindow();
        form->Vuosi_Kentta->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), k, m);
    }

    std::unique_ptr<TLista_Form> lista;
    std::unique_ptr<TSort_Form> sort;
    std::unique_ptr<Tetsi_form> etsi;
};

} // namespace qlt::test
