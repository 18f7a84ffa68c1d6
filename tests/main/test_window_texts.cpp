// Every text of every window fits its control, in English and in Finnish: the
// program is started on a small collection in each language and every window
// it creates is opened and measured with the font its controls really use.
#include "core/asetukset_form_code.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "internet/imdb_warn_code.h"
#include "internet/palaute_form_code.h"
#include "internet/valitse_oikea_form_code.h"
#include "lending/karhuemail_form_code.h"
#include "lending/lainaa_form_code.h"
#include "main/asetukset_ikkuna.h"
#include "main/cover_form_code.h"
#include "main/etsi_form_code.h"
#include "app/first_time_startup_code.h"
#include "main/kiitokset_form_code.h"
#include "main/kumpi_lista_form_code.h"
#include "main/lista.h"
#include "main/main_form_code.h"
#include "main/muuta_kentan_nimi_code.h"
#include "app/paaohjelma.h"
#include "main/palvelut.h"
#include "main/progress_form_code.h"
#include "main/save_options_form_code.h"
#include "main/sorttaus.h"
#include "tapes/tarrat_preview_code.h"

#include "card_editor_fixture.h"
#include "program_fixture.h"
#include "skin_fixture.h"
#include "support/scripted_interaction.h"
#include "support/test_home.h"

#include <QAbstractScrollArea>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

using qlt::test::scripted;

