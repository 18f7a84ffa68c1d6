#include "app/paaohjelma.h"

#include "app/first_time_startup_code.h"
#include "core/asetukset_form_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "internet/imdb_form_code.h"
#include "internet/palaute_form_code.h"
#include "internet/tallenna_html_lista.h"
#include "internet/update_form_code.h"
#include "internet/valitse_oikea_form_code.h"
#include "lending/lainausikkunat.h"
#include "main/asetukset_ikkuna.h"
#include "main/debugger_form.h"
#include "main/etsi_form_code.h"
#include "main/kokoelma_komennot.h"
#include "main/lista.h"
#include "main/main_form_code.h"
#include "main/main_form_vaikutukset.h"
#include "main/palvelut.h"
#include "main/progress_form_code.h"
#include "main/selausikkunat.h"
#include "main/sorttaus.h"
#include "main/tulostus.h"
#include "main/ulkoasu.h"
#include "platform/interaction.h"
#include "platform/opener.h"
#include "platform/program_home.h"
#include "platform/session_end.h"
#include "platform/single_instance.h"
#include "platform/window_hints.h"
#include "tapes/nauhaikkunat.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QProxyStyle>
#include <QSessionManager>
#include <QToolTip>
#include <QUrl>

namespace {

constexpr int kVihjeenViive = 1200;
constexpr int kVihjeenKesto = 6500;

// Hints show after 1200 ms and hide after 6500 ms.
class TVihjetyyli : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *ret) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return kVihjeenViive;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

class TVihjeet : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A hint belongs to the window under the mouse: another window that
        // opens, a box or dialog above all, takes it away.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            const auto *ikkuna = static_cast<QWidget *>(watched);
            if (ikkuna->isWindow() && ikkuna->windowType() != Qt::ToolTip && QToolTip::isVisible())
                QToolTip::hideText();
            return false;
        }
        if (event->type() != QEvent::ToolTip)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || w->toolTip().isEmpty())
            return false;
        // Nor does a window behind an open dialog show one.
        if (const QWidget *modaali = QApplication::activeModalWidget(); modaali && modaali != w->window())
            return true;
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), w->toolTip(), w, {}, kVihjeenKesto);
        return true;
    }
};

void ota_vihjeet_kayttoon()
{
    static bool done = false;
    if (done || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    done = true;
    QApplication::setStyle(new TVihjetyyli);
    qApp->installEventFilter(new TVihjeet(qApp));
}

// The default collection's file name; a setting that is not a plain file name
// cannot make the program write outside its folder.
QString oletustiedosto()
{
    const QString name = asetukset_form().default_open.value();
    return on_pelkka_nimi(name) ? name : QStringLiteral("default.qlt");
}

} // namespace

TOhjelma::TOhjelma(const QString &lockFolder)
    : m_lukkokansio(lockFolder)
{
}

TOhjelma::~TOhjelma()
{
    m_istunnon_loppu.reset();
    QObject::disconnect(m_istunnonhallinta);
    if (m_vaikutukset)
        asetukset_form().aseta_vaikutukset(nullptr);
    // Windows go before the lock, the main window last.
    m_asetukset.reset();
    m_valitse.reset();
    m_etsi.reset();
    m_sort.reset();
    m_debug.reset();
    m_lista.reset();
    m_main.reset();
    irrota_selausikkunat();
    irrota_lainausikkunat();
    TTiedostoHookit &h = tiedostohookit();
    h.updatefields = nullptr;
    h.hae_otsikko = nullptr;
    h.aseta_otsikko = nullptr;
    debugLog().setCaptionAccess(nullptr, nullptr);
    Tprogress_form::main_form() = nullptr;
    Tprogress_form::lista_form() = nullptr;
    Lista_Form = nullptr;
    Sort_Form = nullptr;
    etsi_form = nullptr;
    valitse_oikea_form = nullptr;
    asetukset_ikkuna = nullptr;
}

