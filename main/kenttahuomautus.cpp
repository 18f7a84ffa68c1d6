/*
 * Shows a tooltip-styled note in a window, telling which characters a field refused or that a
 * value was too long. Each top-level window has one note, found by object name among its direct
 * children and made when first needed. The note follows one field at a time, gathering refused
 * characters and the last refused length until the focus moves outside that field, and then
 * empties and hides itself. tallentumattomat_merkit finds the characters without a cp1252 byte,
 * and kentan_arvo applies the same rules to a value that comes from elsewhere.
 */
#include "main/kenttahuomautus.h"

#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "platform/cp1252.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace {

const QString kNimi = QStringLiteral("kenttahuomautus");

// The characters of text, a surrogate pair as one.
QStringList merkkeina(QStringView text)
{
    QStringList merkit;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            merkit << text.mid(i, 2).toString();
            ++i;
        } else {
            merkit << QString(text[i]);
        }
    }
    return merkit;
}

// A character as the note shows it: itself, or its code when it shows nothing.
QString naytettava(const QString &merkki)
{
    // An empty string reads as code 0. A tab is not printable, so it shows as "U+0009".
    const char32_t c = merkki.toUcs4().value(0);
    if (QChar::isPrint(c) && !QChar::isSpace(c))
        return merkki;
    return QString::asprintf("U+%04X", uint(c));
}

class THuomautus : public QLabel {
public:
    explicit THuomautus(QWidget *ikkuna) : QLabel(ikkuna)
    {
        setObjectName(kNimi);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setFrameShape(QFrame::Box);
        setMargin(2);
        setForegroundRole(QPalette::ToolTipText);
        setBackgroundRole(QPalette::ToolTipBase);
        setAutoFillBackground(true);
        hide();
        // A null new focus, as when the focus leaves the application, keeps the note. Focus on the
        // field, inside it or on a widget that contains it also keeps it. m_kentta is a QPointer,
        // so a deleted field reads as null and the note is cleared.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *nyt) {
            if (nyt && !(m_kentta && (nyt == m_kentta || m_kentta->isAncestorOf(nyt) || nyt->isAncestorOf(m_kentta))))
                tyhjenna();
        });
    }

    void nayta(QWidget *kentta, const QStringList &merkit, qsizetype pituus)
    {
        // A combo box's own edit: the note goes beside the whole box.
        QWidget *ankkuri = kentta;
        if (auto *c = qobject_cast<QComboBox *>(kentta->parentWidget()); c && c->lineEdit() == kentta)
            ankkuri = c;
        // Moving to another field drops the characters and length gathered for the last one.
        if (m_kentta != ankkuri)
            tyhjenna();
        m_kentta = ankkuri;
        for (const QString &m : merkit)
            if (!m_merkit.contains(m))
                m_merkit << m;
        // A call for characters passes 0, so the length already shown stays.
        if (pituus > 0)
            m_pituus = pituus;

        QStringList rivit;
        if (!m_merkit.isEmpty()) {
            QStringList nakyvat;
            for (const QString &m : m_merkit)
                nakyvat << naytettava(m);
            // The variables are cleared before each text so that no substitution is left over from
            // an earlier text.
            kieli.tyhjenna_muuttujat();
            kieli.lisaa_muuttuja(QStringLiteral("%chars%"), nakyvat.join(u' '));
            rivit << kieli.hae_muuttujin(QStringLiteral("Main.Refused.Characters"));
        }
        if (m_pituus > 0) {
            kieli.tyhjenna_muuttujat();
            kieli.lisaa_muuttuja(QStringLiteral("%length%"), QString::number(kPisinArvo));
            kieli.lisaa_muuttuja(QStringLiteral("%count%"), QString::number(m_pituus));
            rivit << kieli.hae_muuttujin(QStringLiteral("Main.Refused.TooLong"));
        }
        setText(rivit.join(u'\n'));
        sijoita();
        show();
        raise();
    }