namespace {

// The text as drawn: "&&" shows one ampersand, a single one marks the mnemonic.
QString nakyva(const QString &teksti)
{
    QString r;
    for (qsizetype i = 0; i < teksti.size(); ++i) {
        // Each '&' that is not the last character is dropped and the character after it kept. So
        // "&&" gives "&", "&File" gives "File", and a trailing '&' stays.
        if (teksti[i] == u'&' && i + 1 < teksti.size())
            ++i;
        r += teksti[i];
    }
    return r;
}

// The text fits when `tila` contains `tarve`. Both are in the control's own coordinates, so
// `tarve` can also be mapped into the parents to test clipping there.
struct TTarve {
    QRect tila;  // where the control draws its text
    QRect tarve; // what the text needs, placed as the control aligns it
};

std::optional<TTarve> label_tarve(const QLabel &l)
{
    // Labels without text, and labels showing a picture or a movie, are not measured.
    if (l.text().isEmpty() || !l.pixmap().isNull() || l.movie())
        return std::nullopt;
    // The text area is the contents rectangle shrunk by the label's margin on all four sides.
    QRect tila = l.contentsRect().adjusted(l.margin(), l.margin(), -l.margin(), -l.margin());
    // This mirrors QLabel's rule for a negative indent on a framed label: the text is inset by
    // half the width of an 'x' on each side. A positive indent insets only the left.
    if (l.indent() < 0 && l.frameWidth() > 0) {
        const int sisennys = l.fontMetrics().horizontalAdvance(u'x') / 2;
        tila.adjust(sisennys, 0, -sisennys, 0);
    } else if (l.indent() > 0) {
        tila.adjust(l.indent(), 0, 0, 0);
    }
    // With AutoText, Qt::mightBeRichText decides the format, as the label itself does.
    const bool rikas = l.textFormat() == Qt::RichText || (l.textFormat() == Qt::AutoText && Qt::mightBeRichText(l.text()));
    if (rikas) {
        // Laid out as the label lays it out: no margin around the document.
        QTextDocument d;
        d.setDocumentMargin(0);
        d.setDefaultFont(l.font());
        d.setHtml(l.text());
        // A wrapping label wraps the document at the text area's width, so the document's width is
        // the wrapped one. Otherwise idealWidth gives the width of the unwrapped lines.
        if (l.wordWrap())
            d.setTextWidth(tila.width());
        // Fractional sizes are rounded up, so a text that is a fraction of a pixel too wide still
        // counts as not fitting.
        const QSize koko(int(std::ceil(l.wordWrap() ? d.size().width() : d.idealWidth())), int(std::ceil(d.size().height())));
        return TTarve{tila, QStyle::alignedRect(l.layoutDirection(), l.alignment(), koko, tila)};
    }
    // A label underlines a mnemonic only when it has a buddy; else "&" is drawn.
    const int liput = int(l.alignment()) | (l.wordWrap() ? Qt::TextWordWrap : 0) | (l.buddy() ? Qt::TextShowMnemonic : 0);
    // boundingRect places the text inside `tila` by the flags. With word wrap, a text that does
    // not fit comes back taller than `tila`; without it, wider.
    return TTarve{tila, l.fontMetrics().boundingRect(tila, liput, l.text())};
}

std::optional<TTarve> nappi_tarve(const QAbstractButton &b)
{
    if (b.text().isEmpty())
        return std::nullopt;
    // The style option is filled as the button's own painting fills it, so the style reports the
    // same contents rectangle that it draws into.
    QStyleOptionButton opt;
    opt.initFrom(&b);
    opt.text = b.text();
    opt.icon = b.icon();
    opt.iconSize = b.iconSize();
    QStyle::SubElement osa = QStyle::SE_PushButtonContents;
    int liput = Qt::AlignCenter | Qt::TextShowMnemonic;
    if (qobject_cast<const QCheckBox *>(&b)) {
        osa = QStyle::SE_CheckBoxContents;
        liput = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
    } else if (qobject_cast<const QRadioButton *>(&b)) {
        osa = QStyle::SE_RadioButtonContents;
        liput = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
    } else if (!qobject_cast<const QPushButton *>(&b)) {
        return std::nullopt;
    }
    const QRect tila = b.style()->subElementRect(osa, &opt, &b);
    QRect tarve = b.fontMetrics().boundingRect(tila, liput, b.text());
    // A push button centres its icon and text together, so the needed rectangle grows by the
    // icon's width plus 4, half of it on each side.
    if (!b.icon().isNull() && osa == QStyle::SE_PushButtonContents)
        tarve.adjust(-(b.iconSize().width() + 4) / 2, 0, (b.iconSize().width() + 4) / 2, 0);
    return TTarve{tila, tarve};
}

std::optional<TTarve> ryhma_tarve(const QGroupBox &g)
{
    if (g.title().isEmpty())
        return std::nullopt;
    const QFontMetrics fm = g.fontMetrics();
    // The caption is taken to start 8 pixels from the left and to need its visible width plus 4,
    // one line high. The space is the box less 4 on the right. For example, a 100-pixel caption
    // ends at x 111, so the box must be at least 116 wide.
    const QRect tarve(8, 0, fm.horizontalAdvance(nakyva(g.title())) + 4, fm.height());
    return TTarve{g.rect().adjusted(0, 0, -4, 0), tarve};
}

// A widget wholly under a later sibling (of it or of a parent) cannot be seen.
bool peitetty(const QWidget *w, const QWidget *ikkuna)
{
    // Each step tests `a` against the siblings that follow it in child order, which are painted
    // over it. A visible sibling whose geometry contains `a` hides it, and so hides `w`. The walk
    // needs `w` to lie inside `ikkuna`, or parentWidget would run out. Callers test `window()`
    // first.
    for (const QWidget *a = w; a && a != ikkuna; a = a->parentWidget()) {
        const QObjectList &sisarukset = a->parentWidget()->children();
        for (qsizetype i = sisarukset.indexOf(a) + 1; i < sisarukset.size(); ++i) {
            const auto *s = qobject_cast<const QWidget *>(sisarukset[i]);
            if (s && !s->isWindow() && s->isVisibleTo(ikkuna) && s->geometry().contains(a->geometry()))
                return true;
        }
    }
    return false;
}

QString nimi(const QWidget *w)
{
    // Without an object name of its own, a widget is named by its nearest named ancestor followed
    // by its class. The result is empty if no widget on the way has a name.
    QString n = w->objectName();
    for (const QWidget *p = w->parentWidget(); n.isEmpty() && p; p = p->parentWidget())
        if (!p->objectName().isEmpty())
            n = p->objectName() + QStringLiteral("/") + QString::fromLatin1(w->metaObject()->className());
    return n;
}

// A header section's text needs what the header reports for it; headers
// that draw their texts their own way report their own needs.
struct TOtsikonKoko : QHeaderView {
    using QHeaderView::sectionSizeFromContents;
};

// The cells of the window's grids and lists, and the sections of their
// headers, whose texts do not fit where they are drawn.
QStringList solujen_ylitykset(QWidget &ikkuna)
{
    QStringList r;
    for (QAbstractItemView *v : ikkuna.findChildren<QAbstractItemView *>()) {
        // Views that are hidden, belong to another window, are covered, or have no model are
        // skipped.
        if (!v->isVisibleTo(&ikkuna) || v->window() != &ikkuna || peitetty(v, &ikkuna) || !v->model())
            continue;
        const QAbstractItemModel *m = v->model();
        const auto *taulu = qobject_cast<const QTableView *>(v);
        const auto *lista = qobject_cast<const QListView *>(v);
        const bool rivita = (taulu && taulu->wordWrap()) || (lista && lista->wordWrap());
        // The focus frame's horizontal margin, plus 1, is the inset on each side of the cell
        // within which wrapped text is measured.
        const int marginaali = v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1;
        // Only the rows directly under the root index are visited, so children in a tree are not
        // measured.
        for (int rivi = 0; rivi < m->rowCount(v->rootIndex()); ++rivi) {
            if ((taulu && taulu->isRowHidden(rivi)) || (lista && lista->isRowHidden(rivi)))
                continue;
            for (int sarake = 0; sarake < m->columnCount(v->rootIndex()); ++sarake) {
                if (taulu && (taulu->isColumnHidden(sarake) || taulu->columnWidth(sarake) <= 0))
                    continue;
                // A list view shows a single model column, so only that one is measured.
                if (lista && sarake != lista->modelColumn())
                    continue;
                const QModelIndex i = m->index(rivi, sarake, v->rootIndex());
                const QString teksti = i.data(Qt::DisplayRole).toString();
                if (teksti.isEmpty())
                    continue;
                QStyleOptionViewItem opt;
                opt.initFrom(v);
                opt.font = v->font();
                opt.fontMetrics = v->fontMetrics();
                // Without a valid icon size, the style's small icon size stands in as the
                // decoration space the delegate reserves.
                opt.decorationSize = v->iconSize().isValid() ? v->iconSize()
                                                              : QSize(v->style()->pixelMetric(QStyle::PM_SmallIconSize),
                                                                      v->style()->pixelMetric(QStyle::PM_SmallIconSize));
                QAbstractItemDelegate *d = v->itemDelegateForIndex(i) ? v->itemDelegateForIndex(i) : v->itemDelegate();
                if (!d)
                    continue;
                // The delegate's size hint is what the cell asks for, including decoration and
                // margins. visualRect is what it gets.
                const QSize tarve = d->sizeHint(opt, i);
                QRect tila = v->visualRect(i);
                // Without a scroll bar across, what passes the view's edge is not seen.
                if (v->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
                    tila.setRight(std::min(tila.right(), v->viewport()->width() - 1));
                bool mahtuu = tarve.width() <= tila.width();
                // Only text with a space can wrap. It fits if the wrapped block fits within the
                // cell width less both margins and within the cell height. The 10000-pixel height
                // just leaves the layout room to grow downwards.
                if (!mahtuu && rivita && teksti.contains(u' ')) {
                    // An item's own font, if it has one, is used instead of the view's.
                    const QFont f = i.data(Qt::FontRole).isValid() ? i.data(Qt::FontRole).value<QFont>() : v->font();
                    const QRect alue = QFontMetrics(f).boundingRect(
                        QRect(0, 0, tila.width() - 2 * marginaali, 10000), Qt::TextWordWrap, teksti);
                    mahtuu = alue.width() <= tila.width() - 2 * marginaali && alue.height() <= tila.height();
                }
                // A view that elides marks where it cut a long value; a cut
                // without the mark is what a reader cannot tell.
                if (!mahtuu && v->textElideMode() == Qt::ElideNone)
                    r << QStringLiteral("%1 cell %2,%3 \"%4\": needs %5, has %6")
                             .arg(nimi(v))
                             .arg(rivi)
                             .arg(sarake)
                             .arg(teksti)
                             .arg(tarve.width())
                             .arg(tila.width());
            }
        }
    }
    for (QHeaderView *h : ikkuna.findChildren<QHeaderView *>()) {
        if (!h->isVisibleTo(&ikkuna) || h->window() != &ikkuna || peitetty(h, &ikkuna) || !h->model()
            || h->orientation() != Qt::Horizontal)
            continue;
        // The using-declaration gives this pointer the type of a QHeaderView member. Calling it
        // through a QHeaderView dispatches virtually, so a header subclass's own override answers.
        const auto koko = static_cast<QSize (QHeaderView::*)(int) const>(&TOtsikonKoko::sectionSizeFromContents);
        for (int s = 0; s < h->count(); ++s) {
            const QString teksti = h->model()->headerData(s, Qt::Horizontal).toString();
            // Hidden sections, sections of zero width and sections without text are skipped.
            if (h->isSectionHidden(s) || h->sectionSize(s) <= 0 || teksti.isEmpty())
                continue;
            const int tarve = (h->*koko)(s).width();
            if (tarve > h->sectionSize(s))
                r << QStringLiteral("%1 header %2 \"%3\": needs %4, has %5")
                         .arg(nimi(h))
                         .arg(s)
                         .arg(teksti)
                         .arg(tarve)
                         .arg(h->sectionSize(s));
        }
    }
    return r;
}

// A window's title in the title bar: the window manager sets it in a bold
// face of the system font, beside an icon and a button or two.
QStringList otsikon_ylitys(const QWidget &ikkuna)
{
    const QString otsikko = ikkuna.windowTitle();
    if (!ikkuna.isWindow() || otsikko.isEmpty())
        return {};
    // The title's width is estimated as the bold application font's advance plus three line
    // heights for the icon and buttons. For example, a 200-pixel title in a 16-pixel font needs a
    // window 248 wide.
    QFont f = QApplication::font();
    f.setBold(true);
    const QFontMetrics fm(f);
    const int tarve = fm.horizontalAdvance(otsikko) + 3 * fm.height();
    if (tarve <= ikkuna.width())
        return {};
    return {QStringLiteral("%1 title \"%2\": needs %3, has %4").arg(ikkuna.objectName(), otsikko).arg(tarve).arg(ikkuna.width())};
}

// The texts of the window's visible labels, buttons, check boxes, radio
// buttons, group captions and tabs that do not fit where they are drawn.
QStringList ylitykset(QWidget &ikkuna)
{
    QStringList r;
    const auto ilmoita = [&](const QWidget *w, const QString &teksti, const QRect &tarve, const QRect &tila) {
        r << QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                 .arg(nimi(w), teksti)
                 .arg(tarve.width())
                 .arg(tarve.height())
                 .arg(tila.width())
                 .arg(tila.height());
    };
    // findChildren searches the whole tree, so controls on every page and in every group are
    // measured.
    for (QWidget *w : ikkuna.findChildren<QWidget *>()) {
        if (!w->isVisibleTo(&ikkuna) || w->isWindow() || w->window() != &ikkuna || peitetty(w, &ikkuna))
            continue;
        bool solussa = false;
        // Widgets inside an item view or a combo box are skipped here. The cells are measured by
        // solujen_ylitykset.
        for (const QWidget *p = w->parentWidget(); p && p != &ikkuna; p = p->parentWidget())
            solussa = solussa || qobject_cast<const QAbstractItemView *>(p) || qobject_cast<const QComboBox *>(p);
        if (solussa)
            continue;

        if (auto *tabit = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabit->count(); ++i) {
                const QRect t = tabit->tabRect(i);
                const int leveys = tabit->fontMetrics().horizontalAdvance(nakyva(tabit->tabText(i)));
                // A tab fails when it lies partly outside the bar or is narrower than its visible
                // text. The report gives the bar's rectangle as the space.
                if (!tabit->rect().contains(t) || t.width() < leveys)
                    ilmoita(tabit, tabit->tabText(i), QRect(t.topLeft(), QSize(leveys, t.height())), tabit->rect());
            }
            continue;
        }
        // A control out of its window's view (a part folded away) shows nothing.
        const QRect ikkunassa(w->mapTo(&ikkuna, QPoint(0, 0)), w->size());
        if (!ikkuna.rect().intersects(ikkunassa))
            continue;
        std::optional<TTarve> m;
        QString teksti;
        if (auto *palkki = qobject_cast<QStatusBar *>(w)) {
            teksti = palkki->currentMessage();
            if (!teksti.isEmpty()) {
                // The message is drawn from a small margin, beside the size grip;
                // a bar as high as one line shows one line.
                const QRect tila = palkki->rect().adjusted(6, 0, palkki->isSizeGripEnabled() ? -16 : -2, 0);
                m = TTarve{tila, palkki->fontMetrics().boundingRect(tila, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, teksti)};
            }
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            m = label_tarve(*l);
            teksti = l->text();
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            m = nappi_tarve(*b);
            teksti = b->text();
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            m = ryhma_tarve(*g);
            teksti = g->title();
        }
        if (!m)
            continue;
        // A text must first fit the control's own text area.
        bool mahtuu = m->tila.contains(m->tarve);
        // What the control draws is also cut by every parent up to the window.
        for (const QWidget *p = w; mahtuu && p != &ikkuna; p = p->parentWidget()) {
            // The needed rectangle, mapped into each parent in turn, must lie within that parent's
            // rectangle. The last step maps it into the window itself.
            const QRect vanhemmassa(w->mapTo(p->parentWidget(), m->tarve.topLeft()), m->tarve.size());
            mahtuu = p->parentWidget()->rect().contains(vanhemmassa);
        }
        if (!mahtuu)
            ilmoita(w, teksti, m->tarve, m->tila);
    }
    // Reports come in this order: controls, then cells and headers, then the title bar.
    return r + solujen_ylitykset(ikkuna) + otsikon_ylitys(ikkuna);
}

std::string teksti(const QStringList &l)
{
    // One report per line, for the failure message.
    return l.join(QStringLiteral("\n")).toStdString();
}

} // namespace

