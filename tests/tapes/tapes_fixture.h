/*
 * Base fixture for the tape and label windows, extending CardEditorTest. SetUp attaches the member
 * RecordingEffects to the settings store. TearDown detaches it and turns ala_kysy_jos and
 * kysy_pituus off so later tests start without them. elokuvat replaces the collection with the
 * given cards, and nayta shows a window and waits until it is active.
 */
#pragma once
// The main window over a collection of tapes, for the tape and label windows.
#include "core/settings_fixture.h"
#include "main/card_editor_fixture.h"

#include <QApplication>
#include <QTest>

namespace qlt::test {

// One card for elokuvat; the defaulted fields let a case give only a name and a tape, with format
// SP.
struct Elokuva {
    const char *nimi;
    const char *nauha;
    const char *formaatti = "SP";
    const char *kesto = "";
    const char *pituus = "";
    const char *alkup = "";
};

class TapesTest : public CardEditorTest {
protected:
    void SetUp() override
    {
        CardEditorTest::SetUp();
        asetukset_form().aseta_vaikutukset(&effects);
    }
    void TearDown() override
    {
        asetukset_form().aseta_vaikutukset(nullptr);
        asetukset_form().ala_kysy_jos.set(false);
        asetukset_form().kysy_pituus.set(false);
        CardEditorTest::TearDown();
    }

    void elokuvat(std::initializer_list<Elokuva> lista)
    {
        tyhjenna_lista();
        for (const Elokuva &e : lista) {
            TKortti &k = lisaa_kortti(QString::fromUtf8(e.nimi));
            k.kasetilla = QString::fromUtf8(e.nauha);
            k.formaatti = QString::fromUtf8(e.formaatti);
            k.kesto = QString::fromUtf8(e.kesto);
            k.nauhan_pituus = QString::fromUtf8(e.pituus);
            k.alkup_nimi = QString::fromUtf8(e.alkup);
        }
        // Card 1 is made current and shown, and muutettu is cleared, so a test sees only its own
        // changes.
        nykyinen_kortti = 1;
        form->updatefields();
        korttilista.muutettu = false;
    }

    // Shows a window of its own and waits until it is active.
    static void nayta(QWidget &w)
    {
        w.show();
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    RecordingEffects effects;
};

} // namespace qlt::test
