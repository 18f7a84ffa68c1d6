/*
 * Builds the usage-agreement dialog shown before look-ups on the movie site: a fixed-size window
 * whose read-only memo holds the English and Finnish terms from teksti(), with an agree and an
 * abort button. Each button ends the modal run with its own result code, qlt::mrOk or
 * qlt::mrCancel, so the caller learns the choice from the exec result. showEvent only makes the
 * keyboard focus marker visible from the start.
 */
#include "internet/imdb_warn_code.h"

#include "platform/interaction.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {
// The rule line that frames each section heading: 59 underscores.
const QString viiva(59, u'_');
// Both address lines appear under each language's section, so they are kept as shared constants.
const QString ehdot = QStringLiteral("http://www.imdb.com/conditions");
const QString oikeudet = QStringLiteral("http://www.imdb.com/licensing");
} // namespace

// Joins the lines with LF; the memo does no wrapping, so each entry stays one visible row and
// longer ones need the horizontal scroll.
QString Timdb_warning::teksti()
{
    const QStringList rivit{
        viiva,
        QStringLiteral("USAGE AGREEMENT"),
        viiva,
        QStringLiteral("The Internet Movie Database terms of use may forbidden this kind of "),
        QStringLiteral("usage, please read complete documents from URL located below."),
        QStringLiteral("Program author does not take any responsibility for any consequences "),
        QStringLiteral("wich may follow using this feature."),
        ehdot,
        oikeudet,
        viiva,
        QStringLiteral("KÄYTTÖEHDOT"),
        viiva,
        QStringLiteral("Internet Movie Databasesta haettaessa tietoja ohjelman käyttäjä ottaa "),
        QStringLiteral("kaiken vastuun mahdollisista seurauksista. The Internet Movie "),
        QStringLiteral("Database Ltd:llä on mm. oikeus poistaa sinulta pääsy heidän "),
        QStringLiteral("palvelimelleen, mikäli he niin päättävät."),
        QStringLiteral("Tarkemmat copyright ja terms of use tiedot löydät  osoitteista:"),
        ehdot,
        oikeudet,
    };
    return rivit.join(u'\n');
}

Timdb_warning::Timdb_warning(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("imdb_warning"));
    setWindowTitle(QStringLiteral("User-agreement"));
    // CustomizeWindowHint with only the title hint leaves a bare title bar, without close or
    // system-menu buttons, so the window ends through its buttons or the keyboard.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Children below are placed in absolute pixels inside this 481 by 321 area: the memo fills the
    // top, and both buttons sit on one row at y 284.
    setFixedSize(481, 321);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setGeometry(8, 8, 465, 265);
    Memo->setReadOnly(true);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setPlainText(teksti());
    agree_button = new QPushButton(QStringLiteral("&I Agree"), this);
    agree_button->setObjectName(QStringLiteral("agree_button"));
    agree_button->setGeometry(304, 284, 81, 27);
    cancel_button = new QPushButton(QStringLiteral("&Abort"), this);
    cancel_button->setObjectName(QStringLiteral("cancel_button"));
    cancel_button->setGeometry(392, 284, 81, 27);
    cancel_button->setDefault(true);
    // The keyboard starts on the default button: Enter and Esc both decline,
    // Alt+I agrees.
    cancel_button->setFocus();
    // done() ends exec() with the given code, which is what the caller compares against.
    connect(agree_button, &QPushButton::clicked, this, [this] { done(qlt::mrOk); });
    connect(cancel_button, &QPushButton::clicked, this, [this] { done(qlt::mrCancel); });
}

void Timdb_warning::showEvent(QShowEvent *event)
{
    // The focus marker shows from the start, not only after the first Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
    QDialog::showEvent(event);
}