// ------------------------------------------------------------------ the check itself

TEST(WindowTextCheck, FindsTextsCutByTheirControlOrItsParent)
{
    QWidget ikkuna;
    ikkuna.resize(240, 100);
    // Three of the controls are cut in different ways: the first is too narrow for its text, the
    // second too low for its wrapped lines, and the third reaches past the window's right edge
    // although its own space holds the text.
    auto *kapea = new QLabel(QStringLiteral("A label much wider than its place"), &ikkuna);
    kapea->setObjectName(QStringLiteral("kapea"));
    kapea->setGeometry(4, 4, 60, 20);
    auto *matala = new QLabel(QStringLiteral("Wrapped words need more than one line here"), &ikkuna);
    matala->setObjectName(QStringLiteral("matala"));
    matala->setWordWrap(true);
    matala->setGeometry(4, 30, 100, 16);
    auto *reunalla = new QCheckBox(QStringLiteral("Past the edge"), &ikkuna);
    reunalla->setObjectName(QStringLiteral("reunalla"));
    reunalla->setGeometry(150, 60, 200, 20);
    auto *mahtuu = new QRadioButton(QStringLiteral("Fits"), &ikkuna);
    mahtuu->setObjectName(QStringLiteral("mahtuu"));
    mahtuu->setGeometry(4, 80, 120, 20);
    auto *piilossa = new QPushButton(QStringLiteral("Hidden buttons do not count"), &ikkuna);
    // The hidden button's text would not fit in 20 pixels, but isVisibleTo excludes it.
    piilossa->setGeometry(4, 80, 20, 20);
    piilossa->hide();
    ikkuna.show();

    QStringList loydetyt;
    for (const QString &y : ylitykset(ikkuna))
        loydetyt << y.section(u' ', 0, 0);
    EXPECT_EQ(loydetyt, (QStringList{"kapea", "matala", "reunalla"})) << teksti(ylitykset(ikkuna));

    kapea->setGeometry(4, 4, 230, 20);
    matala->setGeometry(4, 30, 100, 60);
    // The check box now ends at 190, within the 240-pixel window, so no report remains.
    reunalla->setGeometry(40, 60, 150, 20);
    EXPECT_EQ(ylitykset(ikkuna), QStringList{}) << teksti(ylitykset(ikkuna));
}