private:
    void tyhjenna()
    {
        hide();
        m_kentta = nullptr;
        m_merkit.clear();
        m_pituus = 0;
    }

    // Under the field, or above it where the window ends; within the window.
    void sijoita()
    {
        QWidget *ikkuna = parentWidget();
        const QRect kentta(m_kentta->mapTo(ikkuna, QPoint(0, 0)), m_kentta->size());
        // The note is its natural width plus 2, but no wider than the window less 4 (and never
        // under 40). Because it wraps, its height comes from that width; sizeHint height is the
        // fallback when heightForWidth gives no positive value.
        const int leveys = std::min(sizeHint().width() + 2, std::max(40, ikkuna->width() - 4));
        const int korkeus = heightForWidth(leveys);
        setFixedSize(leveys, korkeus > 0 ? korkeus : sizeHint().height());
        int y = kentta.bottom() + 2;
        // It goes 2 pixels below the field, or above it when it would pass the window's bottom
        // edge (never above 0).
        if (y + height() > ikkuna->height())
            y = std::max(0, kentta.top() - height() - 2);
        // In a window 300 wide, a note 100 wide gets an x from 0 to 200.
        const int x = std::clamp(kentta.left(), 0, std::max(0, ikkuna->width() - width()));
        move(x, y);
    }

    QPointer<QWidget> m_kentta;
    QStringList m_merkit;
    qsizetype m_pituus = 0;
};

THuomautus *huomautus(QWidget *kentta)
{
    QWidget *ikkuna = kentta->window();
    // The note already in the window is reused, so each window holds at most one.
    if (auto *h = ikkuna->findChild<QLabel *>(kNimi, Qt::FindDirectChildrenOnly))
        return static_cast<THuomautus *>(h);
    return new THuomautus(ikkuna);
}

} // namespace

QString tallentumattomat_merkit(QStringView text)
{
    // Walked once without a list of the characters: the text may be a long
    // value from a page, and most of it is held.
    QString merkit;
    QSet<char32_t> nahdyt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Characters with a cp1252 byte are held and skipped.
        if (qlt::cp1252Byte(text[i]) >= 0)
            continue;
        const bool pari = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QStringView merkki = text.mid(i, pari ? 2 : 1);
        if (pari)
            ++i;
        const char32_t koodi = pari ? QChar::surrogateToUcs4(merkki[0], merkki[1]) : char32_t(merkki[0].unicode());
        // Duplicates are found by code point, and each character is kept at its first place.
        if (!nahdyt.contains(koodi)) {
            nahdyt.insert(koodi);
            merkit += merkki;
        }
    }
    return merkit;
}

void huomauta_merkeista(QWidget *kentta, const QString &merkit)
{
    // A null field or an empty set of characters shows nothing.
    if (kentta && !merkit.isEmpty())
        huomautus(kentta)->nayta(kentta, merkkeina(merkit), 0);
}

void huomauta_pituudesta(QWidget *kentta, qsizetype pituus)
{
    if (kentta)
        huomautus(kentta)->nayta(kentta, {}, pituus);
}

TKentanArvo kentan_arvo(const QString &arvo, qsizetype raja)
{
    TKentanArvo t;
    t.hylatyt = tallentumattomat_merkit(arvo);
    QString pidettava;
    // When nothing was refused, the value is taken as it is, without a second walk.
    if (t.hylatyt.isEmpty()) {
        pidettava = arvo;
    } else {
        pidettava.reserve(arvo.size());
        for (const QChar c : arvo)
            if (qlt::cp1252Byte(c) >= 0)
                pidettava += c;
    }
    // The length is counted after refused characters are dropped, and a value exactly raja long is
    // taken: with raja 5, "abcdef" leaves arvo empty and sets pituus to 6.
    if (pidettava.size() > raja)
        t.pituus = pidettava.size();
    else
        t.arvo = std::move(pidettava);
    return t;
}

void huomauta(QWidget *kentta, const TKentanArvo &arvo)
{
    // Both parts can show in the same note, characters first.
    huomauta_merkeista(kentta, arvo.hylatyt);
    if (arvo.pituus > 0)
        huomauta_pituudesta(kentta, arvo.pituus);
}
