#include "main/main_form_code.h"

#include "core/asetukset_form_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "core/main_form_text.h"
#include "core/tiedostonkasittely.h"
#include "main/kenttahuomautus.h"
#include "main/kokoelma_komennot.h"
#include "main/peruuta_muutokset.h"
#include "main/TVelaScrollUnit.h"
#include "main/ulkoasu.h"
#include "main/VelaButton.h"
#include "platform/cp1252.h"
#include "platform/delphi.h"
#include "platform/interaction.h"
#include "platform/posted_windows.h"
#include "platform/program_home.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>
#include <QValidator>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTextDocument>

#include <limits>
#include <memory>

TMain_form *Main_form = nullptr;
QImage taustakuva;
QImage taustakuva_muut;
std::optional<QImage> taustakuva_tallessa;
QStringList nimilista;
std::unique_ptr<TKortti> leikepoyta_kortti;
TKortti *uusin_kortti = nullptr;
int tekija_laskuri = 0;

namespace {

// A combo box whose drop-down list opens as wide as its widest item, however
// narrow the box is; measured as it opens, with the font and style it has then.
class TLeveaLista : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        QAbstractItemView *lista = view();
        const int palkki = count() > maxVisibleItems()
                               ? lista->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lista)
                               : 0;
        lista->setMinimumWidth(std::max(0, lista->sizeHintForColumn(0)) + 2 * lista->frameWidth() + palkki);
        QComboBox::showPopup();
    }
};

const char *const kExtraTekstit[9] = {"Scene access",   "Commentary",    "Production notes",
                                      "Theatrical Trailer(s)", "Deleted scenes", "Documentary",
                                      "Hidden extras",  "Pc-dvd features", "Interactive game"};

QString lyhyt_rivi()
{
    return QStringLiteral("Quillotheque v") + versio_teksti() + QStringLiteral(" - your movies on tapes and discs");
}

// Limits what the user types to characters the file can hold and to a length
// (negative: as long as a collection file gives back whole), without cutting
// a longer value that a card already holds. What it refused last is kept for
// the note beside the field, and so is the text it last took: the field shows
// that text again once a refused edit is taken back.
class TPituusraja : public QValidator {
public:
    TPituusraja(int pituus, QObject *parent)
        : QValidator(parent), m_pituus(pituus >= 0 ? qsizetype(pituus) : kPisinArvo) {}
    State validate(QString &input, int &) const override
    {
        m_hylatyt = tallentumattomat_merkit(input);
        m_liian_pitka = input.size() > m_pituus ? input.size() : 0;
        if (m_hylatyt.isEmpty() && !m_liian_pitka) {
            m_hyvaksytty = input;
            return Acceptable;
        }
        m_hylatty = input;
        return Invalid;
    }
    // Tells beside the field what the last refused edit held.
    void huomauta(QLineEdit *edit) const
    {
        if (!m_hylatyt.isEmpty())
            huomauta_merkeista(edit, m_hylatyt);
        else if (m_liian_pitka && m_pituus == kPisinArvo)
            huomauta_pituudesta(edit, m_liian_pitka);
    }
    // A paste refused for characters the file cannot hold goes in without
    // them, as typed text does. The field takes the refused edit back only
    // after telling of it, so the rest goes in from the event loop, and only
    // while the field still shows the text the edit was made on.
    void ota_pidettavat(QLineEdit *edit) const
    {
        if (m_hylatyt.isEmpty())
            return;
        QMetaObject::invokeMethod(
            edit,
            [this, edit, ennen = m_hyvaksytty, hylatty = m_hylatty] {
                if (edit->validator() != this || edit->text() != ennen)
                    return;
                // The old text is back with its caret or selection where the
                // edit was made.
                const qsizetype alku = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
                const qsizetype korvattu = edit->hasSelectedText() ? edit->selectionLength() : 0;
                const qsizetype lisatty = hylatty.size() - (ennen.size() - korvattu);
                if (lisatty <= 0 || QStringView(hylatty).left(alku) != QStringView(ennen).left(alku)
                    || QStringView(hylatty).mid(alku + lisatty) != QStringView(ennen).mid(alku + korvattu))
                    return;
                QString pidettavat;
                for (const QChar c : QStringView(hylatty).mid(alku, lisatty))
                    if (qlt::cp1252Byte(c) >= 0)
                        pidettavat += c;
                if (pidettavat.isEmpty())
                    return;
                const qsizetype pituus = ennen.size() - korvattu + pidettavat.size();
                if (pituus > m_pituus) {
                    if (m_pituus == kPisinArvo)
                        huomauta_pituudesta(edit, pituus);
                    return;
                }
                edit->insert(pidettavat);
            },
            Qt::QueuedConnection);
    }

private:
    qsizetype m_pituus;
    mutable QString m_hylatyt;
    mutable qsizetype m_liian_pitka = 0;
    mutable QString m_hyvaksytty;
    mutable QString m_hylatty;
};

} // namespace

void rajaa_tallennettaviin(QLineEdit *edit, int pituus)
{
    auto *raja = new TPituusraja(pituus, edit);
    edit->setValidator(raja);
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, raja] {
        qlt::ui().beep();
        // A value set from code is shown as it stands; only the user's typing
        // and pasting is answered.
        if (edit->validator() == raja && (edit->hasFocus() || (edit->parentWidget() && edit->parentWidget()->hasFocus()))) {
            raja->huomauta(edit);
            raja->ota_pidettavat(edit);
        }
    });
}

QModelIndex lisatiedon_naapurisolu(const QModelIndex &solu, bool eteen)
{
    if (!solu.isValid())
        return {};
    const int rivit = solu.model()->rowCount();
    // Row 0 is the header: Tab from it goes to the first label.
    if (solu.row() < 1)
        return eteen && rivit > 1 ? solu.model()->index(1, 0) : QModelIndex();
    // The cells of fields 1 to 8 in reading order: a label, then its value.
    const int kohta = (solu.row() - 1) * 2 + solu.column() + (eteen ? 1 : -1);
    if (kohta < 0 || kohta >= 2 * (rivit - 1))
        return {};
    return solu.model()->index(kohta / 2 + 1, kohta % 2);
}

namespace {

// The editor of a grid cell takes the same characters as the fields.
class TSoluMuokkain : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->setMaxLength(std::numeric_limits<int>::max());
            rajaa_tallennettaviin(e);
        }
        return w;
    }