// ------------------------------------------------------------------ the program's windows

namespace {

QString koti(const QString &nimi)
{
    return qlt::test::homeFile(nimi);
}

class WindowTextsTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        // The program's lock files go into the temporary directory, which must exist.
        ASSERT_TRUE(lockDir.isValid());
        qlt::test::nollaa_ohjelman_tila();

        // Cards that show every kind of row: tapes of known and unknown
        // length, one with a movie of unknown runtime, one filled past its
        // length, a lent card, a DVD with its extra fields.
        tyhjenna_lista();
        const struct {
            // Entries with five values leave the tape length empty through the default member
            // initializer.
            const char *nimi, *nauha, *formaatti, *kesto, *lainassa, *pituus = "";
        } kortit[] = {
            {"Alien", "1", "SP", "117", ""},
            {"Aliens", "1", "LP", "137", "Maija Meikäläinen, Lainassa: 1.2.2024"},
            {"The Long Goodbye of the Unknown Length", "2", "SP", "", ""},
            {"Up", "DVD1", "DVD", "96", ""},
            {"Heat", "3", "SP", "", "", "180"},
            {"Shoah", "1004", "SP", "1000", "", "240"},
            {"Brazil", "5", "SP", "142", "", "240"},
        };
        for (const auto &k : kortit) {
            TKortti &kortti = qlt::test::lisaa_kortti(QString::fromUtf8(k.nimi));
            kortti.kasetilla = QString::fromLatin1(k.nauha);
            kortti.formaatti = QString::fromLatin1(k.formaatti);
            kortti.kesto = QString::fromLatin1(k.kesto);
            kortti.nauhan_pituus = QString::fromLatin1(k.pituus);
            kortti.lainassa = QString::fromUtf8(k.lainassa);
            // The lent card gets a loan history with one lending and one return, so the loan
            // windows have rows to show.
            if (!kortti.lainassa.isEmpty())
                kortti.lainahistoria = QStringList{QStringLiteral("#LENTTO# Maija Meikäläinen,1.2.2024"),
                                                   QStringLiteral("#RETURNED#,3.2.2024")};
        }
        // The cards are saved to a file and the list is cleared, so the program builds its state
        // from that file as it would for a user.
        tallenna_tiedosto(koti(QStringLiteral("texts.qlt")), korttilista, false);
        korttilista.clear();

