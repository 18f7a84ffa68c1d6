#include "core/kuvatiedosto.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace {

// libjpeg reports fatal errors through error_exit; we jump back out.
struct JpegVirhe {
    jpeg_error_mgr mgr;
    std::jmp_buf paluu;
};

[[noreturn]] void jpeg_virhe_exit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegVirhe *>(cinfo->err)->paluu, 1);
}

void jpeg_hiljaa(j_common_ptr, int) {}

bool mahtuu(quint64 leveys, quint64 korkeus)
{
    const int raja = QImageReader::allocationLimit(); // megabytes, 0 = none
    if (leveys == 0 || korkeus == 0 || leveys > 65535 || korkeus > 65535)
        return false;
    return raja <= 0 || leveys * korkeus * 4 <= quint64(raja) * 1024 * 1024;
}

QString paate(const QString &polku)
{
    return QFileInfo(polku).suffix().toLower();
}

// A progressive or multi-scan picture may repeat scans, each of which walks
// every block of its components and decodes the coefficients of its band in
// each: with arithmetic coding, that is a decision per coefficient even when
// the scan holds almost no data, so a file of a kilobyte could keep the
// decoder busy for minutes. The work of a scan is counted before it is
// decoded, as its blocks times the width of its band. A sequential picture
// decodes each coefficient once, libjpeg's progressions twice; the bound
// allows each coefficient three decodings on average.
constexpr int kEnintaanPyyhkaisyja = 300;
constexpr quint64 kEnintaanKertoimenPurkuja = 3; // decodings of each coefficient, on average

// Both decoders fill this; kept outside the setjmp frame.
struct JpegTila {
    jpeg_decompress_struct cinfo{};
    JpegVirhe virhe{};
    jpeg_progress_mgr edistyminen{};
    const std::function<bool()> *peruttu = nullptr;
    int pyyhkaisy = 0;          // the last scan counted
    quint64 kertoimia = 0;      // coefficients of the whole picture, all components
    quint64 purkuja = 0;        // coefficient decodings of the scans begun so far
    QImage kuva;
    std::vector<JSAMPLE> rivi;
};

// libjpeg calls this before each row of blocks it reads and each row it
// writes out; a picture past the bounds, or one the caller no longer wants,
// is given up like a corrupt one.
void seuraa_pyyhkaisyja(j_common_ptr yleinen)
{
    auto *cinfo = reinterpret_cast<j_decompress_ptr>(yleinen);
    auto *t = static_cast<JpegTila *>(cinfo->client_data);
    if (t->peruttu && *t->peruttu && (*t->peruttu)())
        std::longjmp(t->virhe.paluu, 1);
    if (cinfo->input_scan_number == t->pyyhkaisy)
        return;
    t->pyyhkaisy = cinfo->input_scan_number;
    const quint64 kaista = quint64(std::max(cinfo->Se - cinfo->Ss + 1, 1));
    for (int i = 0; i < cinfo->comps_in_scan; ++i) {
        const jpeg_component_info *osa = cinfo->cur_comp_info[i];
        t->purkuja += quint64(osa->width_in_blocks) * osa->height_in_blocks * kaista;
    }
    if (t->pyyhkaisy > kEnintaanPyyhkaisyja || t->purkuja > kEnintaanKertoimenPurkuja * t->kertoimia)
        std::longjmp(t->virhe.paluu, 1);
}

bool pura(JpegTila &t, QByteArrayView data)
{
    jpeg_decompress_struct &cinfo = t.cinfo;
    cinfo.err = jpeg_std_error(&t.virhe.mgr);
    t.virhe.mgr.error_exit = jpeg_virhe_exit;
    t.virhe.mgr.emit_message = jpeg_hiljaa;
    jpeg_create_decompress(&cinfo);
    if (setjmp(t.virhe.paluu))
        return false;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.data()), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    if (!mahtuu(cinfo.image_width, cinfo.image_height))
        return false;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    for (int i = 0; i < cinfo.num_components; ++i)
        t.kertoimia += quint64(cinfo.comp_info[i].width_in_blocks) * cinfo.comp_info[i].height_in_blocks * DCTSIZE2;
    t.edistyminen.progress_monitor = seuraa_pyyhkaisyja;
    cinfo.client_data = &t;
    cinfo.progress = &t.edistyminen;
    jpeg_start_decompress(&cinfo);
    const int osia = cinfo.output_components;
    if ((cmyk && osia != 4) || (!cmyk && osia != 3))
        return false;
    t.kuva = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB888);
    if (t.kuva.isNull())
        return false;
    t.rivi.resize(size_t(cinfo.output_width) * size_t(osia));
    // Adobe writes CMYK inverted; a plain CMYK file is not.
    const bool kaannetty = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        uchar *kohde = t.kuva.scanLine(int(cinfo.output_scanline));
        JSAMPROW lahde = cmyk ? t.rivi.data() : kohde;
        if (jpeg_read_scanlines(&cinfo, &lahde, 1) != 1)
            return false;
        if (!cmyk)
            continue;
        for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {
            int c = lahde[x * 4], m = lahde[x * 4 + 1], y = lahde[x * 4 + 2], k = lahde[x * 4 + 3];
            if (!kaannetty) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            kohde[x * 3] = uchar(c * k / 255);
            kohde[x * 3 + 1] = uchar(m * k / 255);
            kohde[x * 3 + 2] = uchar(y * k / 255);
        }
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

} // namespace

QImage pura_jpeg(QByteArrayView data, const std::function<bool()> &peruttu)
{
    JpegTila t;
    t.peruttu = &peruttu;
    const bool ok = pura(t, data);
    jpeg_destroy_decompress(&t.cinfo);
    return ok ? std::move(t.kuva) : QImage();
}

bool on_kuvatiedosto(const QString &polku)
{
    static const QStringList paatteet = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                                         QStringLiteral("bmp"), QStringLiteral("png")};
    return paatteet.contains(paate(polku));
}

QImage lue_kuvatiedosto(const QString &polku, const std::function<bool()> &peruttu)
{
    const QString p = paate(polku);
    if (p == u"jpg" || p == u"jpeg") {
        QFile f(polku);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray data = f.readAll();
        return pura_jpeg(data, peruttu);
    }
    if (!on_kuvatiedosto(polku))
        return {};
    QImageReader lukija(polku, p.toLatin1());
    lukija.setDecideFormatFromContent(false);
    const QSize koko = lukija.size();
    if (koko.isValid() && !mahtuu(quint64(koko.width()), quint64(koko.height())))
        return {};
    return lukija.read();
}

QImage lue_kuvatiedosto_taustalla(const QString &polku)
{
    return tee_taustalla([polku] { return lue_kuvatiedosto(polku); },
                         [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

void pehmenna_kuva(QImage &kuva)
{
    const int h = kuva.height();
    const int w = kuva.width();
    if (h < 5 || kuva.isNull())
        return;
    if (kuva.format() != QImage::Format_RGB888)
        kuva.convertTo(QImage::Format_RGB888);
    const qsizetype rivi = kuva.bytesPerLine();
    uchar *bitit = kuva.bits();
    for (int y = 2; y <= h - 3; ++y) {
        uchar *r = bitit + y * rivi;
        const uchar *yla = r - rivi;
        const uchar *ala = r + rivi;
        for (int i = 3; i < (w - 1) * 3; ++i)
            r[i] = uchar((r[i - 3] + r[i] + r[i + 3] + yla[i] + ala[i]) / 5);
    }
}