protected:
    // Tab in a cell keeps what was typed and goes on to the next cell, where
    // the editor opens for the typing that follows; from the last cell
    // (Shift+Tab: the first) it leaves the grid as it leaves every other control.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        auto *grid = qobject_cast<QAbstractItemView *>(parent());
        if (editor && grid && event->type() == QEvent::KeyPress) {
            const auto *ke = static_cast<const QKeyEvent *>(event);
            const bool tab = ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab;
            if (tab && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
                const bool eteen = ke->key() == Qt::Key_Tab && !(ke->modifiers() & Qt::ShiftModifier);
                const QModelIndex seuraava = lisatiedon_naapurisolu(grid->currentIndex(), eteen);
                emit commitData(editor);
                emit closeEditor(editor, NoHint);
                if (seuraava.isValid()) {
                    grid->setCurrentIndex(seuraava);
                    grid->edit(seuraava);
                } else {
                    QKeyEvent siirto(QEvent::KeyPress, ke->key(), ke->modifiers());
                    QCoreApplication::sendEvent(grid, &siirto);
                }
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

// Esc in a menu of the menu bar closes it and gives the keys back to the
// field that had them. Left to itself the menu bar would keep them for its
// keyboard navigation until a second Esc, with no menu open to show it.
class TValikonEsc final : public QObject {
public:
    explicit TValikonEsc(QMenuBar *palkki) : QObject(palkki), m_palkki(palkki) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
            return false;
        // The menu closes as it always does, the menu bar keeping the keys.
        watched->event(event);
        if (m_palkki->hasFocus()) {
            // The menu bar's own Esc gives the focus back to where it was.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(m_palkki, &esc);
            if (m_palkki->hasFocus())
                m_palkki->clearFocus();
        }
        return true;
    }

private:
    QMenuBar *m_palkki;
};

// The client area: draws the skin background and nothing else.
class TTaustaAlue : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (taustakuva.isNull())
            return;
        QPainter p(this);
        p.drawImage(0, 0, taustakuva);
    }
};

// Shows a card's value in a combo box with the item of the same text as the
// current one: leaving a box picks the item that matches its text, and that
// is then no change of the card.
void nayta_valinta(QComboBox *c, const QString &teksti)
{
    const int i = c->findText(teksti);
    if (i != c->currentIndex())
        c->setCurrentIndex(i);
    c->setEditText(teksti);
}

void aseta_tekstivari(QWidget *w, const QColor &c)
{
    if (!w)
        return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    w->setPalette(pal);
}

} // namespace

// ---------------------------------------------------------------- creation

TMain_form::TMain_form(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    Q_INIT_RESOURCE(main_form);
    setObjectName(QStringLiteral("Main_form"));
    Main_form = this;
    setWindowTitle(QStringLiteral("Quillotheque v") + versio_teksti());

    peruutus = std::make_unique<TPeruuta_muutokset>();
    peruutus->paivita = [] { ::updatefields(); };
    taustakuva = QImage();
    taustakuva_muut = QImage();
    korttilista.clear();
    tietokanta.clear();
    nimilista.clear();
    setAcceptDrops(true);

    rakenna_komponentit();
    // Stored values keep their whole length: a line edit would cut them at
    // its default maximum when a card is shown and stored again.
    for (QLineEdit *e : asiakasalue->findChildren<QLineEdit *>()) {
        e->setMaxLength(std::numeric_limits<int>::max());
        if (!e->validator())
            rajaa_tallennettaviin(e);
    }
    custom_kentat_grid->setItemDelegate(new TSoluMuokkain(custom_kentat_grid));
    // Typing or pasting into the memo: characters the file cannot hold are
    // left out, and an edit that would make the text longer than a collection
    // file gives back whole is taken back; both with a beep and a note.
    auto hyvaksytty = std::make_shared<QString>();
    auto korjaamassa = std::make_shared<bool>(false);
    connect(Kommentti_Kentta, &QPlainTextEdit::textChanged, this, [this, hyvaksytty, korjaamassa] {
        if (*korjaamassa)
            return;
        QTextDocument *d = Kommentti_Kentta->document();
        if (m_paivittaa) {
            *hyvaksytty = d->toPlainText();
            return;
        }
        const QScopedValueRollback<bool> korjaa(*korjaamassa, true);
        QString teksti = d->toPlainText();
        const QString merkit = tallentumattomat_merkit(teksti);
        if (!merkit.isEmpty()) {
            for (qsizetype i = teksti.size() - 1; i >= 0; --i) {
                if (teksti[i] == u'\n' || qlt::cp1252Byte(teksti[i]) >= 0)
                    continue;
                QTextCursor c(d);
                c.setPosition(int(i));
                c.setPosition(int(i) + 1, QTextCursor::KeepAnchor);
                c.removeSelectedText();
            }
            teksti = d->toPlainText();
        }
        const QString vanha = *hyvaksytty;
        const qsizetype pituus = teksti.size();
        const bool liian_pitka = pituus > kPisinArvo && pituus > vanha.size();
        if (liian_pitka) {
            // The edit is what lies between the common start and end of the
            // old and the new text; the old text comes back in its place.
            qsizetype alku = 0;
            const qsizetype lyhyempi = std::min(vanha.size(), pituus);
            while (alku < lyhyempi && vanha[alku] == teksti[alku])
                ++alku;
            qsizetype loppu = 0;
            while (loppu < lyhyempi - alku && vanha[vanha.size() - 1 - loppu] == teksti[pituus - 1 - loppu])
                ++loppu;
            QTextCursor c(d);
            c.setPosition(int(alku));
            c.setPosition(int(pituus - loppu), QTextCursor::KeepAnchor);
            c.insertText(vanha.mid(alku, vanha.size() - loppu - alku));
            Kommentti_Kentta->setTextCursor(c);
        }
        *hyvaksytty = d->toPlainText();
        if (!merkit.isEmpty() || liian_pitka)
            qlt::ui().beep();
        if (!merkit.isEmpty())
            huomauta_merkeista(Kommentti_Kentta, merkit);
        if (liian_pitka)
            huomauta_pituudesta(Kommentti_Kentta, pituus);
    });
    rakenna_valikot();
    kytke_muutosmerkinta();
    kytke_kortti_komennot();
    kytke_valikot();
    kytke_listat_ja_kehittaja();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { qlt::guarded([this] { Timer1Timer(); }); });
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(5000);
    connect(Timer2, &QTimer::timeout, this, [this] { qlt::guarded([this] { Timer2Timer(); }); });
    kansikuva_ajastin = new QTimer(this);
    kansikuva_ajastin->setObjectName(QStringLiteral("kansikuva_ajastin"));
    kansikuva_ajastin->setSingleShot(true);
    kansikuva_ajastin->setInterval(300);
    connect(kansikuva_ajastin, &QTimer::timeout, this, [this] {
        qlt::guarded([this] {
            if (koukut.nayta_kansikuva)
                koukut.nayta_kansikuva();
        });
    });

    kieli.rekisteroi_ikkuna(Tlang::Main, [this] { lataa_kielitiedot(); });
    // The questions this window posts wait for the user's input to pause.
    qlt::watchUserInput();

    adjustSize();
    setFixedSize(size());
}