int TOhjelma::kaynnista(const QStringList &args)
{
    try {
        return kaynnista_suojattuna(args);
    } catch (const std::exception &e) {
        qlt::errorBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        qlt::errorBox(QStringLiteral("Unknown error"));
    }
    return 1;
}

int TOhjelma::kaynnista_suojattuna(const QStringList &args)
{
    QString eka = args.value(0);
    // A collection named on the command line is relative to the folder the
    // program was started from, not to the program folder it moves to.
    if (!eka.isEmpty() && !eka.startsWith(u'-'))
        eka = QFileInfo(eka).absoluteFilePath();

    m_lukko = std::make_unique<qlt::SingleInstance>(m_lukkokansio);
    if (!m_lukko->tryLock()) {
        qlt::errorBox(QStringLiteral("Error: Quillotheque is already running"));
        return 1;
    }

    const QString koti = qlt::resolveProgramHome(QCoreApplication::applicationDirPath());
    if (eka == u"-deregister") {
        if (palvelut().poista_tiedostotyyppi)
            palvelut().poista_tiedostotyyppi();
        qlt::informationBox(QStringLiteral("Voit poistaa ohjelman kansion ja kaiken sen sisällön"));
        if (!koti.isEmpty()) {
            QDir parent(koti);
            parent.cdUp();
            qlt::opener().open(QUrl::fromLocalFile(parent.absolutePath()));
        }
        return 0;
    }

    if (koti.isEmpty() || !QDir::setCurrent(koti)) {
        qlt::errorBox(QStringLiteral("FATAL ERROR: Could not access to program home directory."));
        return 1;
    }
    qlt::setProgramHome(koti);

    // No display name: the platform would append it to every window title.
    QCoreApplication::setApplicationName(QStringLiteral("Quillotheque"));

    m_main = std::make_unique<TMain_form>();
    m_lista = std::make_unique<TLista_Form>();
    Lista_Form = m_lista.get();
    m_debug = std::make_unique<TDebug_Form>(debugLog());
    m_sort = std::make_unique<TSort_Form>();
    Sort_Form = m_sort.get();
    m_etsi = std::make_unique<Tetsi_form>();
    etsi_form = m_etsi.get();
    m_valitse = std::make_unique<Tvalitse_oikea_form>();
    valitse_oikea_form = m_valitse.get();
    m_asetukset = std::make_unique<Tasetukset_form>();
    asetukset_ikkuna = m_asetukset.get();
    kytke_ikkunat();
    debuggaa(QStringLiteral("Formit tehty onnistuneesti"));

    if (eka == u"-debug")
        m_debug->debug2file->setChecked(true);

    m_vaikutukset = std::make_unique<TPaaikkunan_vaikutukset>();
    asetukset_form().aseta_vaikutukset(m_vaikutukset.get());
    const int latauksia = m_main->ulkoasun_latauksia();
    if (!asetukset_form().lue_ini(Tasetukset_store::Kirjoitusvirhe::Varoita))
        return 1;
    // The settings load the skin only when a look option changes on reading.
    if (m_main->ulkoasun_latauksia() == latauksia)
        qlt::guarded([this] { m_main->lataa_ulkoasu(); });

    ota_vihjeet_kayttoon();
    debuggaa(QStringLiteral("[paaohjelma 1/4] asetukset luettu"));
    debuggaa(QStringLiteral("[paaohjelma 2/4] vihjeet käytössä"));

    const QString oletus = QDir::currentPath() + u'/' + oletustiedosto();
    if (!eka.isEmpty() && eka.startsWith(u'-')) {
        tietokanta_tiedosto = oletus;
    } else if (eka.isEmpty()) {
        tietokanta_tiedosto = oletus;
        if (!QFileInfo::exists(oletus) && !ensimmainen_kaynnistys())
            return 1;
    } else {
        tietokanta_tiedosto = eka;
    }

    if (palvelut().lue_tiedosto)
        palvelut().lue_tiedosto(tietokanta_tiedosto);
    if (korttilista.count() == 0) {
        // Nothing was read. A missing file is made by the first save; a
        // damaged one is never written over, so the first save asks for a name.
        if (QFileInfo::exists(tietokanta_tiedosto))
            tietokanta_tiedosto.clear();
        tyhjenna_lista();
    }
    // The reader leaves at least one card; the editor needs one to show.
    if (korttilista.count() < 2)
        uusin_kortti = &korttilista.add(std::make_unique<TKortti>());

    m_main->aseta_tekstivarit();
    debuggaa(QStringLiteral("[paaohjelma 3/4] tekstien värit asetettu"));
    m_main->Tekija->clear();
    m_main->Timer1->start();
    m_main->Timer2->start();
    nykyinen_kortti = 1;
    debuggaa(QStringLiteral("[paaohjelma 4/4] ajetaan sovellus"));
    kuuntele_istunnon_loppua();
    m_main->show();
    // The questions of the read may have shown the window while the busy
    // window kept it from taking the focus: whatever was asked, typing goes
    // to the name field.
    m_main->nimi_kentta->setFocus(Qt::OtherFocusReason);
    return -1;
}

