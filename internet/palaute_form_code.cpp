/*
 * Builds the feedback dialog from a table of child positions, fills its captions from the language
 * file and wires its three buttons. Each showing the program asks for centres the dialog on its
 * owner and counts itself in Tag; past kNaytot showings, or when the e-mail settings fail their
 * check, it closes itself through a queued done(kPeruuta). Send appends marker lines for the
 * ticked boxes to the memo and ends with kLaheta. kytke_palaute_form installs a function on the
 * main window that runs a new dialog modally and returns the result code together with the memo
 * text.
 */
#include "internet/palaute_form_code.h"

#include "core/asetukset_form_code.h"
#include "core/lang_code.h"
#include "main/main_form_code.h"
#include "platform/interaction.h"

#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace {

// Rows are matched by index to the widget array built in the constructor, and a static_assert
// keeps the two counts equal. notify_updates shares no_reply's place because it is kept hidden.
const Tpalaute_form::TPaikka kGeometria[] = {
    {"palaute_memo", 8, 8, 436, 226},
    {"no_reply", 8, 240, 300, 17},
    {"email_setup", 8, 262, 160, 27},
    {"email_cancel", 284, 262, 76, 27},
    {"email_send", 368, 262, 76, 27},
    {"notify_updates", 8, 240, 300, 17}, // never shown
};

// The send button's glyph: a closed envelope with a small arrow, drawn here.
QIcon kirjekuori()
{
    // An 18 by 14 pixmap, the same size the send button's icon size is set to, so it is shown
    // without scaling.
    QPixmap kuva(18, 14);
    kuva.fill(Qt::transparent);
    QPainter p(&kuva);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor viiva(0x2c, 0x4a, 0x74);
    p.setPen(QPen(viiva, 1.2));
    p.setBrush(QColor(0xf4, 0xf1, 0xe6));
    // Half-pixel offsets put the 1.2-wide pen on pixel centres; the two lines from the top corners
    // meeting at (6.5, 7.5) draw the flap.
    p.drawRect(QRectF(0.5, 2.5, 12, 9));
    p.drawLine(QPointF(0.5, 2.5), QPointF(6.5, 7.5));
    p.drawLine(QPointF(12.5, 2.5), QPointF(6.5, 7.5));
    QPainterPath nuoli;
    // A filled triangle right of the envelope, from x 13 to 17.5, forms the arrow; it is drawn
    // with no pen.
    nuoli.moveTo(13, 4);
    nuoli.lineTo(17.5, 7);
    nuoli.lineTo(13, 10);
    nuoli.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc0, 0x5a, 0x1e));
    p.drawPath(nuoli);
    return QIcon(kuva);
}

} // namespace

// Returns the whole static table as a span; it lives for the whole run of the program.
std::span<const Tpalaute_form::TPaikka> Tpalaute_form::geometria()
{
    return kGeometria;
}

Tpalaute_form::Tpalaute_form(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("palaute_form"));
    // Fixed at 452 by 297, with the fixed-size dialog hint in the flags so no resize frame is
    // offered.
    setFixedSize(kLeveys, kKorkeus);

    palaute_memo = new QPlainTextEdit(this);
    no_reply = new QCheckBox(this);
    email_setup = new QPushButton(this);
    email_cancel = new QPushButton(this);
    email_send = new QPushButton(this);
    notify_updates = new QCheckBox(this);
    // In the order of the geometry table.
    QWidget *const osat[] = {palaute_memo, no_reply, email_setup, email_cancel, email_send, notify_updates};
    static_assert(std::size(osat) == std::size(kGeometria));
    for (size_t i = 0; i < std::size(osat); ++i) {
        const TPaikka &p = kGeometria[i];
        osat[i]->setObjectName(QLatin1String(p.nimi));
        osat[i]->setGeometry(p.left, p.top, p.width, p.height);
    }
    // Tab leaves the memo instead of typing a tab character, so the tab order set below can reach
    // the buttons.
    palaute_memo->setTabChangesFocus(true);
    notify_updates->setText(QStringLiteral("Ilmoita päivityksistä"));
    notify_updates->hide();
    email_send->setIcon(kirjekuori());
    email_send->setIconSize(QSize(18, 14));
    // The glyph sits right of the caption.
    email_send->setLayoutDirection(Qt::RightToLeft);
    // No button is default or auto-default, so pressing Enter elsewhere in the dialog never sends
    // or cancels; Enter in the memo stays a new line.
    email_send->setDefault(false);
    email_send->setAutoDefault(false);
    email_setup->setAutoDefault(false);
    email_cancel->setAutoDefault(false);
    // notify_updates stays out of the chain; it is hidden and so never takes focus.
    setTabOrder(palaute_memo, no_reply);
    setTabOrder(no_reply, email_setup);
    setTabOrder(email_setup, email_cancel);
    setTabOrder(email_cancel, email_send);

    // Captions are fetched from the language file each time a window is built.
    setWindowTitle(kieli.hae(QStringLiteral("Email.Caption")));
    email_setup->setText(kieli.hae(QStringLiteral("Email.Buttons.EmailSettings")));
    email_cancel->setText(kieli.hae(QStringLiteral("Email.Buttons.Cancel")));
    email_send->setText(kieli.hae(QStringLiteral("Email.Buttons.Send")));
    no_reply->setText(kieli.hae(QStringLiteral("Email.Checkbox.NoReply")));

    connect(email_send, &QPushButton::clicked, this, [this] { qlt::guarded([this] { email_sendClick(); }); });
    connect(email_cancel, &QPushButton::clicked, this, [this] { qlt::guarded([this] { email_cancelClick(); }); });
    connect(email_setup, &QPushButton::clicked, this, [this] { qlt::guarded([this] { email_setupClick(); }); });
}