TMain_form::~TMain_form()
{
    // The base class closes a shown window, so a focused field still reports
    // losing the focus, and then deletes the controls; by then this object is
    // only a QWidget and none of its handlers may run.
    for (QObject *o : findChildren<QObject *>())
        o->disconnect(this);
    // FormDestroy
    kieli.poista_ikkuna(Tlang::Main);
    if (peruutus)
        peruutus->paivita = nullptr;
    peruutus.reset();
    leikepoyta_kortti.reset();
    nimilista.clear();
    if (Main_form == this)
        Main_form = nullptr;
}

QString TMain_form::tekija_lyhyt()
{
    return lyhyt_rivi();
}

QString TMain_form::tekija_rulla()
{
    const QString nootti = QString(21, u' ') + QStringLiteral("If you like Quillotheque, please send its author an e-mail and say so. Thanks!");
    return QString(33, u' ') + QStringLiteral("Quillotheque v") + versio_teksti()
        + QStringLiteral(" - a catalogue of movies on tapes and discs, written with care for collectors.") + nootti
        + QString(33, u' ');
}

void TMain_form::rakenna_komponentit()
{
    asiakasalue = new TTaustaAlue(this);
    asiakasalue->setObjectName(QStringLiteral("asiakasalue"));
    asiakasalue->setFixedSize(661, 470);
    QFont fontti(QStringLiteral("DejaVu Sans"));
    fontti.setPixelSize(11);
    asiakasalue->setFont(fontti);
    setCentralWidget(asiakasalue);

    auto label = [this](QLabel *&field, const char *name, QWidget *parent = nullptr) {
        field = new QLabel(parent ? parent : asiakasalue);
        field->setObjectName(QLatin1String(name));
        field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    };
    auto edit = [this](QLineEdit *&field, const char *name, QWidget *parent = nullptr) {
        field = new QLineEdit(parent ? parent : asiakasalue);
        field->setObjectName(QLatin1String(name));
        field->setProperty("Tag", 0);
    };
    auto combo = [this](QComboBox *&field, const char *name, const QStringList &items = {}) {
        field = new TLeveaLista(asiakasalue);
        field->setObjectName(QLatin1String(name));
        field->setEditable(true);
        field->setCompleter(nullptr);
        field->setInsertPolicy(QComboBox::NoInsert);
        field->addItems(items);
        field->setCurrentIndex(-1);
    };

    label(Nimi, "Nimi");
    label(Paanayttelijat, "Paanayttelijat");
    label(Maa, "Maa");
    label(Luokitus, "Luokitus");
    label(Aani, "Aani");
    label(Ohjaaja, "Ohjaaja");
    label(Kasikirjoitus, "Kasikirjoitus");
    label(Juoni, "Juoni");
    label(Kommentit, "Kommentit");
    label(Extrat, "Extrat");
    label(Lainassa, "Lainassa");
    label(Formaatti, "Formaatti");
    label(Kesto, "Kesto");
    label(Kasetilla, "Kasetilla");
    Kasetilla->setWordWrap(true);
    label(Vuosi, "Vuosi");
    label(Varit, "Varit");
    label(kuvasuhde, "kuvasuhde");
    label(tiedosto, "tiedosto");
    // A caption or a name that comes from a file is shown as it stands, never as markup.
    for (QLabel *tiedostosta : {Kasikirjoitus, tiedosto})
        tiedostosta->setTextFormat(Qt::PlainText);
    label(Tietue_label, "Tietue_label");
    label(Tekija, "Tekija");
    label(arvosana_kuva, "arvosana_kuva");
    label(cover_image, "cover_image");
    cover_image->setAlignment(Qt::AlignCenter);
    for (QLabel *clickable : {Juoni, Kommentit, Extrat, Tekija})
        clickable->setCursor(Qt::PointingHandCursor);

    label(lista_and_info_icon, "lista_and_info_icon");
    label(lista_icon, "lista_icon");
    label(info_icon, "info_icon");
    label(kansi_icon, "kansi_icon");
    label(auto_icon, "auto_icon");

    edit(nimi_kentta, "nimi_kentta");
    edit(AlkupNimi_kentta, "AlkupNimi_kentta");
    edit(paanayttelijat_kentta, "paanayttelijat_kentta");
    edit(Vuosi_Kentta, "Vuosi_Kentta");
    edit(kesto_kentta, "kesto_kentta");
    edit(kasetilla_kentta, "kasetilla_kentta");
    rajaa_tallennettaviin(kasetilla_kentta, 10);
    edit(Ohjaaja_Kentta, "Ohjaaja_Kentta");
    edit(Kasikirjoitus_kentta, "Kasikirjoitus_kentta");
    edit(lainassa_kentta, "lainassa_kentta");

    // Design-time lists, shown until the language texts arrive.
    combo(maa_kentta, "maa_kentta",
          {"Usa", "Englanti", "Suomi", "Ruotsi", "Hong-Kong", "Japani", "Meksiko", "Ranska", "Kanada"});
    combo(formaatti_kentta, "formaatti_kentta", {"SP", "LP", "EP", "DVD", "VCD", "SVCD", "DivX", "Laserdisc"});
    combo(region_kentta, "region_kentta", {"R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8"});
    combo(dvd_type_kentta, "dvd_type_kentta", {"SS/SL", "SS/DL", "DS/SL", "DS/ML", "DS/DL"});
    combo(luokitus_kentta, "luokitus_kentta",
          {QStringLiteral("Draama"), QStringLiteral("Dokumentti"), QStringLiteral("Erotiikka"), QStringLiteral("Anime"),
           QStringLiteral("Jännitys"), QStringLiteral("Kauhu"), QStringLiteral("Komedia"), QStringLiteral("Lännenelokuva"),
           QStringLiteral("Piirretty"), QStringLiteral("Romanttinen komedia"), QStringLiteral("Scifi"),
           QStringLiteral("Seikkailu"), QStringLiteral("Toiminta"), QStringLiteral("Toimintakomedia"),
           QStringLiteral("Toiminta-Trilleri"), QStringLiteral("Trilleri")});
    combo(sijainti_kentta, "sijainti_kentta", {"1", "2", "3", "4", "5", "6", "7", "8"});
    rajaa_tallennettaviin(sijainti_kentta->lineEdit(), 2);
    combo(aani_kentta, "aani_kentta",
          {"Hifi Stereo", "Dolby Surround", "Dolby Digital 5.1", "DTS", "Ei Hifiraitaa (Mono)"});
    combo(vari_kentta, "vari_kentta", {QStringLiteral("Kyllä"), QStringLiteral("Ei")});
    combo(kuvasuhde_kentta, "kuvasuhde_kentta",
          {"1.33:1 [4:3]", "1.66:1", "1.85:1 [16:9]", "1.85:1 [16:9] Letterbox", "1.85:1 [16:9] Anamorph.",
           "2.35:1 Anamorphinen", "2.35:1 Letterbox", "Super-35"});

    Kommentti_Kentta = new QPlainTextEdit(asiakasalue);
    Kommentti_Kentta->setObjectName(QStringLiteral("Kommentti_Kentta"));
    Kommentti_Kentta->setTabChangesFocus(true);
    hintmemo = new QPlainTextEdit(asiakasalue);
    hintmemo->setObjectName(QStringLiteral("hintmemo"));
    hintmemo->setReadOnly(true);
    hintmemo->hide();

    extrat_panel = new QFrame(asiakasalue);
    extrat_panel->setObjectName(QStringLiteral("extrat_panel"));
    extrat_panel->setAutoFillBackground(true);
    extrat_panel->setFrameShape(QFrame::Box);
    for (int i = 0; i < 9; ++i) {
        Extra[size_t(i)] = new QCheckBox(QString::fromLatin1(kExtraTekstit[i]), extrat_panel);
        Extra[size_t(i)]->setObjectName(QStringLiteral("Extra%1").arg(i + 1));
    }
    label(dvdinfo_label, "dvdinfo_label", extrat_panel);
    edit(Extra_info, "Extra_info", extrat_panel);
    Extra_info->setProperty("Tag", 1);
    extrat_panel->hide();

    custom_kentat_grid = new QTableWidget(9, 2, asiakasalue);
    custom_kentat_grid->setObjectName(QStringLiteral("custom_kentat_grid"));
    custom_kentat_grid->setColumnWidth(0, 68);
    custom_kentat_grid->setColumnWidth(1, 112);
    Muut_elokuvat_grid = new QTableWidget(1, 2, asiakasalue);
    Muut_elokuvat_grid->setObjectName(QStringLiteral("Muut_elokuvat_grid"));
    Muut_elokuvat_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Muut_elokuvat_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Muut_elokuvat_grid->setColumnWidth(0, 152);
    Muut_elokuvat_grid->setColumnWidth(1, 14);
    for (QTableWidget *grid : {custom_kentat_grid, Muut_elokuvat_grid}) {
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setDefaultSectionSize(15);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < 2; ++c)
                grid->setItem(r, c, new QTableWidgetItem);
    }
    custom_kentat_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes on to the next control, not round the cells.
    for (QTableWidget *grid : {custom_kentat_grid, Muut_elokuvat_grid})
        grid->setTabKeyNavigation(false);
    cover_image->hide();

    auto nappi = [this](TVelaButton *&b, const char *name) {
        b = new TVelaButton(asiakasalue);
        b->setObjectName(QLatin1String(name));
        b->SetBounds(0, 376, 81, 33);
        b->setHilightOnMouseOver(true);
        // Tab walks the card's fields; the button row has its function keys.
        b->setFocusPolicy(Qt::NoFocus);
    };
    // Component order of the buttons: the skin loader walks them in this order.
    nappi(List_button, "List_button");
    nappi(find_button, "find_button");
    nappi(sort_button, "sort_button");
    nappi(del_button, "del_button");
    nappi(new_button, "new_button");
    nappi(prev_button, "prev_button");
    nappi(next_button, "next_button");
    VelaScroll = new TVelaScroll(asiakasalue);
    VelaScroll->setObjectName(QStringLiteral("VelaScroll"));
    VelaScroll->setDrawLine(false);

    // Place everything where the table says, and the tab order with it.
    std::vector<std::pair<int, QWidget *>> tabs;
    for (const TKomponentinPaikka &k : geometria()) {
        QWidget *w = findChild<QWidget *>(QLatin1String(k.nimi));
        if (!w)
            continue;
        w->setGeometry(k.left, k.top, k.width, k.height);
        if (k.tab >= 0)
            tabs.emplace_back(k.tab, w);
    }
    std::sort(tabs.begin(), tabs.end(), [](auto &a, auto &b) { return a.first < b.first; });
    for (size_t i = 1; i < tabs.size(); ++i)
        setTabOrder(tabs[i - 1].second, tabs[i].second);

    for (QLabel *l : {Juoni, Kommentit, Extrat, Tekija})
        l->installEventFilter(this);
    for (QCheckBox *box : Extra)
        connect(box, &QCheckBox::clicked, this, [this] { ExtraMouseDown(); });
    connect(formaatti_kentta, &QComboBox::currentTextChanged, this, [this] { qlt::guarded([this] { formaatti_kenttaChange(); }); });
}