// The collection routines of the core reach the windows through their hooks.
void TOhjelma::kytke_ikkunat()
{
    TMain_form *f = m_main.get();
    Tprogress_form::main_form() = f;
    Tprogress_form::lista_form() = m_lista.get();
    kytke_progress_form();
    kytke_selausikkunat(*f);
    kytke_nauhaikkunat(*f);
    kytke_lainausikkunat(*f);
    kytke_html_lista(*f);
    kytke_sisainen_haku(*f);
    kytke_update_form(*f);
    kytke_palaute_form(*f);
    m_lista->tulosta_lista = [] { tulosta_lista(); };
    TTiedostoHookit &h = tiedostohookit();
    h.updatefields = [] {
        if (Main_form && Main_form->isVisible())
            Main_form->updatefields();
    };
    h.hae_otsikko = [] { return Main_form ? Main_form->windowTitle() : QString(); };
    h.aseta_otsikko = [](const QString &otsikko) {
        if (Main_form)
            Main_form->setWindowTitle(otsikko);
    };
    debugLog().setCaptionAccess(h.hae_otsikko, h.aseta_otsikko);
    f->ikkunat.imdb_form = [](const QString &hakusana) { imdb_form(hakusana); };
}

// Logout, shutdown and a hang-up end the program as its close box does; what
// no one is there to save is kept for the next start.
void TOhjelma::kuuntele_istunnon_loppua()
{
    m_istunnon_loppu = std::make_unique<qlt::SessionEndSignals>([](int) { istunto_paattyy(true); });
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        m_istunnonhallinta = QObject::connect(app, &QGuiApplication::commitDataRequest, app,
                                              [](QSessionManager &hallinta) {
                                                  istunto_paattyy(hallinta.allowsInteraction());
                                                  hallinta.release();
                                              });
}

bool TOhjelma::ensimmainen_kaynnistys()
{
    Tfirst_time_startup_form dialog(m_main.get());
    qlt::ui().execModal(dialog);
    // The language comes first, so that the new collection's card is named in it.
    if (!asetukset_form().vaihda_kieli(dialog.valittu_kieli()))
        return false;
    uusi_tietokanta(oletustiedosto());
    if (dialog.open_example->isChecked())
        tietokanta_tiedosto = QStringLiteral("example.qlt");
    if (dialog.register_qlt->isChecked() && palvelut().rekisteroi_tiedostotyyppi)
        palvelut().rekisteroi_tiedostotyyppi();
    return true;
}

int paaohjelma(int argc, char *argv[])
{
    QApplication app(argc, argv);
    qlt::installWindowHints(&app);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    TOhjelma ohjelma;
    const int rc = ohjelma.kaynnista(args);
    if (rc >= 0)
        return rc;
    return QApplication::exec();
}