void Tpalaute_form::osoitteelle(const QString &osoite)
{
    setWindowTitle(kieli.hae(QStringLiteral("EmailDB.EmailCaptionPrefix")) + u' ' + osoite);
    // With both boxes hidden and never ticked, email_sendClick adds no marker lines to a covering
    // note.
    no_reply->hide();
    notify_updates->hide();
}

void Tpalaute_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window; only
    // showings the program asks for are centred, counted and checked.
    if (event->spontaneous())
        return;
    if (QWidget *omistaja = parentWidget()) {
        // Frame geometries include the title bars, so outer sizes are centred. Example: owner
        // frame centred at (500, 400), this frame 460 by 330, moved to (270, 235).
        const QRect alue = omistaja->window()->frameGeometry();
        move(alue.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    palaute_memo->setFocus(Qt::OtherFocusReason);

    // Closing inside the show event would be lost under exec(): it is queued.
    const auto sulje = [this] { QMetaObject::invokeMethod(this, [this] { done(kPeruuta); }, Qt::QueuedConnection); };
    // Tag counts every requested showing of this object; the eleventh and later show a message and
    // close. Each new window object starts again from zero.
    if (++Tag > kNaytot) {
        qlt::ui().showMessage(QStringLiteral("Dont spam me!"));
        sulje();
        return;
    }
    // The settings check runs on every showing; a failed check shows the error and then closes
    // through the same queued call.
    if (!asetukset_form().tarkista_email_asetukset()) {
        qlt::errorBox(kieli.hae(QStringLiteral("Email.Errors.InvalidSettings")));
        sulje();
    }
}

void Tpalaute_form::email_sendClick()
{
    // The markers go into the memo itself because the caller takes the memo's text as the message;
    // the two empty lines set the marker apart from the user's text.
    if (no_reply->isChecked()) {
        palaute_memo->appendPlainText(QString());
        palaute_memo->appendPlainText(QString());
        palaute_memo->appendPlainText(QStringLiteral("-- ÄLÄ VASTAA --"));
    }
    if (notify_updates->isChecked())
        palaute_memo->appendPlainText(QStringLiteral("-- ILMOITA PÄIVITYKSISTÄ --"));
    done(kLaheta);
}

void Tpalaute_form::email_cancelClick()
{
    done(kPeruuta);
}

void Tpalaute_form::email_setupClick()
{
    // Opens the settings on their e-mail page while this dialog stays open; the check in showEvent
    // is only repeated at the next showing.
    asetukset_form().vaikutukset().nayta_asetukset(Tasetukset_store::email_sivu);
}

// Esc and the close box give kPeruuta, the same code as the cancel button, instead of QDialog's
// usual Rejected.
void Tpalaute_form::reject()
{
    done(kPeruuta);
}

void kytke_palaute_form(TMain_form &main)
{
    // The function captures main by reference, so the main window must outlive it. A nullopt
    // address gives the plain feedback form, an address the covering-note form.
    main.ikkunat.palaute_form = [&main](const std::optional<QString> &osoite) {
        Tpalaute_form palaute(&main);
        if (osoite)
            palaute.osoitteelle(*osoite);
        TMain_form::TPalaute tulos;
        // The memo text is read after the modal run ends, whatever the result, and returned beside
        // it; the caller decides from the result whether to send.
        tulos.tulos = qlt::ui().execModal(palaute);
        tulos.teksti = palaute.palaute_memo->toPlainText();
        return tulos;
    };
}