        QFile ini(Tasetukset_store::ini_tiedosto());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The language is chosen through the settings file before the program starts; the test
        // parameter gives its name.
        ini.write(QByteArray("[Language]\r\nlanguage=") + GetParam() + "\r\n");
        ini.close();
        ohjelma = std::make_unique<TOhjelma>(lockDir.path());
        // The test goes on only if the start returns -1.
        ASSERT_EQ(ohjelma->kaynnista({koti(QStringLiteral("texts.qlt"))}), -1);
        f = ohjelma->main();
        // A translated button text proves the chosen language is the one loaded.
        ASSERT_EQ(kieli.hae(QStringLiteral("Options.Buttons.Cancel")),
                  QString::fromLatin1(GetParam()) == u"Suomi" ? QStringLiteral("Peruuta") : QStringLiteral("Cancel"));
        scripted().reset();
    }
    void TearDown() override
    {
        scripted().reset();
        // The program is destroyed before the globals it used are reset and its files removed.
        ohjelma.reset();
        QDir::setCurrent(qlt::test::home());
        palvelut() = TOhjelman_palvelut{};
        korttilista.clear();
        korttilista.muutettu = false;
        QFile::remove(koti(QStringLiteral("texts.qlt")));
        QFile::remove(Tasetukset_store::ini_tiedosto());
        kieli.nollaa();
    }

    // Shows a window that is not modal and measures it.
    void mittaa(QWidget &ikkuna, const QString &tila = {})
    {
        // Pending events are processed so layouts and resizes are done before anything is
        // measured.
        ikkuna.show();
        QApplication::processEvents();
        const QStringList y = ylitykset(ikkuna);
        EXPECT_TRUE(y.isEmpty()) << ikkuna.objectName().toStdString() << ' ' << tila.toStdString() << ":\n"
                                 << teksti(y);
    }

    // Runs a command that shows a modal window and measures the window; then
    // the window is closed with `tulos`. Returns whether one was shown.
    bool mittaa_modaali(const std::function<void()> &komento, std::function<void(QDialog &)> lisaksi = {},
                        int tulos = QDialog::Rejected)
    {
        bool nahty = false;
        // The callback runs while the modal window is open. It measures the window, runs any extra
        // steps, and its return value closes the window with that result.
        scripted().answerModal([&](QDialog &d) {
            nahty = true;
            QApplication::processEvents();
            const QStringList y = ylitykset(d);
            EXPECT_TRUE(y.isEmpty()) << d.objectName().toStdString() << ":\n" << teksti(y);
            if (lisaksi)
                lisaksi(d);
            return tulos;
        });
        komento();
        // The answer is cleared so a later modal window is not answered by this callback.
        scripted().reset();
        return nahty;
    }

    QTemporaryDir lockDir;
    std::unique_ptr<TOhjelma> ohjelma;
    TMain_form *f = nullptr;
};