void TMain_form::rakenna_valikot()
{
    auto item = [this](QMenu *menu, const char *name, const QString &caption = {}, const QKeySequence &keys = {}) {
        auto *a = new QAction(caption.isEmpty() ? QLatin1String(name) : caption, this);
        a->setObjectName(QLatin1String(name));
        if (!keys.isEmpty())
            a->setShortcut(keys);
        if (menu)
            menu->addAction(a);
        else
            addAction(a);
        return a;
    };
    auto *esc = new TValikonEsc(menuBar());
    auto menu = [this, esc](QMenu *&m, const char *name, const QString &caption, QMenu *parent = nullptr) {
        m = new QMenu(caption, this);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("_action"));
        if (parent) {
            parent->addMenu(m);
        } else {
            menuBar()->addMenu(m);
            m->installEventFilter(esc);
        }
    };

    menu(Menu_tiedosto, "Menu_tiedosto", QStringLiteral("&Tiedosto"));
    item(Menu_tiedosto, "Uusi_Menu", QStringLiteral("&Uusi..."));
    item(Menu_tiedosto, "Avaa_Menu", QStringLiteral("&Avaa..."), QKeySequence(Qt::CTRL | Qt::Key_A));
    menu(Quick_avaa, "Quick_avaa", QStringLiteral("Pika avaa tietokanta..."), Menu_tiedosto);
    for (int i = 1; i <= 10; ++i)
        item(Quick_avaa, QStringLiteral("Tiedosto%1").arg(i).toLatin1().constData())->setVisible(false);
    item(Menu_tiedosto, "MergeDatabase", QStringLiteral("Yhdistä toinen tietokanta tähän..."));
    Menu_tiedosto->addSeparator();
    item(Menu_tiedosto, "Tallenna_Menu", QStringLiteral("&Tallenna"), QKeySequence(Qt::CTRL | Qt::Key_S));
    item(Menu_tiedosto, "SaveWithOptions", QStringLiteral("Tallenna nimellä..."));
    item(Menu_tiedosto, "TallennaListaTekstiTiedostoon");
    item(Menu_tiedosto, "TallennaListaHtmlTiedostoon");
    item(Menu_tiedosto, "SendToFtp");
    Menu_tiedosto->addSeparator();
    Lopeta_Menu = item(Menu_tiedosto, "Lopeta_Menu", QStringLiteral("&Lopeta"));
    kytke_komento(Lopeta_Menu, [this] { Lopeta_MenuClick(); });

    menu(MuokkaaMenu, "MuokkaaMenu", QStringLiteral("&Muokkaa"));
    menu_undo = item(MuokkaaMenu, "menu_undo", QStringLiteral("Kumoa korttiin tehdyt muutokset"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Undo throws the typing away: storing it first would spread a typed loan over the tape.
    kytke_komento(menu_undo, [this] { menu_undoClick(); }, TEnnenKomentoa::Ei);
    item(MuokkaaMenu, "kopioi_kortti", QStringLiteral("Kopioi kortti muistiin"));
    item(MuokkaaMenu, "Liita_kortti", QStringLiteral("Liitä kortti"));
    MuokkaaMenu->addSeparator();
    // F3 opens the search window only until the first search; this opens it always.
    item(MuokkaaMenu, "etsi_menu", QStringLiteral("Etsi elokuvia..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));

    menu(Toiminnot, "Toiminnot", QStringLiteral("Toimi&nnot"));
    for (const char *n : {"Lainaakasetti", "Lainaajaprofiilit", "TarkistaLainatut", "loan_history", "Nauhatilanne"})
        item(Toiminnot, n);
    Toiminnot->addSeparator()->setObjectName(QStringLiteral("N9"));
    item(Toiminnot, "taydenna_tietokanta_paremmin");
    item(Toiminnot, "menu_update", QStringLiteral("Päivitä tietokanta..."));
    Toiminnot->addSeparator();
    item(Toiminnot, "Asetukset");
    item(Toiminnot, "LahetaSahkopostiaTekijalle");
    item(Toiminnot, "Laheta_tietokanta", QStringLiteral("Lähetä tietokanta tekijälle..."));
    item(Toiminnot, "MailaaTietokanta");
    item(Toiminnot, "siirry_kotisivuille_menu");

    menu(Tulosta, "Tulosta", QStringLiteral("T&ulosta"));
    for (const char *n : {"TTarrat", "TulostaLista", "TulostimenAsetukset"})
        item(Tulosta, n);

    menu(Imdb_menu, "Imdb_menu", QStringLiteral("&Imdb"));
    for (const char *n : {"SearchFromIMDB", "nayta_imdbsta", "edit_imdbnum", "haePuuttuvatKansikuvat"})
        item(Imdb_menu, n);
    Hae_Kansi = item(Imdb_menu, "Hae_Kansi");
    Hae_Kansi->setCheckable(true);
    QMenu *kaikille = nullptr;
    menu(kaikille, "ImdbSetAllCards", QStringLiteral("ImdbSetAllCards"), Imdb_menu);
    item(kaikille, "AsetaHaeKaikille");
    item(kaikille, "AsetaAlaHae");

    menu(Help, "Help", QStringLiteral("&Ohje"));
    for (const char *n : {"Kiitokset", "Pikanappaimet_menu", "statistics"})
        item(Help, n);
    item(Help, "Lueminut_html", QStringLiteral("Lueminut"));
    item(Help, "historia_html", QStringLiteral("Versiohistoria"));

    // The developer menu is hidden; its shortcuts still work.
    menu(Developer_menu, "Developer_menu", QStringLiteral("Debug / Developer"));
    Developer_menu->menuAction()->setVisible(false);
    ReloadSKIN = item(Developer_menu, "ReloadSKIN", QStringLiteral("Reload SKIN"), QKeySequence(Qt::ALT | Qt::Key_F5));
    kytke_komento(ReloadSKIN, [this] { ReloadSKINClick(); });
    // Shortcuts of menu items must work while the menus are closed.
    for (QAction *a : findChildren<QAction *>())
        if (!a->shortcut().isEmpty())
            addAction(a);

    NakymaPopUp = new QMenu(this);
    NakymaPopUp->setObjectName(QStringLiteral("NakymaPopUp"));
    auto *nakymat = new QActionGroup(this);
    nakymat->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const char *n : {"nayta_lista_and_info", "nayta_lista", "nayta_lisatiedot", "nayta_kansi"}) {
        QAction *a = item(NakymaPopUp, n);
        a->setCheckable(true);
        nakymat->addAction(a);
    }
    findChild<QAction *>(QStringLiteral("nayta_lista_and_info"))->setChecked(true);
    item(NakymaPopUp, "automode")->setCheckable(true);
    item(NakymaPopUp, "poista_kansikuva");
    item(NakymaPopUp, "tallenna_kansikuva");

    TextPopup = new QMenu(this);
    TextPopup->setObjectName(QStringLiteral("TextPopup"));
    item(TextPopup, "Sort4Nouseva", QStringLiteral("Järjestä tämän kentän mukaan nousevasti"));
    item(TextPopup, "Sort4Laskeva", QStringLiteral("Järjestä tämän kentän mukaan laskevasti"));
}

// Every edit the user makes to a stored value of the card marks the collection
// as modified; filling the controls from code does not.
void TMain_form::kytke_muutosmerkinta()
{
    const auto merkitse = [this] {
        if (!m_paivittaa)
            korttilista.muutettu = true;
    };
    for (QLineEdit *e : asiakasalue->findChildren<QLineEdit *>())
        connect(e, &QLineEdit::textEdited, this, merkitse);
    for (QComboBox *c : asiakasalue->findChildren<QComboBox *>())
        connect(c, &QComboBox::activated, this, merkitse);
    connect(Kommentti_Kentta, &QPlainTextEdit::textChanged, this, merkitse);
    connect(custom_kentat_grid, &QTableWidget::itemChanged, this, merkitse);
}

std::array<TVelaButton *, 7> TMain_form::napit() const
{
    return {List_button, find_button, sort_button, del_button, new_button, prev_button, next_button};
}

// ---------------------------------------------------------------- texts

void TMain_form::lataa_kielitiedot()
{
    // Once a card is on display the script label is that card's own field
    // name, which goes back into the card when it is stored: re-texting must
    // not put the default name in its place.
    const bool oma_otsikko = m_kortti_esilla;
    const QString otsikko = Kasikirjoitus->text();
    for (const TPaaikkunanTeksti &t : tekstit()) {
        const QString text = kieli.hae(QLatin1String(t.avain));
        QObject *o = findChild<QObject *>(QLatin1String(t.komponentti));
        if (!o)
            continue;
        switch (t.kohde) {
        case TTekstinKohde::Caption:
            if (auto *l = qobject_cast<QLabel *>(o))
                l->setText(QString(text).replace(u'\r', u'\n'));
            else if (auto *a = qobject_cast<QAction *>(o))
                a->setText(text);
            else if (auto *m = qobject_cast<QMenu *>(o))
                m->setTitle(text);
            break;
        case TTekstinKohde::Hint:
            if (auto *w = qobject_cast<QWidget *>(o))
                w->setToolTip(text);
            break;
        case TTekstinKohde::Items:
            if (auto *c = qobject_cast<QComboBox *>(o)) {
                const QString current = c->currentText();
                const bool was = m_paivittaa;
                m_paivittaa = true;
                c->clear();
                c->addItems(qlt::commaTextSplit(text));
                c->setCurrentIndex(-1);
                c->setEditText(current);
                m_paivittaa = was;
            }
            break;
        }
    }
    if (oma_otsikko)
        Kasikirjoitus->setText(otsikko);
}

// ---------------------------------------------------------------- commands

void TMain_form::tallenna_esilla_oleva()
{
    if (!m_kortti_esilla || nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count())
        return;
    // After another collection was read the fields may still show a card
    // that is gone: they are not written over the card now at this index.
    if (korttilista[nykyinen_kortti].tunniste != m_esilla)
        return;
    dosavefields();
}

void TMain_form::suorita_komento(const std::function<void()> &komento, TEnnenKomentoa ennen)
{
    // Work the store posts has had its moment once the command runs: it may
    // not come over the command's windows or act on what the command changed.
    ++m_komento_kesken;
    const auto valmis = qScopeGuard([this] { --m_komento_kesken; });
    qlt::guarded([&] {
        if (ennen == TEnnenKomentoa::Tallenna)
            tallenna_esilla_oleva();
        komento();
    });
}

QAction *TMain_form::kytke_komento(QAction *a, std::function<void()> komento, TEnnenKomentoa ennen)
{
    m_komennot.push_back({a, ennen});
    connect(a, &QAction::triggered, this, [this, komento = std::move(komento), ennen] { suorita_komento(komento, ennen); });
    return a;
}

// ---------------------------------------------------------------- card editor

void TMain_form::updatefields()
{
    if (nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count())
        return;
    const TKortti &k = korttilista[nykyinen_kortti];
    const bool was = m_paivittaa;
    m_paivittaa = true;

    debuggaa_aika(QStringLiteral("[updatefields BEGIN]"));
    debuggaa(QStringLiteral("[updatefields] nauhaa = ") + k.nauhan_pituus);

    // Another card or another name shown is what a look-up compares with;
    // a redisplay of the name being typed, once stored, is not.
    if (!m_kortti_esilla || m_esilla != k.tunniste || nimi_kentta->text() != k.nimi)
        m_nimi_haettu = k.nimi;
    if (!m_kortti_esilla || m_esilla != k.tunniste)
        kentta_jai_kortille();
    nimi_kentta->setText(k.nimi);
    AlkupNimi_kentta->setText(k.alkup_nimi);
    nayta_valinta(luokitus_kentta, k.luokitus);
    nayta_valinta(maa_kentta, k.maa);
    kasetilla_kentta->setText(k.kasetilla);
    paanayttelijat_kentta->setText(k.paanayttelijat);
    Ohjaaja_Kentta->setText(k.ohjaaja);

    aseta_muistio(k.muistionakyma, true);
    if (k.muistionakyma == 0)
        Kommentti_Kentta->setPlainText(k.juoni);
    else if (k.muistionakyma == 1)
        Kommentti_Kentta->setPlainText(k.kommentit);

    nayta_valinta(sijainti_kentta, k.sijainti);
    lainassa_kentta->setText(k.lainassa);
    Vuosi_Kentta->setText(k.vuosi);
    nayta_valinta(vari_kentta, k.varit);
    nayta_valinta(kuvasuhde_kentta, k.kuvasuhde);
    nayta_valinta(formaatti_kentta, k.formaatti);
    nayta_valinta(region_kentta, k.region);
    nayta_valinta(dvd_type_kentta, k.dvd_tyyppi);
    nayta_valinta(aani_kentta, k.aani);

    Hae_Kansi->setChecked(k.hae_kansi);
    for (size_t i = 0; i < 9; ++i)
        Extra[i]->setChecked(k.extrat[i]);
    Extra_info->setText(k.extra_info);

    if (sisaltaa(QStringLiteral("DVD"), formaatti_kentta->currentText()))
        nayta_dvd_kentat();
    else
        piilota_dvd_kentat();

    QString otsikko = k.lisatieto_nimi[0];
    Kasikirjoitus_kentta->setText(k.lisatieto[0]);
    if (otsikko.isEmpty() && Kasikirjoitus_kentta->text().isEmpty())
        otsikko = kieli.hae(QStringLiteral("Main.Script"));
    if (otsikko.isEmpty())
        otsikko = kieli.hae(QStringLiteral("Main.ScriptNotDefined"));
    Kasikirjoitus->setText(otsikko);
    m_kortti_esilla = true;
    m_esilla = k.tunniste;

    custom_kentat_grid->item(0, 0)->setText(kieli.hae(QStringLiteral("Main.MoreInfo")));
    for (int r = 1; r <= 8; ++r) {
        custom_kentat_grid->item(r, 0)->setText(k.lisatieto_nimi[size_t(r)]);
        custom_kentat_grid->item(r, 1)->setText(k.lisatieto[size_t(r)]);
    }

    debuggaa(QStringLiteral("[updatefields] resizeNimiFields"));
    if (koukut.resizeNimiFields)
        koukut.resizeNimiFields();
    if (koukut.aseta_nakyma)
        koukut.aseta_nakyma(true);

    debuggaa(QStringLiteral("cover_fn=") + k.kansikuva);
    kortti_naytetty();
    kansikuva_ajastin->start();

    if (sijainti_kentta->currentText() == u"0")
        sijainti_kentta->setEditText(QString());

    kesto_kentta->setText(asetukset_form().minuutteina.value() ? tunnit2min(k.kesto) : min2tunnit(k.kesto));
    // setText leaves the caret at the end, which scrolls a value longer than
    // its field to its tail ("d white" for "Black and white"): such a field
    // shows the beginning of the value. A value that fits keeps its caret.
    for (QLineEdit *e : asiakasalue->findChildren<QLineEdit *>())
        if (!e->hasFocus() && e->fontMetrics().horizontalAdvance(e->text()) > e->contentsRect().width() - 6)
            e->setCursorPosition(0);

    Tietue_label->setText(kieli.hae(QStringLiteral("Main.CurrentCard")) + u' ' + QString::number(nykyinen_kortti) + u'/'
                          + QString::number(korttilista.count() - 1));
    aseta_liukusaadin(1, int(korttilista.count() - 1), nykyinen_kortti);

    // File names are case-sensitive here, so the path keeps its letters.
    if (!tietokanta_tiedosto.isEmpty() && QDir::isRelativePath(tietokanta_tiedosto))
        tietokanta_tiedosto = qlt::programHome() + u'/' + tietokanta_tiedosto;
    tiedosto->setText(kieli.hae(QStringLiteral("Main.CurrentDatabase")) + u' ' + tietokanta_tiedosto);

    if (koukut.nayta_muut_elokuvat)
        koukut.nayta_muut_elokuvat();
    if (koukut.lista_valitse_kortti)
        koukut.lista_valitse_kortti();
    if (koukut.piirra_arvosana)
        koukut.piirra_arvosana();
    arvosana_kuva->setToolTip(k.imdb_arvosana.isEmpty() ? kieli.hae(QStringLiteral("Main.IMDBRatingNotFound"))
                                                        : QStringLiteral("IMDB: ") + k.imdb_arvosana);
    if (peruutus)
        peruutus->tallenna_jos_uusi();
    m_paivittaa = was;
    kortin_tyot_esille();
    debuggaa_aika(QStringLiteral("[updatefields END]"));
}

void TMain_form::dosavefields()
{
    if (nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count())
        return;
    // The rules of the field being edited run when the card is stored from
    // outside; a card stored by another field's leave rule is stored while
    // the focus has already moved on, and that field was not left.
    if (koukut.processfields && m_saannot_kesken == 0) {
        if (lainassa_kentta->hasFocus())
            koukut.processfields(lainassa_kentta);
        if (kasetilla_kentta->hasFocus())
            koukut.processfields(kasetilla_kentta);
    }
    debuggaa_aika(QStringLiteral("[BEGIN dosavefields]"));
    paata_solun_muokkaus();
    TKortti &k = korttilista[nykyinen_kortti];
    k.nimi = nimi_kentta->text();
    k.alkup_nimi = AlkupNimi_kentta->text();
    k.luokitus = luokitus_kentta->currentText();
    k.maa = maa_kentta->currentText();
    siirra_nauhalle(k, kasetilla_kentta->text());
    k.aani = aani_kentta->currentText();
    k.paanayttelijat = paanayttelijat_kentta->text();
    k.ohjaaja = Ohjaaja_Kentta->text();
    if (k.muistionakyma == 0)
        k.juoni = Kommentti_Kentta->toPlainText();
    else if (k.muistionakyma == 1)
        k.kommentit = Kommentti_Kentta->toPlainText();
    k.kuvasuhde = kuvasuhde_kentta->currentText();
    k.sijainti = sijainti_kentta->currentText();
    k.lainassa = lainassa_kentta->text();
    k.formaatti = formaatti_kentta->currentText();
    k.region = region_kentta->currentText();
    k.dvd_tyyppi = dvd_type_kentta->currentText();
    k.kesto = kesto_kentta->text();
    k.vuosi = Vuosi_Kentta->text();
    k.varit = vari_kentta->currentText();
    k.lisatieto[0] = Kasikirjoitus_kentta->text();
    k.lisatieto_nimi[0] = Kasikirjoitus->text();
    for (size_t i = 0; i < 9; ++i)
        k.extrat[i] = Extra[i]->isChecked();
    k.extra_info = Extra_info->text();
    // Only a changed cell is written: a card whose additional fields stay
    // empty keeps no room for them.
    const auto aseta = [](TLisakentat &kentat, size_t i, const QString &teksti) {
        if (std::as_const(kentat)[i] != teksti)
            kentat[i] = teksti;
    };
    for (int r = 1; r <= 8; ++r) {
        aseta(k.lisatieto_nimi, size_t(r), custom_kentat_grid->item(r, 0)->text());
        aseta(k.lisatieto, size_t(r), custom_kentat_grid->item(r, 1)->text());
    }
    debuggaa_aika(QStringLiteral("[saved fields]"));
    if (koukut.lista_kortti_tallennettu)
        koukut.lista_kortti_tallennettu();
    debuggaa_aika(QStringLiteral("[END dosavefields]"));
}

void TMain_form::aseta_muistio(int mode, bool from_updatefields)
{
    if (nykyinen_kortti >= 1 && nykyinen_kortti < korttilista.count()) {
        TKortti &kortti = korttilista[nykyinen_kortti];
        // The mode is stored with the card: the user's switch is an edit.
        if (!from_updatefields && kortti.muistionakyma != mode)
            korttilista.muutettu = true;
        kortti.muistionakyma = mode;
    }
    if (mode == 0 || mode == 1) {
        peitetyt_kentat(false);
        extrat_panel->hide();
        Kommentti_Kentta->show();
        Lainassa->show();
        if (!from_updatefields)
            updatefields();
    } else if (mode == 2) {
        extrat_panel->show();
        extrat_panel->raise();
        peitetyt_kentat(true);
        Kommentti_Kentta->hide();
        Lainassa->hide();
    }
    aseta_tekstivarit();
}

void TMain_form::peitetyt_kentat(bool peitetty)
{
    const char *kAlkuperainen = "qlt_fokuslinja";
    for (QWidget *w : asiakasalue->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w == extrat_panel || !(qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)))
            continue;
        if (!w->geometry().intersects(extrat_panel->geometry()))
            continue;
        if (peitetty) {
            if (!w->property(kAlkuperainen).isValid())
                w->setProperty(kAlkuperainen, int(w->focusPolicy()));
            if (w->hasFocus())
                Extra[0]->setFocus(Qt::OtherFocusReason);
            w->setFocusPolicy(Qt::NoFocus);
        } else if (const QVariant p = w->property(kAlkuperainen); p.isValid()) {
            w->setFocusPolicy(Qt::FocusPolicy(p.toInt()));
            w->setProperty(kAlkuperainen, QVariant());
        }
    }
}

