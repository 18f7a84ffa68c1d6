/*
 * A modal dialog whose editable length box completes typed text against its items. Key presses on
 * the combo box or its line edit are filtered and passed to taydenna_pituus, which computes the
 * new text, selection and item without touching any widget. OK passes the main window's tape field
 * and the typed length to aseta_kasetin_pituus. Enter that the completion does not consume acts as
 * OK.
 */
#include "tapes/syota_kas_pit_code.h"

#include "core/asetukset_form_code.h"
#include "core/lang_code.h"
#include "main/main_form_code.h"
#include "main/main_form_tapes.h"
#include "platform/ansi_case.h"
#include "platform/interaction.h"
#include "platform/enter_button.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Example: text "1", caret 1, key '2' gives "12". Then "120" is the first item that starts with
// it, so the result is "120" with the selection from 2 and item 1. A key that matches no item
// returns a default result, so the field inserts it normally. An edit that empties the field
// likewise goes to the field.
TTaydennys taydenna_pituus(const QString &t, int s, int l, QChar merkki, const QStringList &kohteet)
{
    const bool askelpalautin = merkki == QChar(u'\b');
    QString u;
    if (askelpalautin)
        u = l > 0 ? t.left(s) + t.mid(s + l) : (s > 0 ? t.left(s - 1) + t.mid(s) : t);
    else
        u = t.left(s) + merkki + t.mid(s + l);
    if (u.isEmpty())
        return {};

    // s becomes the caret after the edit. A Backspace that leaves it at 0 (for example "90" with
    // the caret at 1) is consumed with no item, and the caller empties the field.
    s = askelpalautin ? std::max(0, s - 1) : s + 1;
    TTaydennys tulos;
    tulos.kasitelty = true;
    if (s == 0)
        return tulos;
    for (int i = 0; i < kohteet.size(); ++i) {
        if (kohteet[i].size() >= u.size() && qlt::ansiSameText(QStringView(kohteet[i]).left(u.size()), u)) {
            tulos.teksti = kohteet[i];
            tulos.valinta_alku = s;
            tulos.kohde = i;
            return tulos;
        }
    }
    return {};
}

Tsyota_kas::Tsyota_kas(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("syota_kas"));
    setFixedSize(330, 170);

    ohjeet_label = new QLabel(this);
    ohjeet_label->setObjectName(QStringLiteral("ohjeet_label"));
    ohjeet_label->setWordWrap(true);
    ohjeet_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ohjeet_label->setGeometry(12, 10, 306, 64);

    length_label = new QLabel(this);
    length_label->setObjectName(QStringLiteral("length_label"));
    length_label->setGeometry(12, 86, 120, 24);

    pituus = new QComboBox(this);
    pituus->setObjectName(QStringLiteral("pituus"));
    pituus->setEditable(true);
    // Completion comes only from the event filter, and typed text is never added as an item.
    pituus->setCompleter(nullptr);
    pituus->setInsertPolicy(QComboBox::NoInsert);
    pituus->addItems({QStringLiteral("90"), QStringLiteral("120"), QStringLiteral("180"), QStringLiteral("240")});
    pituus->setEditText(QStringLiteral("180"));
    // The length is stored in the cards of the tape.
    rajaa_tallennettaviin(pituus->lineEdit());
    pituus->setGeometry(136, 86, 80, 24);
    // Keys reach the combo box (the line edit's focus proxy) or the line edit.
    pituus->installEventFilter(this);
    pituus->lineEdit()->installEventFilter(this);

    Label1 = new QLabel(QStringLiteral("min"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(222, 86, 40, 24);

    asetukset_button = new QPushButton(this);
    asetukset_button->setObjectName(QStringLiteral("asetukset_button"));
    asetukset_button->setGeometry(12, 128, 110, 28);
    ok_button = new QPushButton(this);
    ok_button->setObjectName(QStringLiteral("ok_button"));
    ok_button->setGeometry(148, 128, 80, 28);
    peruuta_button = new QPushButton(this);
    peruuta_button->setObjectName(QStringLiteral("peruuta_button"));
    peruuta_button->setGeometry(238, 128, 80, 28);
    for (QPushButton *b : {asetukset_button, ok_button, peruuta_button}) {
        qlt::clickOnEnterWhenFocused(b);
        // No button is the default, so Enter in the length box reaches the filter instead of
        // clicking a button.
        b->setDefault(false);
    }

    connect(ok_button, &QPushButton::clicked, this, [this] { qlt::guarded([this] { ok_buttonClick(); }); });
    connect(peruuta_button, &QPushButton::clicked, this, [this] { peruuta_buttonClick(); });
    connect(asetukset_button, &QPushButton::clicked, this, [this] { qlt::guarded([this] { asetukset_buttonClick(); }); });

    lataa_kielitiedot();
    setTabOrder(pituus, ok_button);
}

void Tsyota_kas::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The length box gets focus once the dialog is shown.
    pituus->setFocus(Qt::OtherFocusReason);
}

