/*
 * Builds and runs the modal which-list dialog: the constructor lays out three full-width buttons
 * that each end the dialog with their own result, reject turns Esc and the close box into Peruuta,
 * and kysy_kumpi_lista runs the dialog and folds every other result into Peruuta.
 */
#include "main/kumpi_lista_form_code.h"

#include "core/lang_code.h"
#include "main/main_form_code.h"
#include "platform/interaction.h"
#include "platform/enter_button.h"

#include <QPainter>
#include <QPushButton>
#include <QScreen>

Tkumpi_lista_form::Tkumpi_lista_form(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("kumpi_lista_form"));
    setFixedSize(kLeveys, kKorkeus);
    // Each button spans the width less 8-pixel margins and is 30 high, with tops 34 apart; a click
    // ends the modal run with its Tulos value.
    auto nappi = [this](QPushButton *&b, const char *nimi, int top, int tulos) {
        b = new QPushButton(this);
        b->setObjectName(QLatin1String(nimi));
        b->setGeometry(8, top, kLeveys - 16, 30);
        qlt::clickOnEnterWhenFocused(b);
        connect(b, &QPushButton::clicked, this, [this, tulos] { done(tulos); });
    };
    nappi(hakutulos, "hakutulos", 8, Hakutulos);
    nappi(kaikki, "kaikki", 42, Kaikki);
    nappi(peruuta, "peruuta", 76, Peruuta);
    lataa_kielitiedot();
}

void Tkumpi_lista_form::lataa_kielitiedot()
{
    setWindowTitle(kieli.hae(QStringLiteral("SelectList.Caption")));
    hakutulos->setText(kieli.hae(QStringLiteral("SelectList.SearchResult")));
    kaikki->setText(kieli.hae(QStringLiteral("SelectList.All")));
    peruuta->setText(kieli.hae(QStringLiteral("SelectList.Cancel")));
}

// Esc and the close box end with Peruuta rather than with QDialog's own rejected result.
void Tkumpi_lista_form::reject()
{
    done(Peruuta);
}

void Tkumpi_lista_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the screen's free area once the base class has shown the dialog.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void Tkumpi_lista_form::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    // The background image is drawn once from the top-left corner over the palette fill, not
    // tiled.
    if (!taustakuva_muut.isNull())
        p.drawImage(0, 0, taustakuva_muut);
}

int kysy_kumpi_lista(QWidget *parent)
{
    Tkumpi_lista_form dialogi(parent);
    const int tulos = qlt::ui().execModal(dialogi);
    // Any result other than 1 or 2 becomes 3, so callers see only the three values.
    return tulos == Tkumpi_lista_form::Hakutulos || tulos == Tkumpi_lista_form::Kaikki ? tulos
                                                                                       : int(Tkumpi_lista_form::Peruuta);
}