void TMain_form::muistio_talteen()
{
    if (nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count())
        return;
    TKortti &k = korttilista[nykyinen_kortti];
    if (k.muistionakyma == 0)
        k.juoni = Kommentti_Kentta->toPlainText();
    else if (k.muistionakyma == 1)
        k.kommentit = Kommentti_Kentta->toPlainText();
}

void TMain_form::JuoniClick()
{
    dosavefields();
    muistio_talteen();
    aseta_muistio(0, false);
    Kommentti_Kentta->setFocus();
}

void TMain_form::KommentitClick()
{
    dosavefields();
    muistio_talteen();
    aseta_muistio(1, false);
    Kommentti_Kentta->setFocus();
}

void TMain_form::ExtratClick()
{
    dosavefields();
    muistio_talteen();
    aseta_muistio(2, false);
}

void TMain_form::ExtraMouseDown()
{
    korttilista.muutettu = true;
}

void TMain_form::aseta_tekstivarit()
{
    const TAsetukset &a = asetukset_form().asetukset;
    for (QLabel *l : {Nimi, Paanayttelijat, Luokitus, Aani, Maa, Ohjaaja, Kasikirjoitus, Lainassa, Formaatti, Kesto,
                      Kasetilla, Vuosi, Varit, kuvasuhde})
        aseta_tekstivari(l, a.MainForm_normal);
    if (koukut.sort_tekstivari)
        koukut.sort_tekstivari(a.MainForm_normal);
    for (QLabel *l : {Kommentit, Juoni, Extrat})
        aseta_tekstivari(l, a.MainForm_dimmed);
    if (nykyinen_kortti != 0 && korttilista.count() > 1 && nykyinen_kortti < korttilista.count()) {
        switch (korttilista[nykyinen_kortti].muistionakyma) {
        case 0: aseta_tekstivari(Juoni, a.MainForm_normal); break;
        case 1: aseta_tekstivari(Kommentit, a.MainForm_normal); break;
        case 2: aseta_tekstivari(Extrat, a.MainForm_normal); break;
        default: break;
        }
    }
    for (QLabel *l : {tiedosto, Tietue_label, Tekija})
        aseta_tekstivari(l, a.MainForm_Bottom);
}