// Every test in the suite runs once in English and once in Finnish.
INSTANTIATE_TEST_SUITE_P(Languages, WindowTextsTest, ::testing::Values("English", "Suomi"));

} // namespace

TEST_P(WindowTextsTest, TheMainWindowAndTheWindowsItBrowsesWith)
{
    // The fields are measured as filled by two different cards.
    for (int kortti : {1, 4}) {
        nykyinen_kortti = kortti;
        f->updatefields();
        mittaa(*f, QStringLiteral("card %1").arg(kortti));
    }
    // The field labels show their short keys while Ctrl is held.
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f, 30000));
    // The key goes to the focused control if there is one, or else to the window.
    QWidget *kentta = QApplication::focusWidget() ? QApplication::focusWidget() : f;
    QTest::keyPress(kentta, Qt::Key_Control, Qt::ControlModifier);
    // The duration label switches to rich text while Ctrl is held. This confirms the key press
    // reached the window before the captions are measured.
    ASSERT_EQ(f->Kesto->textFormat(), Qt::RichText) << "the short-key captions are shown";
    mittaa(*f, QStringLiteral("Ctrl held"));
    QTest::keyRelease(kentta, Qt::Key_Control);
    EXPECT_NE(f->Kesto->textFormat(), Qt::RichText);
    mittaa(*f, QStringLiteral("Ctrl released"));

    // The list window is measured in both of its sizes, then hidden so it is not in the way of the
    // later windows.
    Lista_Form->iso_lista();
    mittaa(*Lista_Form, QStringLiteral("big"));
    Lista_Form->minilista();
    mittaa(*Lista_Form, QStringLiteral("mini"));
    Lista_Form->hide();

    EXPECT_TRUE(mittaa_modaali([] { qlt::ui().execModal(*etsi_form); }, [](QDialog &) {
        // The note shows while the hits are not put into the list.
        QTest::mouseClick(etsi_form->listaan_chbox, Qt::LeftButton, {}, QPoint(6, etsi_form->listaan_chbox->height() / 2));
        ASSERT_FALSE(etsi_form->listaan_chbox->isChecked());
        const QStringList y = ylitykset(*etsi_form);
        EXPECT_TRUE(y.isEmpty()) << "search window with the note:\n" << teksti(y);
        QTest::mouseClick(etsi_form->listaan_chbox, Qt::LeftButton, {}, QPoint(6, etsi_form->listaan_chbox->height() / 2));
    }));
    EXPECT_TRUE(mittaa_modaali([] { qlt::ui().execModal(*Sort_Form); }));
}

TEST_P(WindowTextsTest, TheSettingsDialogOnEveryPage)
{
    EXPECT_TRUE(mittaa_modaali([] { asetukset_ikkuna->nayta(0); }, [](QDialog &d) {
        TValilehtirivit *tabit = asetukset_ikkuna->valilehdet;
        // With these pages, the tabs must wrap onto more than one row for the check to mean
        // anything.
        EXPECT_GT(tabit->riveja(), 1) << "the tabs do not fit on one row";
        // From the last page back, so that each click lands on a row that moves.
        for (int sivu = Tasetukset_form::kSivuja - 1; sivu >= 0; --sivu) {
            // Every tab is seen whole, whichever page is shown, and a click on it shows its page.
            for (int i = 0; i < Tasetukset_form::kSivuja; ++i) {
                const QRect r = tabit->tabRect(i);
                const QString nimi = asetukset_ikkuna->PageControl->tabText(i);
                EXPECT_TRUE(tabit->rect().contains(r)) << nimi.toStdString();
                // A tab must be at least its text width plus 8 to show the text whole.
                EXPECT_GE(r.width(), tabit->fontMetrics().horizontalAdvance(nimi) + 8) << nimi.toStdString();
            }
            QTest::mouseClick(tabit, Qt::LeftButton, {}, tabit->tabRect(sivu).center());
            ASSERT_EQ(asetukset_ikkuna->PageControl->currentIndex(), sivu);
            // After a click, the row holding the chosen tab must lie at the bottom, next to the
            // page.
            EXPECT_EQ(tabit->tabRect(sivu).bottom(), tabit->height() - 1) << "the page's own row lies next to it";
            QApplication::processEvents();
            const QStringList y = ylitykset(d);
            EXPECT_TRUE(y.isEmpty()) << "page " << sivu << ":\n" << teksti(y);
        }
        const QRect ruutu = d.screen()->availableGeometry();
        // Multiple tab rows make the dialog taller, so its height is checked against the screen's
        // available area.
        EXPECT_LE(d.height(), ruutu.height()) << "the dialog still fits on the screen";
    }));
}

