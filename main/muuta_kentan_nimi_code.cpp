/*
 * Renames the caption of the first extra field (lisatieto_nimi[0]), either on the shown card or on
 * every card whose first extra field is empty. Both buttons, and Enter in the edit, first call
 * uusi_otsikko, which checks the name and adds the colon. They then write into korttilista, set
 * muutettu only on a real change, call updatefields and close the dialog. nayta_muuta_kentan_nimi
 * calls dosavefields before it builds the dialog on the stack and shows it modally.
 */
#include "main/muuta_kentan_nimi_code.h"

#include "core/database_code.h"
#include "core/lang_code.h"
#include "main/main_form_code.h"
#include "platform/interaction.h"
#include "platform/enter_button.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

QString kentan_nimi_kaksoispisteella(const QString &nimi)
{
    // Adds the colon only when it is missing. "Genre" gives "Genre:", "Genre:" stays as it is, and
    // an empty name gives ":".
    return nimi.endsWith(u':') ? nimi : nimi + u':';
}

Tmuuta_kentan_nimi_form::Tmuuta_kentan_nimi_form(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("muuta_kentan_nimi_form"));
    setFixedSize(kLeveys, kKorkeus);
    cust_label = new QLabel(this);
    cust_label->setObjectName(QStringLiteral("cust_label"));
    cust_label->setGeometry(8, 6, 265, 16);
    uusi_nimi = new QLineEdit(this);
    uusi_nimi->setObjectName(QStringLiteral("uusi_nimi"));
    uusi_nimi->setGeometry(8, 26, 104, 22);
    // The typed name is limited to kPituus (13) characters. uusi_otsikko raises the limit by one
    // so that the colon fits.
    uusi_nimi->setMaxLength(kPituus);
    rajaa_tallennettaviin(uusi_nimi);
    // The dialog filters the edit's key presses; eventFilter handles Enter and capitalises a first
    // letter.
    uusi_nimi->installEventFilter(this);
    muuta_tama = new QPushButton(this);
    muuta_tama->setObjectName(QStringLiteral("muuta_tama"));
    muuta_tama->setGeometry(116, 25, 78, 24);
    muuta_kaikki = new QPushButton(this);
    muuta_kaikki->setObjectName(QStringLiteral("muuta_kaikki"));
    muuta_kaikki->setGeometry(196, 25, 78, 24);
    for (QPushButton *b : {muuta_tama, muuta_kaikki})
        qlt::clickOnEnterWhenFocused(b);
    // Button clicks run inside qlt::guarded, as the Enter path in eventFilter does.
    connect(muuta_tama, &QPushButton::clicked, this, [this] { qlt::guarded([this] { muuta_tamaClick(); }); });
    connect(muuta_kaikki, &QPushButton::clicked, this, [this] { qlt::guarded([this] { muuta_kaikkiClick(); }); });
    lataa_kielitiedot();
}

void Tmuuta_kentan_nimi_form::lataa_kielitiedot()
{
    setWindowTitle(kieli.hae(QStringLiteral("RenField.Caption")));
    cust_label->setText(kieli.hae(QStringLiteral("RenField.NewFieldName")));
    // The edit starts with the translated Main.Script caption, and showEvent selects all of it so
    // that typing replaces it.
    uusi_nimi->setText(kieli.hae(QStringLiteral("Main.Script")));
    muuta_tama->setText(kieli.hae(QStringLiteral("RenField.Buttons.ThisCard")));
    muuta_kaikki->setText(kieli.hae(QStringLiteral("RenField.Buttons.ChangeAll")));
}

QString Tmuuta_kentan_nimi_form::uusi_otsikko()
{
    // An empty edit shows the error and returns empty, and both callers then return at once,
    // leaving the dialog open.
    if (uusi_nimi->text().isEmpty()) {
        qlt::errorBox(kieli.hae(QStringLiteral("RenField.Errors.GiveName")));
        return {};
    }
    const QString nimi = kentan_nimi_kaksoispisteella(uusi_nimi->text());
    // The colon may be the fourteenth character.
    uusi_nimi->setMaxLength(kPituus + 1);
    // The edit is updated to the stored form; pressing a button again does not add a second colon.
    uusi_nimi->setText(nimi);
    return nimi;
}

void Tmuuta_kentan_nimi_form::muuta_tamaClick()
{
    const QString nimi = uusi_otsikko();
    if (nimi.isEmpty())
        return;
    // Card index 0 is never renamed. An index past the end is also skipped, but the dialog still
    // closes.
    if (nykyinen_kortti >= 1 && nykyinen_kortti < korttilista.count()) {
        QString &otsikko = korttilista[nykyinen_kortti].lisatieto_nimi[0];
        // muutettu is set only on a real change, so entering the same caption again leaves the
        // collection unmodified.
        if (otsikko != nimi) {
            otsikko = nimi;
            korttilista.muutettu = true;
        }
    }
    updatefields();
    accept();
}

void Tmuuta_kentan_nimi_form::muuta_kaikkiClick()
{
    const QString nimi = uusi_otsikko();
    if (nimi.isEmpty())
        return;
    // The note is shown before any card is changed.
    qlt::informationBox(kieli.hae(QStringLiteral("RenField.Note")));
    for (qsizetype i = 1; i < korttilista.count(); ++i) {
        TKortti &k = korttilista[i];
        // Only cards whose first extra field holds no value get the new caption; cards with a
        // value keep theirs. Index 0 is skipped, as in muuta_tamaClick.
        if (k.lisatieto[0].isEmpty() && k.lisatieto_nimi[0] != nimi) {
            k.lisatieto_nimi[0] = nimi;
            korttilista.muutettu = true;
        }
    }
    updatefields();
    accept();
}

void Tmuuta_kentan_nimi_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    uusi_nimi->setFocus(Qt::OtherFocusReason);
    uusi_nimi->selectAll();
}

void Tmuuta_kentan_nimi_form::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Fills with the window colour first, then draws the shared background image taustakuva_muut
    // at the top-left when one is loaded.
    p.fillRect(rect(), palette().window());
    if (!taustakuva_muut.isNull())
        p.drawImage(0, 0, taustakuva_muut);
}

bool Tmuuta_kentan_nimi_form::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != uusi_nimi || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *ke = static_cast<QKeyEvent *>(event);
    // Enter in the edit acts as the this-card button and is consumed, so the dialog's own handling
    // does not run as well.
    if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
        qlt::guarded([this] { muuta_tamaClick(); });
        return true;
    }
    const QString t = ke->text();
    // Where the typed character will land: the start of the selection when text is selected,
    // otherwise the cursor.
    const int alku = uusi_nimi->hasSelectedText() ? uusi_nimi->selectionStart() : uusi_nimi->cursorPosition();
    // A single lowercase ASCII letter typed at position 0 is inserted as its capital, which is
    // 0x20 lower in the code table. For example "g" becomes "G"; any other key is passed on as
    // usual.
    if (t.size() == 1 && t[0] >= u'a' && t[0] <= u'z' && alku == 0) {
        uusi_nimi->insert(QString(QChar(char16_t(t[0].unicode() - 0x20))));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void nayta_muuta_kentan_nimi(QWidget *parent)
{
    // The shown card's fields are saved before the dialog opens.
    dosavefields();
    Tmuuta_kentan_nimi_form dialogi(parent);
    qlt::ui().execModal(dialogi);
}