void TMain_form::aseta_formaatin_leveys(int width)
{
    QLineEdit *e = formaatti_kentta->lineEdit();
    const int start = e->selectionStart();
    const int length = e->selectionLength();
    formaatti_kentta->resize(width, formaatti_kentta->height());
    if (start >= 0)
        e->setSelection(start, length);
}

void TMain_form::nayta_dvd_kentat()
{
    Extrat->show();
    if (!region_kentta->isHidden())
        return;
    region_kentta->show();
    dvd_type_kentta->show();
    aseta_formaatin_leveys(49);
}

void TMain_form::piilota_dvd_kentat()
{
    Extrat->hide();
    if (region_kentta->isHidden())
        return;
    if (region_kentta->hasFocus() || dvd_type_kentta->hasFocus())
        formaatti_kentta->setFocus();
    region_kentta->hide();
    dvd_type_kentta->hide();
    aseta_formaatin_leveys(140);
}

void TMain_form::formaatti_kenttaChange()
{
    if (sisaltaa(QStringLiteral("DVD"), formaatti_kentta->currentText())) {
        Extrat->show();
        nayta_dvd_kentat();
    } else {
        piilota_dvd_kentat();
    }
}

void TMain_form::menu_undoClick()
{
    // Undo changes stored values like any edit.
    if (peruutus && peruutus->palauta())
        korttilista.muutettu = true;
}

