/*
 * Test fixture for the label window Ttarrat_form, built on TapesTest. SetUp writes fixed values
 * into the settings store: 14 labels, print_24bit on and print_16bit off, 300 DPI both ways, and
 * empty label file names. It also installs the member FakePrinter through qlt::setPrinter, calls
 * unohda_pystyfontti and hooks sorting. TearDown undoes each of these before the base class runs.
 * ikkuna exists only after avaa, so helpers that touch it need avaa first.
 */
#pragma once
// The label window over a collection of tapes, with a test printer.
#include "tapes/tarrat_form_code.h"
#include "tapes_fixture.h"

#include "core/tiedostonkasittely.h"
#include "platform/font_files.h"
#include "tapes/tarra_fontit.h"
#include "support/fake_printer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace qlt::test {

// Every call counts itself in tries and runs whileAdding, if set, before returning -1. A test can
// therefore act while a font load is under way and then check how many loads were tried.
class FailingFontFiles final : public FontFiles {
public:
    int tries = 0;
    std::function<void()> whileAdding;
    int addApplicationFont(const QString &) override
    {
        ++tries;
        if (whileAdding)
            whileAdding();
        return -1;
    }
};

class LabelsTest : public TapesTest {
protected:
    void SetUp() override
    {
        TapesTest::SetUp();
        Tasetukset_store &a = asetukset_form();
        a.Tarroja.set(QStringLiteral("14"));
        a.print_24bit.set(true);
        a.print_16bit.set(false);
        a.DPI_X_EDIT.set(QStringLiteral("300"));
        a.DPI_Y_EDIT.set(QStringLiteral("300"));
        a.alternative_printing.set(false);
        a.asetukset.starra_fn.clear();
        a.asetukset.ptarra_fn.clear();
        a.asetukset.def_kas_num_color = 0;
        printer.dpi = PrinterDpi{300, 300};
        qlt::setPrinter(&printer);
        unohda_pystyfontti();
        // Each sort request pushes its key onto lajittelut and sets muutettu, so tests can check
        // which sorts ran and that the collection counts as changed.
        tiedostohookit().jarjesta = [this](int avain) {
            lajittelut.push_back(avain);
            korttilista.muutettu = true;
        };
    }
    void TearDown() override
    {
        // The window is destroyed before the sort hook, printer and font files are cleared, so it
        // never outlives them.
        ikkuna.reset();
        tiedostohookit().jarjesta = nullptr;
        qlt::setPrinter(nullptr);
        qlt::setFontFiles(nullptr);
        unohda_pystyfontti();
        TapesTest::TearDown();
    }

    void avaa()
    {
        ikkuna = std::make_unique<Ttarrat_form>(form.get());
        ikkuna->tauko_ms = 0;
        nayta(*ikkuna);
    }

    // Checks the items (from 0) of a list.
    static void valitse(QListWidget *lista, std::initializer_list<int> rivit)
    {
        for (int r : rivit)
            lista->item(r)->setCheckState(Qt::Checked);
    }
    // Item texts in order, with "*" after each checked one, e.g. {"A*", "B"} when only the first
    // item is checked.
    static QStringList kohteet(const QListWidget *lista)
    {
        QStringList l;
        for (int i = 0; i < lista->count(); ++i)
            l << lista->item(i)->text() + (lista->item(i)->checkState() == Qt::Checked ? "*" : "");
        return l;
    }
    static QStringList kohteet(const QComboBox *c)
    {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }
    // Clicks the centre of the tab's rectangle, so the page changes through the tab bar as a
    // user's click would.
    void sivulle(int sivu)
    {
        QTabBar *palkki = ikkuna->PageControl->tabBar();
        QTest::mouseClick(palkki, Qt::LeftButton, {}, palkki->tabRect(sivu).center());
    }
    // Card i gets tape i, e.g. "Movie 3" on tape "3"; selecting card 1 and clearing muutettu lets
    // a test see only its own changes.
    void tallenna_nauhat(int n, const char *formaatti = "SP")
    {
        tyhjenna_lista();
        for (int i = 1; i <= n; ++i) {
            TKortti &k = lisaa_kortti(QStringLiteral("Movie %1").arg(i));
            k.kasetilla = QString::number(i);
            k.formaatti = QString::fromUtf8(formaatti);
        }
        nykyinen_kortti = 1;
        korttilista.muutettu = false;
    }
    std::vector<QString> viestit() const { return scripted().texts(); }

    FakePrinter printer;
    std::vector<int> lajittelut;
    std::unique_ptr<Ttarrat_form> ikkuna;
};

} // namespace qlt::test