void Tsyota_kas::lataa_kielitiedot()
{
    setWindowTitle(kieli.hae(QStringLiteral("TapeLength.Caption")));
    ohjeet_label->setText(kieli.hae(QStringLiteral("TapeLength.Instructions")));
    length_label->setText(kieli.hae(QStringLiteral("TapeLength.Length")));
    asetukset_button->setText(kieli.hae(QStringLiteral("Menu.Tools.Preferences")));
    peruuta_button->setText(kieli.hae(QStringLiteral("TapeLength.Buttons.Cancel")));
    ok_button->setText(kieli.hae(QStringLiteral("TapeLength.Buttons.OK")));
}

void Tsyota_kas::ok_buttonClick()
{
    // Without a main window the tape name is empty.
    const QString nauha = Main_form ? Main_form->kasetilla_kentta->text() : QString();
    aseta_kasetin_pituus(nauha, pituus->currentText());
    done(qlt::mrOk);
}

void Tsyota_kas::peruuta_buttonClick()
{
    done(qlt::mrCancel);
}

void Tsyota_kas::reject()
{
    // Escape and the window's close button end the dialog the same way Cancel does.
    peruuta_buttonClick();
}

void Tsyota_kas::asetukset_buttonClick()
{
    asetukset_form().vaikutukset().nayta_asetukset(Tasetukset_store::pituus_sivu);
}

bool Tsyota_kas::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the key; other events go to QDialog's handling.
    if ((watched == pituus || watched == pituus->lineEdit()) && event->type() == QEvent::KeyPress)
        return pituusKeyPress(static_cast<QKeyEvent *>(event));
    return QDialog::eventFilter(watched, event);
}

bool Tsyota_kas::pituusKeyPress(QKeyEvent *event)
{
    QChar merkki;
    // Backspace maps to '\b', Return or Enter to '\r', and printable text without Ctrl or Meta to
    // its first character. Every other key, such as the arrows or Delete, returns false and is
    // handled by the field.
    if (event->key() == Qt::Key_Backspace)
        merkki = u'\b';
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        merkki = u'\r';
    else if (!event->text().isEmpty() && event->text().at(0) >= u' ' && event->text().at(0) != QChar(0x7f)
             && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        merkki = event->text().at(0);
    else
        return false;

    QLineEdit *edit = pituus->lineEdit();
    // The edit point is the selection's start when text is selected, otherwise the caret.
    const int s = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int l = int(edit->selectedText().size());
    QStringList kohteet;
    for (int i = 0; i < pituus->count(); ++i)
        kohteet << pituus->itemText(i);

    const TTaydennys t = taydenna_pituus(edit->text(), s, l, merkki, kohteet);
    if (t.kasitelty) {
        // The completed tail is left selected, so the next key typed replaces it.
        if (t.kohde >= 0) {
            pituus->setCurrentIndex(t.kohde);
            pituus->setEditText(t.teksti);
            edit->setSelection(t.valinta_alku, int(t.teksti.size()) - t.valinta_alku);
        } else {
            pituus->setEditText(QString());
        }
        return true;
    }
    // Enter that completed nothing confirms the dialog like OK.
    if (merkki == u'\r') {
        qlt::guarded([this] { ok_buttonClick(); });
        return true;
    }
    return false;
}

void kysy_nauhan_pituus(QWidget *parent)
{
    Tsyota_kas dialogi(parent);
    // The dialog lives on the stack and is destroyed when execModal returns.
    qlt::ui().execModal(dialogi);
}