void TMain_form::paata_solun_muokkaus()
{
    // The delegate's editor is the shown child of the viewport.
    QWidget *muokkain = nullptr;
    for (QWidget *w : custom_kentat_grid->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            muokkain = w;
    if (!muokkain)
        return;
    QMetaObject::invokeMethod(custom_kentat_grid, "commitData", Q_ARG(QWidget *, muokkain));
    QMetaObject::invokeMethod(custom_kentat_grid, "closeEditor", Q_ARG(QWidget *, muokkain),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

// ---------------------------------------------------------------- timers

void TMain_form::TekijaClick()
{
    Timer1->start();
}

void TMain_form::Timer1Timer()
{
    ++tekija_laskuri;
    const QString rulla = tekija_rulla();
    const int l = int(rulla.size());
    if (tekija_laskuri < l - 30)
        Tekija->setText(qlt::copy(rulla, tekija_laskuri, 30) + QString(33, u' '));
    if (tekija_laskuri > l - 16) {
        Tekija->setText(tekija_lyhyt());
        Timer1->stop();
        tekija_laskuri = 0;
    }
}

void TMain_form::Timer2Timer()
{
    if (korttilista.count() != 1 && koukut.korosta_kentta)
        koukut.korosta_kentta(nullptr);
}

// ---------------------------------------------------------------- events

void TMain_form::Lopeta_MenuClick()
{
    lopeta_ohjelma();
}

void TMain_form::closeEvent(QCloseEvent *event)
{
    // FormClose
    if (lopeta_ohjelma())
        event->accept();
    else
        event->ignore();
}

void TMain_form::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_naytetty)
        return;
    m_naytetty = true;
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    // FormShow
    qlt::guarded([this] {
        updatefields();
        if (koukut.aseta_nakyma)
            koukut.aseta_nakyma(false);
        nimi_kentta->setFocus();
    });
}

bool TMain_form::event(QEvent *event)
{
    if (event->type() == kSkinReloadEvent) {
        qlt::guarded([this] { lataa_ulkoasu(); });
        return true;
    }
    return QMainWindow::event(event);
}

bool TMain_form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Juoni)
            qlt::guarded([this] { JuoniClick(); });
        else if (watched == Kommentit)
            qlt::guarded([this] { KommentitClick(); });
        else if (watched == Extrat)
            qlt::guarded([this] { ExtratClick(); });
        else if (watched == Tekija)
            TekijaClick();
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- view mode