TEST_P(WindowTextsTest, TheSkinDropDownShowsLongNamesWhole)
{
    const QString pitka = QStringLiteral("a_skin_whose_folder_name_is_long");
    // A skin folder with a long name is created so both drop-downs offer it.
    qlt::test::tee_skin(pitka);
    EXPECT_TRUE(mittaa_modaali([] { asetukset_ikkuna->nayta(0); }, [&](QDialog &d) {
        for (const char *nimi : {"skin_dir", "button_dir"}) {
            auto *c = d.findChild<QComboBox *>(QLatin1String(nimi));
            ASSERT_NE(c, nullptr);
            ASSERT_GE(c->findText(pitka), 0) << nimi;
            c->showPopup();
            QApplication::processEvents();
            // The open list must be wide enough for the long name, plus 4 pixels.
            EXPECT_GE(c->view()->viewport()->width(), c->view()->fontMetrics().horizontalAdvance(pitka) + 4) << nimi;
            c->hidePopup();
        }
    }));
    // The folder is removed so the extra skin does not carry over to later tests.
    QDir(koti(QStringLiteral("skins/") + pitka)).removeRecursively();
}

TEST_P(WindowTextsTest, TheWindowsOfTheMenus)
{
    const std::pair<const char *, std::function<void()>> komennot[] = {
        {"loan center", [this] { f->LainaakasettiClick(); }},
        {"borrower profiles", [this] { f->LainaajaprofiilitClick(); }},
        {"loan history", [this] {
             // The loan history is opened for card 2.
             nykyinen_kortti = 2;
             f->loan_historyClick();
         }},
        {"free tape finder", [this] { f->NauhatilanneClick(); }},
        {"update", [this] { f->menu_updateClick(); }},
        {"labels", [this] { f->TTarratClick(); }},
        {"HTML export", [this] { f->TallennaListaHtmlTiedostoonClick(); }},
        {"upload", [this] { f->SendToFtpClick(); }},
        {"feedback", [this] { f->LahetaSahkopostiaTekijalleClick(); }},
        {"IMDb", [this] { f->SearchFromIMDBClick(); }},
        {"tape length", [this] { f->komennot.kysy_nauhan_pituus(); }},
        {"rename field", [this] { f->komennot.muuta_kentan_nimi(); }},
        {"save with options", [this] { f->komennot.tallenna_valinnoin(); }},
    };
    for (const auto &[nimi, komento] : komennot) {
        SCOPED_TRACE(nimi);
        // Each command starts from card 1, so a card change by one command does not carry over to
        // the next.
        nykyinen_kortti = 1;
        f->updatefields();
        auto &s = asetukset_form();
        // Each command runs with a mail server, sender name and address filled in.
        s.smtp_palvelin.set(QStringLiteral("127.0.0.1"));
        s.email_nimi.set(QStringLiteral("Collector"));
        s.email_addr.set(QStringLiteral("collector@example.invalid"));
        EXPECT_TRUE(mittaa_modaali(komento)) << "no window was shown";
    }
    // The free-tape finder's status under each of its rows.
    EXPECT_TRUE(mittaa_modaali([this] { f->NauhatilanneClick(); }, [](QDialog &d) {
        auto *grid = d.findChild<QTableWidget *>(QStringLiteral("ListaGrid"));
        ASSERT_NE(grid, nullptr);
        QStringList tilat;
        // Row 0 is skipped. Each other row is scrolled into view and clicked, and the window is
        // measured with that row's status message shown.
        for (int rivi = 1; rivi < grid->rowCount(); ++rivi) {
            grid->scrollToItem(grid->item(rivi, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(rivi, 0)).center());
            QApplication::processEvents();
            const QString tila = d.findChild<QStatusBar *>()->currentMessage();
            tilat << tila;
            const QStringList y = ylitykset(d);
            EXPECT_TRUE(y.isEmpty()) << "row " << rivi << ":\n" << teksti(y);
        }
        tilat.removeDuplicates();
        // The message must take four distinct values, the empty one included, so every message is
        // measured.
        EXPECT_EQ(tilat.size(), 4) << "no message and the three explanations: " << teksti(tilat);
    }));
    // The HTML export with its template wizard unfolded.
    EXPECT_TRUE(mittaa_modaali([this] { f->TallennaListaHtmlTiedostoonClick(); }, [](QDialog &d) {
        // The wizard button unfolds more controls into the dialog, which are measured in their
        // unfolded state.
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("view_wizard_button")), Qt::LeftButton);
        QApplication::processEvents();
        const QStringList y = ylitykset(d);
        EXPECT_TRUE(y.isEmpty()) << "with the wizard:\n" << teksti(y);
    }));
}

