/*
 * Builds the thanks dialog: two read-only, unwrapped text boxes in the same place, one holding the
 * thanks text and one the shortcut table, with only one shown at a time. nayta_kiitokset makes the
 * dialog on the stack, switches it to the shortcut table when asked and runs it modally. When
 * shown, it centres itself on its parent, and it paints the background image over the window
 * colour.
 */
#include "main/kiitokset_form_code.h"

#include "core/lang_code.h"
#include "main/main_form_code.h"
#include "platform/interaction.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPlainTextEdit>

namespace {

QString nappainrivi(const char *nappain, const QString &merkitys)
{
    // Two spaces, the key padded to 19 columns, "=  " and the meaning. "F1" becomes "  F1" with 17
    // spaces, then "=  This window". A key longer than 19 is not cut, so it pushes the meaning to
    // the right.
    return QStringLiteral("  ") + QString::fromLatin1(nappain).leftJustified(19, u' ') + QStringLiteral("=  ")
           + merkitys;
}

QString nappainrivi(const char *nappain, const char *merkitys)
{
    // For meanings given as fixed Latin-1 text, not from the language file.
    return nappainrivi(nappain, QString::fromLatin1(merkitys));
}

} // namespace

QStringList Tkiitokset_form::kiitosrivit()
{
    // The empty strings become blank lines between the paragraphs.
    return {
        QStringLiteral("Kiitokset seuraaville henkilöille"),
        QStringLiteral("---------------------------------"),
        QString(),
        QStringLiteral("o Aino Virtapuro elokuvatiedoista, joilla tietokanta sai alkunsa"),
        QStringLiteral("o Eero Kallionsalo sitkeästä beetatestauksesta"),
        QStringLiteral("o Liisa Rantamäki avusta kielen ja käännösten kanssa"),
        QStringLiteral("o Mikko Tervaoja ohjelmointiavusta hankalissa kohdissa"),
        QStringLiteral("o Sanni Lehtovuo ikkunoiden ja nappien grafiikasta"),
        QString(),
        QStringLiteral("Kiitos myös ohjelmointiaiheisen uutisryhmän avuliaille jäsenille,"),
        QStringLiteral("jotka jaksoivat vastata kysymyksiini kerta toisensa jälkeen."),
        QString(),
        QStringLiteral("Lämmin kiitos kaikille, jotka ovat lähettäneet palautetta ja"),
        QStringLiteral("parannusehdotuksia! Palautetta voi lähettää osoitteeseen"),
        QStringLiteral("quillotheque@example.invalid."),
        QString(),
        QStringLiteral("Voit myös käyttää ohjelman omaa palaute toimintoa!"),
    };
}

QStringList Tkiitokset_form::pikanappainrivit()
{
    // The rule is two spaces and 53 dashes, 55 columns in all, and the title is indented by 22
    // spaces above it. Some meanings come from language keys, the others are fixed English text.
    return {
        QString(),
        QString(22, u' ') + QStringLiteral("Shortkeys"),
        QStringLiteral("  ") + QString(53, u'-'),
        QString(),
        nappainrivi("F1", "This window"),
        nappainrivi("F2", "List"),
        nappainrivi("F3", "Find / Find next card"),
        nappainrivi("F4", "Sort"),
        nappainrivi("F5", "Delete card"),
        nappainrivi("F6", "Add card"),
        QString(),
        nappainrivi("AltGr + Lef/Right", "Change card"),
        nappainrivi("Alt + Left/Right", kieli.hae(QStringLiteral("Shortkeys.PreviousNextCard"))),
        nappainrivi("Ctrl + PgUp/PgDn", kieli.hae(QStringLiteral("Shortkeys.PreviousNextCard"))),
        nappainrivi("Ctrl + Home", "First card"),
        nappainrivi("Ctrl + End", "Last card"),
        QString(),
        QStringLiteral("  Hold CTRL pressed to see hotkeys for each field"),
        QString(),
        nappainrivi("Ctrl + Shift + F", kieli.hae(QStringLiteral("Shortkeys.FindWindow"))),
        nappainrivi("Ctrl + E", "Search from imdb"),
        nappainrivi("Ctrl + L", "Loaning center"),
        nappainrivi("Ctrl + S", "Save database"),
        nappainrivi("Ctrl + A", "Open database"),
        nappainrivi("Ctrl + Z", "Undo changes"),
    };
}

Tkiitokset_form::Tkiitokset_form(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("kiitokset_form"));
    setFixedSize(kLeveys, kKorkeus);
    setWindowTitle(QStringLiteral("Kiitokset!"));
    // Fills in the member pointer through the reference. Both boxes get the same geometry, so they
    // overlap.
    auto muistio = [this](QPlainTextEdit *&m, const char *nimi, const QStringList &rivit) {
        m = new QPlainTextEdit(this);
        m->setObjectName(QLatin1String(nimi));
        m->setGeometry(8, 8, 417, 257);
        m->setReadOnly(true);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        m->setPlainText(rivit.join(u'\n'));
    };
    muistio(kiitokset_memo, "kiitokset_memo", kiitosrivit());
    muistio(pikanappaimet_memo, "pikanappaimet_memo", pikanappainrivit());
    // A fixed-pitch font keeps the padded key column lined up.
    QFont kiintea(QStringLiteral("Courier New"));
    kiintea.setStyleHint(QFont::TypeWriter);
    kiintea.setFixedPitch(true);
    kiintea.setPixelSize(12); // the 55-character rule fits the memo
    pikanappaimet_memo->setFont(kiintea);
    pikanappaimet_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pikanappaimet_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hidden at first, so the thanks text shows by default.
    pikanappaimet_memo->hide();
}

// Swaps which box is visible and changes the title; the dialog has no step back to the thanks
// text.
void Tkiitokset_form::pikanappaimet()
{
    kiitokset_memo->hide();
    pikanappaimet_memo->show();
    setWindowTitle(QStringLiteral("Shortkeys"));
}

void Tkiitokset_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the dialog on the centre of the parent's frame.
    if (QWidget *p = parentWidget())
        move(p->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

void Tkiitokset_form::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The window colour is painted first, so the window is still filled when taustakuva_muut is
    // not loaded.
    p.fillRect(rect(), palette().window());
    if (!taustakuva_muut.isNull())
        p.drawImage(0, 0, taustakuva_muut);
}

void nayta_kiitokset(QWidget *parent, bool pikanappaimet)
{
    // The dialog lives on the stack until execModal returns.
    Tkiitokset_form ikkuna(parent);
    if (pikanappaimet)
        ikkuna.pikanappaimet();
    qlt::ui().execModal(ikkuna);
}
