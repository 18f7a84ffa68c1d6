// Covers in the main window: the cover box shown a moment after a card, one
// cover taken out of the open collection, dropped files, random cover names,
// the cover popup and the cover window.
#include "main/main_form_code.h"

#include "core/asetukset_form_code.h"
#include "core/debugger.h"
#include "core/kuvatiedosto.h"
#include "core/lang_code.h"
#include "core/main_form_text.h"
#include "core/tiedostonkasittely.h"
#include "core/ZLIBArchive.h"
#include "main/cover_form_code.h"
#include "main/kokoelma_komennot.h"
#include "main/palvelut.h"
#include "main/peruuta_muutokset.h"
#include "main/save_options_form_code.h"
#include "main/ulkoasu.h"
#include "platform/ansi_case.h"
#include "platform/cp1252.h"
#include "platform/delphi.h"
#include "platform/interaction.h"
#include "platform/posted_windows.h"
#include "platform/program_home.h"
#include "platform/save_file.h"
#include "platform/stored_path.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>

#include <sys/stat.h>

// The open collection's archive, kept open while its file stays the same, so
// that showing a packed cover does not verify the whole archive again; and
// the worker thread that decodes covers off the GUI thread.
class TKansiArkisto : public QObject {
public:
    // The worker is a parentless member, so it can be moved to saie before the thread starts. From
    // then on, every function queued to it in pura runs on that one thread, one call at a time,
    // until the destructor stops the thread.
    explicit TKansiArkisto(QObject *parent) : QObject(parent)
    {
        zip.ExtractWithPath = true;
        zip.RecursePaths = false;
        zip.SavePaths = true;
        // An existing file is never overwritten.
        zip.OnReplaceFile = [](const QString &, bool &Replace) { Replace = false; };
        tyontekija.moveToThread(&saie);
        saie.start();
    }
    ~TKansiArkisto() override
    {
        // A decode in progress stops at its next row, so the window closes at once.
        voimassa = 0;
        // The thread has to be quit and then waited for before the members are destroyed.
        // tyontekija is declared last and is destroyed first, so its thread must already have
        // finished.
        saie.quit();
        saie.wait();
    }

    // Opens the file unless it is already open and unchanged since.
    void avaa(const QString &tiedosto)
    {
        // Size, modification time to the nanosecond and inode together tell whether the file
        // changed since it was opened. A file that cannot be stat'ed gives the default Tunniste,
        // with size -1.
        const Tunniste uusi = tunniste(tiedosto);
        if (zip.IsOpen() && tiedosto == nimi && uusi == auki)
            return;
        // If OpenArchive throws, nimi and auki keep their earlier values. pura_kansikuva catches
        // that error and reports it.
        if (zip.IsOpen())
            zip.CloseArchive();
        zip.OpenArchive(tiedosto);
        nimi = tiedosto;
        auki = uusi;
    }
    void sulje()
    {
        if (zip.IsOpen())
            zip.CloseArchive();
    }