namespace {
const char *const kNakymat[] = {"nayta_lista_and_info", "nayta_lista", "nayta_lisatiedot", "nayta_kansi"};
}

void TMain_form::valitse_nakyma(int mode)
{
    for (int i = 0; i < 4; ++i)
        findChild<QAction *>(QLatin1String(kNakymat[i]))->setChecked(i == mode);
}

int TMain_form::nakyma() const
{
    for (int i = 3; i >= 0; --i)
        if (findChild<QAction *>(QLatin1String(kNakymat[i]))->isChecked())
            return i;
    return -1;
}

// ---------------------------------------------------------------- slider

void TMain_form::aseta_liukusaadin(int min, int max, int position)
{
    // Widen before narrowing, so that no bound ever passes the other.
    VelaScroll->setMax(std::max({max, min, VelaScroll->Max()}));
    VelaScroll->setMin(min);
    VelaScroll->setMax(std::max(max, min));
    VelaScroll->setPosition(std::clamp(position, min, std::max(max, min)));
}

// ---------------------------------------------------------------- free routines

void updatefields()
{
    if (Main_form)
        Main_form->updatefields();
}

void dosavefields()
{
    if (Main_form)
        Main_form->dosavefields();
}

void aseta_tekstivarit()
{
    if (Main_form)
        Main_form->aseta_tekstivarit();
}