// The label window's second page, reached with a click on its tab: the
// preview hint and everything else on it shows whole.
TEST_P(WindowTextsTest, TheTopLabelPageOfTheLabelWindow)
{
    EXPECT_TRUE(mittaa_modaali([this] { f->TTarratClick(); }, [](QDialog &d) {
        auto *sivut = d.findChild<QTabWidget *>(QStringLiteral("PageControl"));
        ASSERT_NE(sivut, nullptr);
        QTabBar *tabit = sivut->tabBar();
        QTest::mouseClick(tabit, Qt::LeftButton, {}, tabit->tabRect(1).center());
        // The tab click changes the page through the event loop, so the test waits for the index
        // to change.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sivut->currentIndex() == 1; }, 30000));
        QApplication::processEvents();
        const QStringList y = ylitykset(d);
        EXPECT_TRUE(y.isEmpty()) << "top labels:\n" << teksti(y);
        auto *vihje = d.findChild<QLabel *>(QStringLiteral("preview_vihje_label"));
        ASSERT_NE(vihje, nullptr);
        // The hint must carry the translated text, so the measurement covers the real words in
        // each language.
        EXPECT_EQ(vihje->text(), kieli.hae(QStringLiteral("Labels.TopPreviewHint")));
        EXPECT_TRUE(vihje->isVisibleTo(&d));
    }));
}

TEST_P(WindowTextsTest, TheSmallWindows)
{
    Tfirst_time_startup_form tervetuloa(f);
    mittaa(tervetuloa);
    Tkumpi_lista_form kumpi(f);
    mittaa(kumpi);
    Tkiitokset_form kiitokset(f);
    mittaa(kiitokset);
    Timdb_warning varoitus(f);
    mittaa(varoitus);
    Tcover_form kansi(f);
    mittaa(kansi);
    Tprogress_form kiireinen(f);
    mittaa(kiireinen);
    Ttarrat_preview_form esikatselu(f);
    mittaa(esikatselu);
    Tlainaa_form lainaus(f);
    // The reminder window is built with the lending window as its second argument, and only the
    // reminder window is measured.
    Tkarhuemail_form muistutus(f, &lainaus);
    mittaa(muistutus);
    mittaa(*valitse_oikea_form);
}

// Each top menu of the main window has an access key of its own, and Alt with
// that key opens it.
TEST_P(WindowTextsTest, EveryTopMenuHasItsOwnAccessKey)
{
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f, 30000));
    QMenuBar *palkki = f->menuBar();
    ASSERT_NE(palkki, nullptr);
    // Keys are lower-cased, so two captions whose access letters differ only in case count as a
    // clash.
    QMap<QString, QString> avaimet; // access key -> menu caption
    int valikoita = 0;
    for (QAction *a : palkki->actions()) {
        if (!a->isVisible() || !a->menu())
            continue;
        ++valikoita;
        const QString otsikko = a->text();
        SCOPED_TRACE(otsikko.toStdString());
        // QKeySequence::mnemonic takes the character after the single '&' in the caption. It is
        // empty when there is none.
        const QKeySequence avain = QKeySequence::mnemonic(otsikko);
        ASSERT_FALSE(avain.isEmpty()) << "no access key";
        const QString nimi = QKeySequence(avain[0].key()).toString().toLower();
        EXPECT_FALSE(avaimet.contains(nimi)) << "Alt key shared with " << avaimet.value(nimi).toStdString();
        avaimet.insert(nimi, otsikko);

        // The offscreen platform activates a closed popup late: the main
        // window takes the keys again first.
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        QWidget *kohde = QApplication::focusWidget() ? QApplication::focusWidget() : f;
        // The menu bar opens the menu whose access key matches Alt with that key.
        QTest::keyClick(kohde, static_cast<Qt::Key>(avain[0].key()), Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return a->menu()->isVisible(); }, 30000)) << "Alt+" << nimi.toStdString();
        // Esc closes the menu and leaves the menu bar.
        QTest::keyClick(a->menu(), Qt::Key_Escape);
        EXPECT_FALSE(a->menu()->isVisible());
        // After Esc, no menu bar item may stay active and focus must return to a control other
        // than the bar.
        EXPECT_FALSE(palkki->activeAction());
        EXPECT_TRUE(QApplication::focusWidget() && QApplication::focusWidget() != palkki);
    }
    // The menu bar must have exactly six visible top menus.
    EXPECT_EQ(valikoita, 6);
}