    // Runs work on the worker thread; its result is handed to done on the GUI thread.
    void pura(std::function<QImage()> work, std::function<void(QImage)> done)
    {
        // This is a two-hop queued call. The first hop runs work on tyontekija's thread. The
        // second hop queues done to this object, which lives on the GUI thread, so done may touch
        // widgets.
        QMetaObject::invokeMethod(&tyontekija, [this, work = std::move(work), done = std::move(done)] {
            QImage kuva = work();
            QMetaObject::invokeMethod(this, [done, kuva = std::move(kuva)] { done(kuva); }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
    }

    // The archive is public because pura_kansikuva calls FindFile and ExtractFile on it directly,
    // after avaa.
    TZLBArchive zip;
    // The cover request whose picture is still wanted; the worker gives up any
    // other decode at its next row.
    std::atomic<quint64> voimassa{0};

private:
    // The defaulted == compares all four fields, so any change in size, time or inode counts as a
    // different file.
    struct Tunniste {
        qint64 koko = -1, sekunnit = 0, nano = 0;
        quint64 inode = 0;
        bool operator==(const Tunniste &) const = default;
    };
    static Tunniste tunniste(const QString &tiedosto)
    {
        // stat is given the file name in the local 8-bit encoding that QFile::encodeName produces.
        // Any nonzero result gives the default Tunniste.
        struct stat st {};
        if (::stat(QFile::encodeName(tiedosto).constData(), &st) != 0)
            return {};
        return {qint64(st.st_size), qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec), quint64(st.st_ino)};
    }

    QString nimi;
    Tunniste auki;
    QThread saie;
    QObject tyontekija;
};

namespace {

// An empty stored name gives no path. Any other name is resolved against the program home folder,
// which is also where pura_kansikuva extracts covers.
std::optional<QString> kansitiedosto(const QString &stored)
{
    if (stored.isEmpty())
        return std::nullopt;
    return qlt::resolveStoredPath(qlt::programHome(), stored);
}

// Index 0 is never a card here. With a count of 3, only indexes 1 and 2 pass.
bool on_kortti(int index)
{
    return index >= 1 && index < korttilista.count();
}

// Variables left over from an earlier message are cleared first, so only %movie% is filled into
// the text looked up by avain.
QString kortin_nimi_viestiin(const QString &avain, const QString &nimi)
{
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%movie%"), nimi);
    return kieli.hae_muuttujin(avain);
}

// A name the collection can store as it is: Windows-1252 and no separator.
bool tallennettava_nimi(const QString &nimi)
{
    if (nimi.isEmpty() || nimi.contains(u'\\') || nimi.contains(u'/'))
        return false;
    // A negative cp1252Byte means the character has no Windows-1252 byte. For example, "Кино.jpg"
    // fails this test, while "Pölö.jpg" passes.
    for (QChar c : nimi)
        if (qlt::cp1252Byte(c) < 0)
            return false;
    return true;
}

// One filter object is shared by the form and its client-area widgets. It turns drops of local
// files into WMDropFiles, and clicks on the cover picture or cover icon into their handlers.
class TKansiSuodin : public QObject {
public:
    explicit TKansiSuodin(TMain_form *f) : QObject(f), f(f) {}

    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Once the form's own destructor has run, qobject_cast no longer sees a TMain_form. Events
        // arriving then pass through without touching its members.
        if (!qobject_cast<TMain_form *>(static_cast<QObject *>(f)))
            return false;
        switch (e->type()) {
        case QEvent::DragEnter:
        // A drag is accepted as a copy only when every URL is a local file. Otherwise it returns
        // false, and the widget's own handling decides.
        case QEvent::DragMove: {
            auto *de = static_cast<QDropEvent *>(e);
            if (!paikalliset(de->mimeData()))
                return false;
            de->setDropAction(Qt::CopyAction);
            de->accept();
            return true;
        }
        case QEvent::Drop: {
            auto *de = static_cast<QDropEvent *>(e);
            if (!paikalliset(de->mimeData()))
                return false;
            // Each URL is turned into a local path. WMDropFiles then refuses anything but exactly
            // one file.
            QStringList tiedostot;
            for (const QUrl &url : de->mimeData()->urls())
                tiedostot << url.toLocalFile();
            de->setDropAction(Qt::CopyAction);
            de->accept();
            qlt::guarded([&] { f->WMDropFiles(tiedostot); });
            return true;
        }
        // The filter returns false, so the release still reaches the label after the click handler
        // has run.
        case QEvent::MouseButtonRelease:
            if (o == f->cover_image && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
                qlt::guarded([this] { f->cover_imageClick(); });
            return false;
        case QEvent::MouseButtonDblClick:
            if (o == f->kansi_icon && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
                qlt::guarded([this] { f->kansi_iconDblClick(); });
            return false;
        default:
            return false;
        }
    }

private:
    // Returns true only for a non-empty list in which every URL is local. A drop that mixes one
    // file with one web link is refused as a whole.
    static bool paikalliset(const QMimeData *data)
    {
        if (!data || !data->hasUrls() || data->urls().isEmpty())
            return false;
        for (const QUrl &url : data->urls())
            if (!url.isLocalFile())
                return false;
        return true;
    }
    TMain_form *f;
};

} // namespace

// The filter is put on widgets that already exist under asiakasalue. A widget added there later
// gets neither the filter nor drop acceptance from this call.
void TMain_form::kytke_kannet()
{
    m_kansiarkisto = new TKansiArkisto(this);
    auto *suodin = new TKansiSuodin(this);
    installEventFilter(suodin);
    for (QWidget *w : asiakasalue->findChildren<QWidget *>()) {
        w->setAcceptDrops(true);
        w->installEventFilter(suodin);
    }
    asiakasalue->setAcceptDrops(true);
    asiakasalue->installEventFilter(suodin);
    // Starting with the pointing cursor makes kansi_esilla true. The first nayta_tyhja_kansi then
    // really draws the placeholder instead of returning early.
    cover_image->setCursor(Qt::PointingHandCursor);

    connect(NakymaPopUp, &QMenu::aboutToShow, this, [this] { qlt::guarded([this] { NakymaPopUpPopup(); }); });
    kytke_komento(findChild<QAction *>(QStringLiteral("poista_kansikuva")), [this] { poista_kansikuvaClick(); });
    kytke_komento(findChild<QAction *>(QStringLiteral("tallenna_kansikuva")), [this] { tallenna_kansikuvaClick(); });
    // This action is only connected here, under its object name. No menu or shortcut is attached
    // to it in this function.
    auto *kansi = new QAction(QStringLiteral("Elokuvankansikuva"), this);
    kansi->setObjectName(QStringLiteral("Elokuvankansikuva"));
    kytke_komento(kansi, [this] { ElokuvankansikuvaClick(); });

    koukut.nayta_kansikuva = [this] { nayta_kansikuva(); };
    komennot.pura_kansikuva = [this](int index) { pura_kansikuva(index); };
    komennot.satunnainen_kansi_nimi = [this] { return satunnainen_kansi_nimi(); };
    // Saving with a choice of what happens to the covers.
    komennot.tallenna_valinnoin = [this] { tallenna_valinnoin(this); };
    // Archive work lets the windows repaint; input waits until it is done.
    tiedostohookit().ZipProgress = [](const QString &, int) {
        // These hooks let queued work, including the decode results from pura, run during long
        // archive work. Clicks and keys wait, so no command starts in the middle of it.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    tiedostohookit().ZipFileExtracted = [](const QString &) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

// The cursor shape serves as the "cover shown" flag. aseta_kansi and the failed-decode path set
// the pointing hand, while nayta_tyhja_kansi sets the arrow.
bool TMain_form::kansi_esilla() const
{
    return cover_image->cursor().shape() != Qt::ArrowCursor;
}

// ---------------------------------------------------------------- showing

// A cover is shown some time after its card, while the user may be typing or
// stepping on: its error waits for the input to pause like any window the
// program opens by itself.
void TMain_form::ilmoita_kansivirhe(const QString &viesti)
{
    qlt::openWhenInputPauses(this, [viesti] { qlt::errorBox(viesti); });
}

// The flow is: stop the pending timer, check the card, extract the cover if needed, wait for its
// file, then decode it on the worker thread. The result is shown only if the same card is still
// current.
void TMain_form::nayta_kansikuva()
{
    kansikuva_ajastin->stop();
    const int index = nykyinen_kortti;
    if (!on_kortti(index))
        return;
    // The card's tunniste is kept so later checks can tell whether the slot at index now holds a
    // different card.
    const quint64 tunniste = korttilista[index].tunniste;
    if (cover_image->isHidden() || korttilista[index].kansikuva.isEmpty()) {
        nayta_tyhja_kansi();
        return;
    }
    // A false result means extraction failed and its error has already been shown. The picture
    // stays as it was.
    if (!pura_kansikuva(index))
        return;
    auto sama_kortti = [index, tunniste] { return on_kortti(index) && korttilista[index].tunniste == tunniste; };
    if (!sama_kortti())
        return;
    auto polku = kansitiedosto(korttilista[index].kansikuva);
    // The wait polls for the file in rounds of about 10 ms, with event processing in between. It
    // gives up after kansi_odotuksia rounds with a timeout message.
    for (int odotus = 0; !(polku && QFileInfo(*polku).isFile()); ++odotus) {
        if (odotus >= kansi_odotuksia) {
            ilmoita_kansivirhe(kortin_nimi_viestiin(QStringLiteral("Error.CoverLoadTimeOut"), korttilista[index].nimi));
            return;
        }
        QCoreApplication::processEvents();
        QThread::msleep(10);
        // Other events ran meanwhile: the card may have gone or moved.
        if (!sama_kortti())
            return;
        polku = kansitiedosto(korttilista[index].kansikuva);
    }

    const bool pehmenna = asetukset_form().smoothen_cover.value();
    // A new request number goes into both m_kansi_pyynto and voimassa. Any decode still running
    // sees voimassa change and stops, and its result fails the check in done.
    const quint64 pyynto = ++m_kansi_pyynto;
    m_kansiarkisto->voimassa = pyynto;
    m_kansi_kesken = true;
    m_kansi_kortti = index;
    ++kansia_purettu;
    const QString tiedosto = *polku;
    m_kansiarkisto->pura(
        [tiedosto, pehmenna, pyynto, arkisto = m_kansiarkisto] {
            // The predicate tells lue_kuvatiedosto to stop once a newer request exists. The check
            // is repeated after reading, so a picture finished just as it was superseded comes
            // back null.
            QImage kuva = lue_kuvatiedosto(tiedosto, [arkisto, pyynto] { return arkisto->voimassa != pyynto; });
            if (arkisto->voimassa != pyynto)
                return QImage();
            // Converting to RGB888 drops any alpha channel before smoothing.
            if (!kuva.isNull() && pehmenna) {
                kuva.convertTo(QImage::Format_RGB888);
                pehmenna_kuva(kuva);
            }
            return kuva;
        },
        [this, pyynto, index, tunniste](QImage kuva) {
            // A result from an older request leaves m_kansi_kesken alone, because the newer
            // request that replaced it is still pending.
            if (pyynto != m_kansi_pyynto)
                return;
            m_kansi_kesken = false;
            // Only the card that asked, still shown, gets its picture.
            if (!on_kortti(index) || korttilista[index].tunniste != tunniste || nykyinen_kortti != index
                || cover_image->isHidden())
                return;
            qlt::guarded([&] {
                // Cancelled requests never reach this point, so a null image here means the file
                // could not be decoded.
                if (!kuva.isNull()) {
                    aseta_kansi(kuva);
                    return;
                }
                const QString nimi = korttilista[index].nimi;
                korttilista[index].kansikuva.clear();
                // The pointing cursor makes kansi_esilla true again. Without it, the
                // nayta_tyhja_kansi reached through nayta_kansikuva would return before drawing
                // the placeholder.
                cover_image->setCursor(Qt::PointingHandCursor);
                nayta_kansikuva();
                ilmoita_kansivirhe(kortin_nimi_viestiin(QStringLiteral("Error.InvalidCover"), nimi));
            });
        });
}

void TMain_form::aseta_kansi(const QImage &kuva)
{
    const int korkeus = cover_image->height();
    // The width keeps a 135:185 ratio to the height, capped at 185, and the picture is centred on
    // x = 559. For a height of 185: width 135, left edge 492. For a height of 300: 218.9 rounds to
    // 219, which is capped to 185, giving left edge 467.
    const int leveys = std::min(int(qlt::bankersRound(double(korkeus) / 185.0 * 135.0)), 185);
    cover_image->setScaledContents(true);
    cover_image->setPixmap(QPixmap::fromImage(kuva));
    cover_image->setGeometry(559 - leveys / 2, cover_image->y(), leveys, korkeus);
    cover_image->setCursor(Qt::PointingHandCursor);
    cover_image->setToolTip(kieli.hae(QStringLiteral("Cover.ClickHereHint")));
}

// A new number that no request owns stops the running decode at its next row and makes done ignore
// its result.
void TMain_form::peru_kansi()
{
    m_kansiarkisto->voimassa = ++m_kansi_pyynto;
    m_kansi_kesken = false;
}

void TMain_form::kortti_naytetty()
{
    // The decode of a card the user has left is dropped.
    if (m_kansi_kesken && m_kansi_kortti != nykyinen_kortti)
        peru_kansi();
}

void TMain_form::nayta_tyhja_kansi()
{
    // A pending picture of another card must not land after this.
    peru_kansi();
    // When the placeholder is already up, the skin file is not read again.
    if (!kansi_esilla())
        return;
    cover_image->setCursor(Qt::ArrowCursor);
    cover_image->setScaledContents(false);
    const QString polku = skin_polku(asetukset_form().skin_dir.value(), QStringLiteral("no_cover.gif"));
    // If the skin has no placeholder, the label gets an empty pixmap and keeps its size, but it is
    // still re-centred on 559.
    const QImage kuva = polku.isEmpty() ? QImage() : lue_kuvatiedosto(polku);
    cover_image->setPixmap(QPixmap::fromImage(kuva));
    if (!kuva.isNull())
        cover_image->resize(kuva.size());
    cover_image->move(559 - cover_image->width() / 2, cover_image->y());
    cover_image->setToolTip(kieli.hae(QStringLiteral("Cover.DropHereHint")));
}

// Returns true when there is nothing to extract, the file is already there, or extraction worked.
// It returns false after showing an error. An index out of range shows a message and then counts
// as having nothing to extract.
bool TMain_form::pura_kansikuva(int index)
{
    QString polku;
    if (index < 0 || index >= korttilista.count())
        qlt::ui().showMessage(QStringLiteral("#132412: Error!"));
    else
        polku = korttilista[index].kansikuva;
    // Covers extracted at open are there, unless the file held more than
    // one opening takes out.
    if ((asetukset_form().avaa_kannet_heti.value() && !kansia_tiedostossa()) || polku.isEmpty())
        return true;
    const auto tiedosto = kansitiedosto(polku);
    if (!tiedosto)
        return false;
    if (QFileInfo::exists(*tiedosto))
        return true;
    // The inner catch reports a failed open on its own. Any std::exception from the search or
    // extraction closes the archive, so the next call opens it afresh instead of reusing it.
    bool tulos = true;
    try {
        try {
            m_kansiarkisto->avaa(tietokanta_tiedosto);
        } catch (const EZLBArchiveError &) {
            qlt::errorBox(QStringLiteral("Error #12232: Openarchive failed"));
            return false;
        }
        // A negative index from FindFile means the stored name is not in the collection's archive.
        if (m_kansiarkisto->zip.FindFile(polku) < 0) {
            qlt::errorBox(QStringLiteral("Error #2255: File ") + polku + QStringLiteral(" not found from database"));
            return false;
        }
        // The file is extracted under the program home, the same folder kansitiedosto resolves
        // stored names against. The QFileInfo::exists checks in nayta_kansi_ikkuna look for it
        // there.
        m_kansiarkisto->zip.ExtractFile(qlt::programHome(), polku);
    } catch (const std::exception &) {
        m_kansiarkisto->sulje();
        qlt::errorBox(kieli.hae(QStringLiteral("Error.CoverExtract")));
        tulos = false;
    }
    return tulos;
}

QString TMain_form::satunnainen_kansi_nimi()
{
    return uusi_kansi_nimi();
}

// ---------------------------------------------------------------- cover window

void TMain_form::nayta_kansi_ikkuna(bool force)
{
    // The pending display runs first.
    if (kansikuva_ajastin->isActive())
        nayta_kansikuva();
    // nayta_kansikuva may run events while it waits, so the card is checked only after it returns.
    if (!on_kortti(nykyinen_kortti))
        return;
    QString polku = korttilista[nykyinen_kortti].kansikuva;
    if (!polku.isEmpty()) {
        auto tiedosto = kansitiedosto(polku);
        if (tiedosto && !QFileInfo::exists(*tiedosto))
            pura_kansikuva(nykyinen_kortti);
        // If extraction did not produce the file, the card loses its cover name. The window is not
        // opened.
        if (!tiedosto || !QFileInfo::exists(*tiedosto)) {
            qlt::errorBox(QStringLiteral("VIRHE: Tiedostoa \"") + polku + QStringLiteral("\" ei löydy, poistetaan kansikuva.."));
            korttilista[nykyinen_kortti].kansikuva.clear();
            return;
        }
    }
    // This waits until both the timer and the decode are done, polling every 10 ms with events
    // processed. After 10000 rounds, that is at least 100 seconds, it gives up with an error.
    for (int i = 0; m_kansi_kesken || kansikuva_ajastin->isActive(); ++i) {
        if (i >= 10000) {
            qlt::errorBox(QStringLiteral("error #121341"));
            return;
        }
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    // Events ran while waiting, so the current card and its cover name are read again.
    if (!on_kortti(nykyinen_kortti))
        return;
    polku = korttilista[nykyinen_kortti].kansikuva;
    // force, used by the Elokuvankansikuva command, opens the window even with no cover. An empty
    // name gives no path, so lataa is skipped and the window opens empty.
    if ((kansi_esilla() && !polku.isEmpty()) || force) {
        Tcover_form ikkuna(this);
        if (const auto tiedosto = kansitiedosto(polku))
            ikkuna.lataa(*tiedosto);
        qlt::ui().execModal(ikkuna);
    } else {
        qlt::informationBox(kieli.hae(QStringLiteral("Cover.DropHereMsg")));
    }
}

void TMain_form::cover_imageClick()
{
    nayta_kansi_ikkuna(false);
}

void TMain_form::kansi_iconDblClick()
{
    nayta_kansi_ikkuna(false);
}

void TMain_form::ElokuvankansikuvaClick()
{
    nayta_kansi_ikkuna(true);
}

// ---------------------------------------------------------------- popup commands

void TMain_form::NakymaPopUpPopup()
{
    // The delete and save items appear only when nakyma() returns 3 and a cover is shown.
    const bool nakyvissa = nakyma() == 3 && kansi_esilla();
    findChild<QAction *>(QStringLiteral("poista_kansikuva"))->setVisible(nakyvissa);
    findChild<QAction *>(QStringLiteral("tallenna_kansikuva"))->setVisible(nakyvissa);
}

void TMain_form::poista_kansikuvaClick()
{
    if (!on_kortti(nykyinen_kortti))
        return;
    // Nothing happens unless the cover file is actually on disk.
    const auto tiedosto = kansitiedosto(korttilista[nykyinen_kortti].kansikuva);
    if (!tiedosto || !QFileInfo(*tiedosto).isFile())
        return;
    // The fields on screen are stored into the card first. updatefields then redraws from the
    // card, without the cover.
    dosavefields();
    ::poista_kansitiedosto(korttilista[nykyinen_kortti].kansikuva, &korttilista[nykyinen_kortti]);
    korttilista[nykyinen_kortti].kansikuva.clear();
    korttilista.muutettu = true;
    updatefields();
}

void TMain_form::tallenna_kansikuvaClick()
{
    if (!on_kortti(nykyinen_kortti))
        return;
    const QString polku = korttilista[nykyinen_kortti].kansikuva;
    const auto tiedosto = kansitiedosto(polku);
    if (!tiedosto)
        return;
    // The filter and default suffix follow the cover's own suffix. For example, "kansi.jpg" gives
    // "Picture (*.jpg)" with the default suffix jpg.
    const QString paate = QFileInfo(*tiedosto).suffix();
    qlt::FileDialogRequest pyynto;
    pyynto.filter = QStringLiteral("Picture (*.") + paate + u')';
    pyynto.defaultSuffix = paate;
    // The dialog asks before an existing file is chosen; a file chosen after
    // that answer is replaced, whole or not at all.
    const auto kohde = qlt::ui().saveFileName(pyynto);
    if (!kohde || kohde->isEmpty())
        return;
    QFile lahde(*tiedosto);
    QSaveFile ulos(*kohde);
    // The checks short-circuit in order: reading the source, opening the target, writing and
    // committing. Any failure shows the same message, and QSaveFile leaves an existing target
    // untouched.
    if (!lahde.open(QIODevice::ReadOnly) || !ulos.open(QIODevice::WriteOnly) || !qlt::writeAndCommit(ulos, lahde.readAll()))
        qlt::errorBox(QStringLiteral("Error #325254: file copy failed"));
}

// ---------------------------------------------------------------- dropped files

void TMain_form::WMDropFiles(const QStringList &files)
{
    // Zero files or two or more files are refused the same way.
    if (files.size() != 1) {
        qlt::errorBox(kieli.hae(QStringLiteral("Error.MultipleDropped")));
        return;
    }
    const QString tiedosto = files.first();
    // The extension is the last four characters, compared case-sensitively. "x.jpg" matches, but
    // "x.JPG" and "x.jpeg" reach the not-supported branch.
    const QString paate = tiedosto.right(4);
    // After this message a .bmp still falls through to the final else and gets the not-supported
    // error as well.
    if (paate == u".bmp")
        qlt::ui().showMessage(QStringLiteral(".bmp is not supported yet"));
    if (paate == u".jpg" || paate == u".gif") {
        if (!on_kortti(nykyinen_kortti))
            return;
        // The picture is read only to prove it decodes. The copied file is what the card keeps.
        if (lue_kuvatiedosto_taustalla(tiedosto).isNull()) {
            qlt::errorBox(kieli.hae(QStringLiteral("Error.DragAndDropFormatNotSupported")));
            return;
        }
        // Posted work ran while the picture was read.
        if (!on_kortti(nykyinen_kortti))
            return;
        dosavefields();
        const QString nimi = QFileInfo(tiedosto).fileName();
        const QString kansio = QString::fromUtf16(kTilapaisetKannet);
        QString tallennettu = kansio + nimi;
        // The dropped file's own name is kept when it is storable and not taken. Otherwise a
        // random name plus the dropped extension is used. For example, "Кино.jpg" becomes a random
        // name ending in ".jpg".
        std::optional<QString> kohde = tallennettava_nimi(nimi) ? kansitiedosto(tallennettu) : std::nullopt;
        if (!kohde || QFileInfo::exists(*kohde)) {
            const QString uusi = satunnainen_kansi_nimi();
            tallennettu = kansio + uusi + paate;
            kohde = uusi.isEmpty() ? std::nullopt : kansitiedosto(tallennettu);
        }
        // QFile::copy neither creates folders nor overwrites, so the folder is made first.
        // Existence is checked again because the random name may be taken too.
        QDir().mkpath(qlt::homePath(QStringLiteral("data/temp")));
        if (!kohde || QFileInfo::exists(*kohde) || !QFile::copy(tiedosto, *kohde)) {
            qlt::errorBox(QStringLiteral("Error #325254: file copy failed"));
            return;
        }
        // std::exchange stores the new name and hands back the old one for undo or deletion.
        const QString vanha = std::exchange(korttilista[nykyinen_kortti].kansikuva, tallennettu);
        korttilista.muutettu = true;
        // Undo can still give the old cover back.
        if (peruutus)
            peruutus->vapauta_kansi(vanha);
        else
            ::poista_kansitiedosto(vanha, nullptr);
    } else if (paate == u".qlt") {
        // dosavefields runs before ask4save, so edits still on screen count as unsaved changes.
        dosavefields();
        // Edits that could not be saved keep their collection open.
        if (!ask4save())
            return;
        if (palvelut().lue_tiedosto)
            palvelut().lue_tiedosto(tiedosto);
        // A collection read with no cards gets one empty card after index 0, so there is always a
        // card 1 to show.
        if (korttilista.count() < 2)
            korttilista.add(std::make_unique<TKortti>());
        if (!on_kortti(nykyinen_kortti))
            nykyinen_kortti = 1;
    } else {
        qlt::errorBox(kieli.hae(QStringLiteral("Error.DragAndDropFormatNotSupported")));
        return;
    }
    // Only the two successful branches reach this point. Every error path returns before
    // redrawing.
    updatefields();
}
