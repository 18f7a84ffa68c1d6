#include "core/tiedostonkasittely.h"

#include "core/kuvatiedosto.h"

#include "core/ZLIBArchive.h"
#include "core/asetukset_form_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "core/main_form_text.h"
#include "platform/ansi_case.h"
#include "platform/cp1252.h"
#include "platform/delphi.h"
#include "platform/interaction.h"
#include "platform/io_error.h"
#include "platform/program_home.h"
#include "platform/stored_path.h"
#include "platform/save_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QStorageInfo>
#include <QRandomGenerator>
#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <cerrno>
#include <unistd.h>
#include <fcntl.h>
#include <stdio.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <jpeglib.h>
#include <zlib.h>
#include <string>
#include <system_error>

namespace {

constexpr int kKorttiRiveja = 56;
constexpr int kRivimaara = 53;
constexpr int kMaxKorttiRivi = 1000;
constexpr char kSeuraavaKortti[] = "## Seuraava kortti";
const QString kAlkaaTasta = QStringLiteral("## Tietokanta alkaa tästä");
const QString kVersiollaAlku = QStringLiteral("Tietokanta tallennettu ohjelman versiolla=");

QString avattuPolku() { return qlt::homePath(QString::fromUtf16(kAvattu)); }

// ---------------------------------------------------------------- hooks

void kasittele_viestit()
{
    if (auto &f = tiedostohookit().kasittele_viestit)
        f();
}

// Lets the busy window repaint during long loops without paying for an
// event-loop pass on every item.
class Tahdistin {
public:
    Tahdistin() { m_kello.start(); }
    void tick()
    {
        if (m_kello.elapsed() >= 40) {
            kasittele_viestit();
            m_kello.restart();
        }
    }

private:
    QElapsedTimer m_kello;
};

// The busy window for the length of one operation.
class Kiireikkuna {
public:
    explicit Kiireikkuna(bool nayta = true)
    {
        if (nayta)
            avaa();
    }
    ~Kiireikkuna() { sulje(); }
    Kiireikkuna(const Kiireikkuna &) = delete;
    Kiireikkuna &operator=(const Kiireikkuna &) = delete;

    void avaa()
    {
        if (m_auki)
            return;
        m_auki = true;
        if (auto &f = tiedostohookit().nayta_progress)
            f();
    }
    void teksti(const QString &t)
    {
        if (!m_auki)
            return;
        if (auto &f = tiedostohookit().progress_teksti)
            f(t);
    }
    void sulje()
    {
        if (!m_auki)
            return;
        m_auki = false;
        if (auto &f = tiedostohookit().sulje_progress)
            f();
    }

private:
    bool m_auki = false;
};

void kutsu(const std::function<void()> &f)
{
    if (f)
        f();
}

// ---------------------------------------------------------------- lists

// Resets a list to its dummy card (korttilista through tyhjenna_lista).
void nollaa(TOmaList &list)
{
    if (&list == &korttilista) {
        tyhjenna_lista();
        return;
    }
    list.clear();
    list.add(luo_nollakortti());
}

std::optional<QString> tiedostopolku(const QString &stored)
{
    return qlt::resolveStoredPath(qlt::programHome(), stored);
}

bool kansi_olemassa(const QString &stored)
{
    const auto p = tiedostopolku(stored);
    return p && QFileInfo(*p).isFile();
}

// The folders that hold covers: extracted covers, pasted covers, and the
// folder of files written before 1.37.
constexpr std::array<QStringView, 3> kKansikansiot = {u"data\\temp\\", u"data\\kannet\\", u"gfx\\kannet\\"};

bool sama_az(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + (u'a' - u'A'));
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + (u'a' - u'A'));
        if (x != y)
            return false;
    }
    return true;
}

bool tavallinen_nimi(QStringView nimi)
{
    if (nimi.isEmpty() || nimi.size() > 255 || nimi == u"." || nimi == u"..")
        return false;
    for (QChar c : nimi)
        if (c == u'\\' || c == u'/' || c == u':' || c.unicode() < 0x20)
            return false;
    return true;
}

// A cover as a collection holds it: a plain file name in a cover folder.
bool on_kansijasen(QStringView kansio, QStringView nimi)
{
    QString k = kansio.toString();
    k.replace(u'/', u'\\');
    return tavallinen_nimi(nimi)
           && std::any_of(kKansikansiot.begin(), kKansikansiot.end(), [&](QStringView c) { return sama_az(k, c); });
}

bool on_kansipolku(QStringView polku)
{
    QString p = polku.toString();
    p.replace(u'/', u'\\');
    const qsizetype erotin = p.lastIndexOf(u'\\');
    return erotin >= 0 && on_kansijasen(QStringView(p).first(erotin + 1), QStringView(p).sliced(erotin + 1));
}

// What a collection archive holds: its text and the covers of its cards.
bool on_kokoelman_jasen(const TZLBFileEntry &e)
{
    return (e.FilePath.isEmpty() && sama_az(e.FileName, kAvattu)) || on_kansijasen(e.FilePath, e.FileName);
}

bool korvaa_tiedosto(const QString &from, const QString &to)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdString()), std::filesystem::path(to.toStdString()), ec);
    return !ec;
}

// Moves a file to a name that must not exist yet; false, and nothing moved, when it does.
bool korvaa_tiedosto_uutena(const QString &from, const QString &to)
{
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that rename: a new link refuses an existing name too.
    if (::link(a.constData(), b.constData()) != 0)
        return false;
    ::unlink(a.constData());
    return true;
}

// ---------------------------------------------------------------- cover names

// A cover name is eight digits 1 to 8: one bit per name, set for every name
// that some cover path contains.
class Kansinimet {
public:
    static constexpr quint32 kNimia = 1u << 24;

    explicit Kansinimet(const TOmaList &lista) : m_kaytossa(kNimia / 64, 0)
    {
        for (qsizetype i = 0; i < lista.count(); ++i) {
            quint32 arvo = 0;
            int jono = 0;
            for (const QChar c : lista[i].kansikuva) {
                if (c < u'1' || c > u'8') {
                    jono = 0;
                    continue;
                }
                arvo = ((arvo << 3) | quint32(c.unicode() - u'1')) & (kNimia - 1);
                if (++jono >= 8)
                    m_kaytossa[arvo / 64] |= quint64(1) << (arvo % 64);
            }
        }
    }
    bool kaytossa(quint32 arvo) const { return m_kaytossa[arvo / 64] >> (arvo % 64) & 1; }
    void varaa(quint32 arvo) { m_kaytossa[arvo / 64] |= quint64(1) << (arvo % 64); }
    static QString nimi(quint32 arvo)
    {
        QString s(8, u'1');
        for (int i = 7; i >= 0; --i, arvo >>= 3)
            s[i] = QChar(char16_t(u'1' + (arvo & 7)));
        return s;
    }

private:
    std::vector<quint64> m_kaytossa;
};

// A name no cover path of the list contains and that kelpaa accepts: a few
// drawn at random, then the first free one after a random place. The tries
// that kelpaa is asked are bounded; empty when none is left.
// The name is taken in nimet, so that the next call with the same set gives
// another one.
QString vapaa_kansi_nimi(Kansinimet &nimet, const std::function<bool(const QString &)> &kelpaa)
{
    constexpr int kKysymyksia = 1000;
    int kysytty = 0;
    auto sopii = [&](quint32 arvo) {
        if (nimet.kaytossa(arvo))
            return false;
        ++kysytty;
        if (kelpaa && !kelpaa(Kansinimet::nimi(arvo)))
            return false;
        nimet.varaa(arvo);
        return true;
    };
    auto *satunnainen = QRandomGenerator::global();
    for (int i = 0; i < 64; ++i)
        if (const quint32 arvo = satunnainen->bounded(Kansinimet::kNimia); sopii(arvo))
            return Kansinimet::nimi(arvo);
    const quint32 alku = satunnainen->bounded(Kansinimet::kNimia);
    for (quint32 n = 0; n < Kansinimet::kNimia && kysytty < kKysymyksia; ++n)
        if (const quint32 arvo = (alku + n) % Kansinimet::kNimia; sopii(arvo))
            return Kansinimet::nimi(arvo);
    return QString();
}

QString vapaa_kansi_nimi(const TOmaList &lista, const std::function<bool(const QString &)> &kelpaa)
{
    Kansinimet nimet(lista);
    return vapaa_kansi_nimi(nimet, kelpaa);
}

// ---------------------------------------------------------------- cover ownership

// The folders besides data\temp that hold covers. Their files may belong to
// the user's other collections: this collection changes or deletes only
// those it extracted or made.
const char *const kPysyvatKansiot[] = {"data/kannet", "gfx/kannet"};

QSet<QString> pysyvat_kannet()
{
    QSet<QString> out;
    for (const char *kansio : kPysyvatKansiot)
        for (const QFileInfo &fi : QDir(qlt::homePath(QString::fromLatin1(kansio))).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            out.insert(fi.absoluteFilePath());
    return out;
}

// The files of those folders when this collection was opened or made.
struct Kansiokuva {
    QSet<QString> ennestaan;
    bool otettu = false;
};

Kansiokuva &kansiokuva()
{
    static Kansiokuva k;
    return k;
}

void ota_kansiokuva()
{
    kansiokuva().ennestaan = pysyvat_kannet();
    kansiokuva().otettu = true;
}

const QDateTime &ohjelman_alku();

bool tehty_taman_kokoelman_aikana(const QString &polku)
{
    // Before any collection was opened, what this run wrote.
    if (!kansiokuva().otettu)
        return QFileInfo(polku).lastModified() >= ohjelman_alku();
    return !kansiokuva().ennestaan.contains(QFileInfo(polku).absoluteFilePath());
}

// A member's key as the archive compares them: "\" separators, A-Z upper case.
QString kansiavain(QString avain)
{
    avain.replace(u'/', u'\\');
    for (QChar &c : avain)
        if (c >= u'a' && c <= u'z')
            c = QChar(char16_t(c.unicode() - 0x20));
    return avain;
}

quint32 tiedoston_crc(const QString &polku, bool &ok)
{
    QFile f(polku);
    ok = f.open(QIODevice::ReadOnly);
    quint32 crc = 0;
    QByteArray puskuri(1 << 16, Qt::Uninitialized);
    while (ok && !f.atEnd()) {
        const qint64 n = f.read(puskuri.data(), puskuri.size());
        if (n < 0)
            ok = false;
        else
            crc = quint32(crc32_z(crc, reinterpret_cast<const Bytef *>(puskuri.constData()), z_size_t(n)));
    }
    return crc;
}

// True when the file holds exactly the member's bytes.
bool sama_kuin_jasen(const QString &polku, const TZLBFileEntry &e)
{
    if (QFileInfo(polku).size() != qint64(e.UncompressedSize))
        return false;
    bool ok = false;
    const quint32 crc = tiedoston_crc(polku, ok);
    return ok && crc == e.CRC32;
}

// The covers an archive holds, by key; empty for a file that is no archive.
QHash<QString, TZLBFileEntry> arkiston_kannet(const QString &fname)
{
    QHash<QString, TZLBFileEntry> out;
    try {
        if (fname.isEmpty() || !QFileInfo(fname).isFile() || !on_arkisto(fname))
            return out;
        TZLBArchive zip;
        zip.OpenArchive(fname);
        for (int i = 0; i < zip.GetFileCount(); ++i) {
            const TZLBFileEntry e = zip.GetFileEntry(i);
            if (on_kansijasen(e.FilePath, e.FileName))
                out.insert(kansiavain(e.FilePath + e.FileName), e);
        }
    } catch (const std::exception &) {
    }
    return out;
}

// The key a file of the program folder would have as a member.
QString avain_tiedostolle(const QString &polku)
{
    const QString suhteellinen = QDir(QFileInfo(qlt::programHome()).canonicalFilePath())
                                     .relativeFilePath(QFileInfo(polku).canonicalFilePath());
    return kansiavain(suhteellinen);
}

// Which cover files this collection may change or delete: every extracted
// cover in data\temp; in the other cover folders a file made since the
// collection was opened, or one that holds exactly the cover of that name in
// the collection's own file (so it can always be extracted again).
class Kansiomistaja {
public:
    bool oma(const QString &polku) const
    {
        const QFileInfo fi(polku);
        if (!fi.isFile() || fi.isSymLink())
            return false;
        const QString kansio = fi.absoluteDir().canonicalPath();
        auto kansiossa = [&](const char *k) { return kansio == QDir(qlt::homePath(QString::fromLatin1(k))).canonicalPath(); };
        if (kansiossa("data/temp"))
            return true;
        if (!kansiossa("data/kannet") && !kansiossa("gfx/kannet"))
            return false;
        return tehty_taman_kokoelman_aikana(polku) || arkistossa(polku);
    }
    // The file holds the cover of its name in the open collection's file.
    bool arkistossa(const QString &polku) const
    {
        if (!m_kannet)
            m_kannet = arkiston_kannet(tietokanta_tiedosto);
        const auto it = m_kannet->constFind(avain_tiedostolle(polku));
        return it != m_kannet->constEnd() && sama_kuin_jasen(polku, *it);
    }

private:
    mutable std::optional<QHash<QString, TZLBFileEntry>> m_kannet;
};

// Extracts a member under a new name in data\temp (its extension kept), for
// a cover whose own place holds another file. The stored path, or empty.
QString pura_uudella_nimella(TZLBArchive &zip, int index, Kansinimet &nimet)
{
    const TZLBFileEntry e = zip.GetFileEntry(index);
    const qsizetype piste = e.FileName.lastIndexOf(u'.');
    const QString paate = piste >= 0 ? e.FileName.mid(piste) : QString();
    const QString kansio = qlt::homePath(QStringLiteral("data/temp"));
    QDir().mkpath(kansio);
    const QString nimi = vapaa_kansi_nimi(nimet, [&](const QString &n) {
        return !QFileInfo::exists(kansio + u'/' + n + paate);
    });
    if (nimi.isEmpty())
        return QString();
    QFile ulos(kansio + u'/' + nimi + paate);
    if (!ulos.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QString();
    bool ok = false;
    try {
        ok = zip.ExtractToStream(index, ulos);
    } catch (const std::exception &) {
        ok = false;
    }
    ulos.close();
    if (!ok || ulos.error() != QFileDevice::NoError) {
        ulos.remove();
        return QString();
    }
    return QString::fromUtf16(kTilapaisetKannet) + nimi + paate;
}

// A write that failed for want of room: a full disk, a full quota, or a file
// larger than the disk or the process may hold.
bool levy_taynna(int virhe)
{
    return virhe == ENOSPC || virhe == EDQUOT || virhe == EFBIG;
}

// Free bytes on the disk of the program folder; negative when unknown.
qint64 vapaa_tila()
{
    if (auto &f = tiedostohookit().vapaa_tila)
        return f();
    if (const QStorageInfo levy(qlt::programHome()); levy.isValid())
        return levy.bytesAvailable();
    return -1;
}

// Writes all bytes to an open file; 0, or the system's error of the write that failed.
int kirjoita_kaikki(QFile &f, QByteArrayView tavut)
{
    const int fd = f.handle();
    qsizetype kirjoitettu = 0;
    while (kirjoitettu < tavut.size()) {
        const ssize_t n = ::write(fd, tavut.data() + kirjoitettu, size_t(tavut.size() - kirjoitettu));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        kirjoitettu += n;
    }
    return 0;
}

// ---------------------------------------------------------------- lines

// Lines end at CR LF or at a lone CR; a lone LF stays in the line. A text
// in memory is read in place; a file is read a block at a time into a buffer
// of its own, so that a large text is never held whole. A line longer than a
// value can be (more than kPisinArvo bytes) comes cut while it is read: its
// line feeds dropped, as they are when it is decoded, and of the rest the
// first kPisinArvo + 1 bytes, so that the one past the longest value tells
// that it was cut. A line returned is valid until the next call.
class Rivilukija {
public:
    explicit Rivilukija(QByteArrayView data) : m_data(data), m_koko(data.size()) {}
    Rivilukija(QIODevice &lahde, qint64 koko) : m_lahde(&lahde), m_koko(koko) {}
    Rivilukija(const Rivilukija &) = delete;
    Rivilukija &operator=(const Rivilukija &) = delete;

    bool eof() { return !m_katsottu && m_pos >= m_data.size() && !lisaa(); }
    // Bytes taken so far, and the size of the whole text.
    qint64 luettu() const { return m_ohitettu + m_pos; }
    qint64 koko() const { return m_koko; }
    QByteArrayView seuraava() { return rivi(true); }
    // The next line, left to be taken.
    QByteArrayView katso() { return rivi(false); }

private:
    static constexpr qsizetype kLohko = 256 * 1024;
    static_assert(kPisinArvo < kLohko / 2, "a line that a value holds fits in the buffer");

    QByteArrayView rivi(bool ota)
    {
        if (!m_katsottu)
            m_rivi = hae();
        m_katsottu = !ota;
        return m_rivi;
    }

    // Takes the next line from the text.
    QByteArrayView hae()
    {
        m_pitka.clear();
        bool pitka = false;
        qsizetype haettu = m_pos;
        qsizetype loppu = -1;
        while (loppu < 0) {
            const char *base = m_data.data();
            const void *cr = haettu < m_data.size()
                ? std::memchr(base + haettu, '\r', size_t(m_data.size() - haettu))
                : nullptr;
            const qsizetype kohta = cr ? static_cast<const char *>(cr) - base : -1;
            // A CR that ends the buffer waits for the byte after it: an LF
            // there belongs to this line end.
            if (kohta >= 0 && kohta + 1 < m_data.size()) {
                loppu = kohta;
                break;
            }
            const qsizetype ennen = kohta >= 0 ? kohta : m_data.size();
            // What a value cannot hold leaves the buffer as it is read.
            if (pitka || ennen - m_pos > kPisinArvo) {
                pitka = true;
                keraa(m_data.sliced(m_pos, ennen - m_pos));
                m_pos = ennen;
            }
            const qsizetype jatko = ennen - m_pos;
            if (!lisaa())
                loppu = ennen;
            else
                haettu = m_pos + jatko;
        }
        QByteArrayView tulos = m_data.sliced(m_pos, loppu - m_pos);
        if (pitka || tulos.size() > kPisinArvo) {
            keraa(tulos);
            tulos = m_pitka;
        }
        m_pos = std::min(loppu + 1, m_data.size());
        if (m_pos < m_data.size() && m_data[m_pos] == '\n')
            ++m_pos;
        return tulos;
    }

    // Adds the bytes of a long line, line feeds left out, while the line holds
    // no more than one past the longest value.
    void keraa(QByteArrayView osa)
    {
        while (!osa.isEmpty() && m_pitka.size() <= kPisinArvo) {
            const qsizetype lf = osa.indexOf('\n');
            const qsizetype ajo = lf < 0 ? osa.size() : lf;
            m_pitka.append(osa.first(std::min(ajo, kPisinArvo + 1 - m_pitka.size())));
            osa = osa.sliced(lf < 0 ? ajo : lf + 1);
        }
    }

    // Moves what is not taken yet to the front of the buffer and reads the
    // next block after it; false at the end of the text.
    bool lisaa()
    {
        if (!m_lahde || m_lopussa)
            return false;
        const qsizetype jaljella = m_data.size() - m_pos;
        if (m_puskuri.isEmpty())
            m_puskuri.resize(kLohko);
        char *alku = m_puskuri.data();
        if (jaljella > 0 && m_pos > 0)
            std::memmove(alku, alku + m_pos, size_t(jaljella));
        m_ohitettu += m_pos;
        m_pos = 0;
        const qint64 saatu = m_lahde->read(alku + jaljella, m_puskuri.size() - jaljella);
        if (saatu <= 0)
            m_lopussa = true;
        m_data = QByteArrayView(alku, jaljella + std::max<qint64>(saatu, 0));
        return saatu > 0;
    }

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    QIODevice *m_lahde = nullptr;
    QByteArray m_puskuri;
    QByteArray m_pitka; // a long line, cut
    QByteArrayView m_rivi;
    bool m_katsottu = false; // m_rivi was looked at and not taken yet
    qint64 m_ohitettu = 0;
    qint64 m_koko = 0;
    bool m_lopussa = false;
};

// A text saved with CR CR LF line ends reads with an empty line after every
// line; the second line of a sound text is never empty.
bool rivit_tuplattu(Rivilukija &r)
{
    if (!r.eof())
        r.seuraava();
    return r.eof() || r.seuraava().isEmpty();
}

QString dekoodaa(QByteArrayView raw)
{
    if (raw.isEmpty())
        return QString();
    if (raw.contains('\n')) {
        QByteArray ilman(raw.toByteArray());
        ilman.replace("\n", "");
        return qlt::fromCp1252(ilman);
    }
    return qlt::fromCp1252(raw);
}

// A line as dekoodaa reads it, cut to kPisinArvo characters; katkaistu is
// set when it was cut.
QString dekoodaa_rajattu(QByteArrayView raw, bool &katkaistu)
{
    QString s = dekoodaa(raw);
    if (s.size() > kPisinArvo) {
        s.truncate(kPisinArvo);
        katkaistu = true;
    }
    return s;
}

// A text of the language that names the file.
QString tiedoston_viesti(const QString &fname, const QString &avain)
{
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%fname%"), fname);
    return kieli.hae_muuttujin(avain);
}

QString pitkat_arvot(const QString &fname)
{
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%fname%"), fname);
    kieli.lisaa_muuttuja(QStringLiteral("%length%"), QString::number(kPisinArvo));
    return kieli.hae_muuttujin(QStringLiteral("Warning.IO.Read.LongValues"));
}

void ilmoita_pitkat_arvot(const QString &fname)
{
    qlt::warningBox(pitkat_arvot(fname));
}

// ---------------------------------------------------------------- what was left out

// The numbers of the cards a message is about: the first ten, then how many more.
QString korttinumerot(const std::vector<qsizetype> &kortit)
{
    constexpr size_t kNaytettavia = 10;
    QStringList numerot;
    for (size_t i = 0; i < std::min(kortit.size(), kNaytettavia); ++i)
        numerot << QString::number(kortit[i]);
    QString teksti = numerot.join(QStringLiteral(", "));
    if (kortit.size() > kNaytettavia) {
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%cardnum%"), teksti);
        kieli.lisaa_muuttuja(QStringLiteral("%count%"), QString::number(kortit.size() - kNaytettavia));
        teksti = kieli.hae_muuttujin(QStringLiteral("IO.Cards.AndMore"));
    }
    return teksti;
}

// The message of one card (key yksi) or of several (key monta, which also
// names their count).
QString korttiviesti(const QString &yksi, const QString &monta, const std::vector<qsizetype> &kortit)
{
    const QString numerot = korttinumerot(kortit);
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%cardnum%"), numerot);
    kieli.lisaa_muuttuja(QStringLiteral("%count%"), QString::number(kortit.size()));
    return kieli.hae_muuttujin(kortit.size() == 1 ? yksi : monta);
}

// Covers that could not be extracted from the open collection's archive.
struct Kansivirheet {
    std::set<qsizetype> kortit; // cards whose cover member could not be extracted
    bool arkisto = false;       // the archive itself could not be opened
};

// Messages gathered while one operation runs, told in one box at its end: a
// file of hundreds of cards never asks for hundreds of answers.
class Huomiot {
public:
    void lisaa(qlt::MsgType tyyppi, const QString &teksti)
    {
        // An error outweighs a warning, and a warning a notice.
        const auto paino = [](qlt::MsgType t) {
            return t == qlt::MsgType::Error ? 2 : t == qlt::MsgType::Warning ? 1 : 0;
        };
        if (m_tekstit.isEmpty() || paino(tyyppi) > paino(m_tyyppi))
            m_tyyppi = tyyppi;
        m_tekstit << teksti;
    }
    void lisaa(const Kansivirheet &v)
    {
        if (v.arkisto)
            lisaa(qlt::MsgType::Error, kieli.hae(QStringLiteral("Error.IO.Read.Corrupted2")));
        if (!v.kortit.empty())
            lisaa(qlt::MsgType::Error,
                  korttiviesti(QStringLiteral("Error.IO.ExtractAllCovers"), QStringLiteral("Error.IO.ExtractAllCoversCards"),
                               std::vector<qsizetype>(v.kortit.begin(), v.kortit.end())));
    }
    void nayta() const
    {
        if (!m_tekstit.isEmpty())
            qlt::ui().messageDlg(m_tekstit.join(QStringLiteral("\r\r")), m_tyyppi, qlt::Buttons::Ok);
    }

private:
    qlt::MsgType m_tyyppi = qlt::MsgType::Information;
    QStringList m_tekstit;
};

// Extracts every missing cover of the open collection from its file; what
// fails is gathered in virheet.
void pura_kannet(bool nayta_progress, Kansivirheet &virheet);

// Line feeds inside a line are dropped when it is read; a text line is told
// from the marker at its first bytes.
bool on_loppumerkki(QByteArrayView raw)
{
    const QByteArrayView merkki(kSeuraavaKortti);
    qsizetype j = 0;
    for (const char c : raw) {
        if (c == '\n')
            continue;
        if (j == merkki.size() || c != merkki[j])
            return false;
        ++j;
    }
    return j == merkki.size();
}

// ---------------------------------------------------------------- card layout

// The text field of a card line (1..56), or nullptr for the other lines.
template <class K>
auto tekstikentta(K &k, int rivi) -> decltype(&k.nimi)
{
    switch (rivi) {
    case 1: return &k.nimi;
    case 2: return &k.luokitus;
    case 3: return &k.maa;
    case 4: return &k.kasetilla;
    case 5: return &k.aani;
    case 6: return &k.paanayttelijat;
    case 7: return &k.ohjaaja;
    case 8: return &k.juoni;
    case 9: return &k.kuvasuhde;
    case 10: return &k.sijainti;
    case 11: return &k.lainassa;
    case 12: return &k.formaatti;
    case 13: return &k.kesto;
    case 14: return &k.vuosi;
    case 15: return &k.varit;
    case 16: return &k.arvosana;
    case 17: return &k.lisatieto[0];
    case 18: return &k.lisatieto_nimi[0];
    case 35: return &k.kansikuva;
    case 36: return &k.imdb_koodi;
    case 37: return &k.nauhan_pituus;
    case 38: return &k.kommentit;
    case 48: return &k.extra_info;
    case 51: return &k.kansi_url;
    case 52: return &k.imdb_arvosana;
    case 53: return &k.alkup_nimi;
    case 54: return &k.region;
    case 55: return &k.dvd_tyyppi;
    default: break;
    }
    if (rivi >= 19 && rivi <= 34) {
        const size_t i = size_t((rivi - 19) / 2 + 1);
        return (rivi % 2) ? &k.lisatieto[i] : &k.lisatieto_nimi[i];
    }
    return nullptr;
}

bool tyhjaksi_luettava(const QString &s)
{
    static const QString kEiMaaritelty = QStringLiteral("Ei määritelty!");
    if (s.size() == 8 && s.startsWith(u"Custom") && s.endsWith(u':'))
        return s[6] >= u'1' && s[6] <= u'4';
    return s == kEiMaaritelty;
}

// What a collection may cost, counted as the allocator gives it out: a card
// object takes about a kilobyte whatever its text, each string a header
// besides its characters, each loan history entry a string and its place in
// the list. A real collection costs a few times its text.
constexpr qint64 kKortinHinta = qint64(sizeof(TKortti)) + 64;
// The block of additional fields 1..8 that a card gets once one of them is set.
constexpr qint64 kLisakenttienHinta = qint64(8 * sizeof(QString)) + 16;
constexpr qint64 kJononHinta = 32;
constexpr qint64 kHintaaTekstitavua = 16;
constexpr qint64 kHintaaAluksi = qint64(16) << 20;
// Cards and the text read for them may together cost this many bytes a byte
// of the file they came from, beyond a first allowance, and at least what
// they may from a file of ten million bytes: so a small file fills no memory,
// and a collection the program writes into a small file still opens (the
// writer pads a file that would be smaller, see kirjoitettava_koko).
constexpr qint64 kHintaaTiedostotavua = 16;
constexpr qint64 kTiedostonHintaAluksi = qint64(192) << 20;
constexpr qint64 kTiedostonHintaAinakin = kTiedostonHintaAluksi + kHintaaTiedostotavua * 10'000'000;
// The text member can be no bigger than this: the reader holds it, and the
// cards made of it, in memory.
constexpr qint64 kTekstiEnintaan = qint64(256) * 1024 * 1024;
// Room for the header of a written text.
constexpr qint64 kOtsakeEnintaan = 256;

qint64 tiedoston_hinta_enintaan(qint64 tiedoston_koko)
{
    return std::max(kTiedostonHintaAinakin, kTiedostonHintaAluksi + kHintaaTiedostotavua * std::max<qint64>(tiedoston_koko, 0));
}

// The least size of a file whose cards and text cost hinta; 0 when any size will do.
qint64 kirjoitettava_koko(qint64 hinta)
{
    if (hinta <= kTiedostonHintaAinakin)
        return 0;
    return (hinta - kTiedostonHintaAluksi + kHintaaTiedostotavua - 1) / kHintaaTiedostotavua;
}

// The program writes loan history entries of a dozen characters and more,
// which cost four or five times their text; thousands of empty or short
// entries in a line cost ten to twenty-four times it, and are no history the
// program wrote (beyond a first allowance for a few short ones).
constexpr qint64 kHistorianHintaaTavua = 8;
constexpr qint64 kHistorianHintaAluksi = 1024;

qint64 jonon_hinta(const QString &s)
{
    return s.isEmpty() ? 0 : kJononHinta + 2 * qint64(s.size());
}

// Texts the card reader needs for every card, looked up once per read.
struct Lukuyhteys {
    QString script;
    QString scriptNotDefined;
    bool yhdista = false;
    QSet<QString> kaytetyt_kannet; // merge: covers of the open cards
    bool katkaistu = false;        // a value was cut to kPisinArvo
    bool kansi_ohitettu = false;   // a cover path outside the cover folders was dropped
    std::vector<qsizetype> ilman_kantta; // merge: cards that lost a cover an earlier card has
    // The previous card's value per line and the bytes it was read from, so
    // that a line equal to the one before is neither decoded nor stored again.
    // Lines longer than a value can be are not kept.
    struct Raaka {
        std::string tavut;
        bool kelpaa = true;
    };
    std::array<QString, kKorttiRiveja + 1> edellinen;
    std::array<Raaka, kKorttiRiveja + 1> edellinen_raaka;
    // Short values of the lines that repeat across a collection (formats,
    // genres, years, labels ...), one string each however many cards hold them.
    QHash<QByteArray, QString> yhteiset;
    std::array<int, kKorttiRiveja + 1> yhteisia{};
    // A loan history that costs more than kHistorianHintaaTavua times its
    // line (beyond the first allowance) was read.
    bool kallis_historia = false;
};

// Lines whose short values recur from card to card; titles, people, plots,
// numbers and paths are mostly the card's own.
constexpr bool toistuva_rivi(int rivi)
{
    switch (rivi) {
    case 1: case 4: case 6: case 8: case 17: case 35: case 36: case 38: case 48: case 51: case 53: case 56:
        return false;
    default:
        // Values of the additional fields 1..8.
        return !(rivi >= 19 && rivi <= 33 && rivi % 2);
    }
}
constexpr qsizetype kYhteinenEnintaan = 32; // bytes of a shared value
constexpr int kYhteisiaRivilla = 1024;      // distinct shared values per line

// The value of a card line, kept as the line's latest value until the next
// card, or nullptr at an end marker. jaettu tells that it is a string already
// held (the previous card's value of the line or a shared one), which costs
// nothing more. A value equal to the previous card's is not even copied.
const QString *lue_arvo(QByteArrayView raw, int rivi, Lukuyhteys &y, bool &jaettu)
{
    QString &edellinen = y.edellinen[size_t(rivi)];
    Lukuyhteys::Raaka &raaka = y.edellinen_raaka[size_t(rivi)];
    jaettu = raaka.kelpaa && raw == QByteArrayView(raaka.tavut);
    if (jaettu)
        return &edellinen;
    const auto muista = [&] {
        raaka.kelpaa = raw.size() <= kPisinArvo;
        if (raaka.kelpaa)
            raaka.tavut.assign(raw.data(), size_t(raw.size()));
    };
    if (on_loppumerkki(raw))
        return nullptr;
    const bool toistuva = !raw.isEmpty() && raw.size() <= kYhteinenEnintaan && toistuva_rivi(rivi);
    if (toistuva) {
        const auto it = y.yhteiset.constFind(QByteArray::fromRawData(raw.data(), raw.size()));
        if (it != y.yhteiset.cend()) {
            jaettu = true;
            muista();
            edellinen = it.value();
            return &edellinen;
        }
    }
    QString s = dekoodaa_rajattu(raw, y.katkaistu);
    if (tyhjaksi_luettava(s))
        s.clear();
    muista();
    if (toistuva && y.yhteisia[size_t(rivi)] < kYhteisiaRivilla) {
        ++y.yhteisia[size_t(rivi)];
        y.yhteiset.insert(raw.toByteArray(), s);
    }
    edellinen = std::move(s);
    return &edellinen;
}

void aseta_kansi(TKortti &k, QString polku, TOmaList &list, Lukuyhteys &y)
{
    if (!polku.isEmpty() && !on_kansipolku(polku)) {
        debuggaa(QStringLiteral("Kansikuvan polku ohitetaan, se ei ole kansikuvakansiossa: ") + polku);
        polku.clear();
        y.kansi_ohitettu = true;
    }
    if (y.yhdista && !polku.isEmpty() && y.kaytetyt_kannet.contains(polku)) {
        y.ilman_kantta.push_back(list.count());
        polku.clear();
    }
    k.kansikuva = polku;
}

// Reads one card block; returns the card after its end marker, the 1000th
// line or the end of the text, or nullptr for a block that sets no field
// (end markers alone, empty lines): such a block holds no card.
std::unique_ptr<TKortti> lue_kortti(Rivilukija &r, TOmaList &list, Lukuyhteys &y)
{
    // An end marker alone is the commonest block of a hostile text: it costs
    // no card object.
    if (!r.eof() && on_loppumerkki(r.katso())) {
        r.seuraava();
        return nullptr;
    }
    auto kortti = std::make_unique<TKortti>();
    TKortti &k = *kortti;
    int rivi = 0;
    bool asetettu = false;
    while (!r.eof()) {
        const QByteArrayView raw = r.seuraava();
        ++rivi;
        if (rivi > kKorttiRiveja) {
            if (rivi >= kMaxKorttiRivi || on_loppumerkki(raw))
                break;
            continue;
        }
        bool jaettu = false;
        const QString *arvo = lue_arvo(raw, rivi, y, jaettu);
        if (!arvo)
            break;
        const QString &s = *arvo;
        asetettu = asetettu || !s.isEmpty();

        if (rivi >= 39 && rivi <= 47) {
            k.extrat[size_t(rivi - 39)] = (s == u"TRUE");
            continue;
        }
        switch (rivi) {
        case 18:
            k.lisatieto_nimi[0] = (s.isEmpty() || s == y.scriptNotDefined) ? y.script : s;
            continue;
        case 35:
            aseta_kansi(k, s, list, y);
            continue;
        case 49:
            k.muistionakyma = qlt::leadingValue(s);
            continue;
        case 50:
            k.hae_kansi = s.isEmpty() ? !k.imdb_koodi.isEmpty() : (s == u"TRUE");
            continue;
        case 51:
            k.kansi_url = sisaltaa(QStringLiteral("gfx\\kannet"), s) ? QString() : s;
            continue;
        case 56: {
            // Each entry is a string of its own, however the line was shared.
            k.lainahistoria = qlt::commaTextSplit(s);
            qint64 historia = qint64(k.lainahistoria.size()) * qint64(sizeof(QString));
            for (const QString &merkinta : std::as_const(k.lainahistoria))
                historia += jonon_hinta(merkinta);
            y.kallis_historia = y.kallis_historia || historia > kHistorianHintaaTavua * qint64(s.size()) + kHistorianHintaAluksi;
            continue;
        }
        default:
            break;
        }
        // The card's fields start empty; an empty value is not written, so
        // that the additional fields get no block for nothing.
        if (s.isEmpty())
            continue;
        if (QString *kentta = tekstikentta(k, rivi))
            *kentta = s;
    }
    if (!asetettu)
        return nullptr;
    return kortti;
}

// What a collection costs and the text the writer makes of its cards.
struct Kokoelman_koko {
    qint64 hinta = 0;
    qint64 teksti = 0;
    Kokoelman_koko &operator+=(const Kokoelman_koko &o)
    {
        hinta += o.hinta;
        teksti += o.teksti;
        return *this;
    }
};

// What a card costs as it is held, whatever strings it shares with other cards.
qint64 kortin_hinta(const TKortti &k)
{
    qint64 hinta = kKortinHinta;
    for (int rivi = 1; rivi <= kKorttiRiveja; ++rivi)
        if (const QString *kentta = tekstikentta(k, rivi))
            hinta += jonon_hinta(*kentta);
    hinta += (k.lisatieto.muut_varattu() ? kLisakenttienHinta : 0) + (k.lisatieto_nimi.muut_varattu() ? kLisakenttienHinta : 0);
    hinta += qint64(k.lainahistoria.size()) * qint64(sizeof(QString));
    for (const QString &merkinta : k.lainahistoria)
        hinta += jonon_hinta(merkinta);
    return hinta;
}

// What the cards of a list will cost once their written text is read back:
// an empty script label is read as the label of the language.
qint64 kokoelman_hinta_luettuna(const TOmaList &list)
{
    const QString skripti = kieli.hae(QStringLiteral("Main.Script"));
    const QString maarittelematon = kieli.hae(QStringLiteral("Main.ScriptNotDefined"));
    qint64 hinta = 0;
    for (qsizetype i = 1; i < list.count(); ++i) {
        const QString &nimi = list[i].lisatieto_nimi[0];
        hinta += kortin_hinta(list[i]);
        if (nimi.isEmpty() || nimi == maarittelematon)
            hinta += jonon_hinta(skripti) - jonon_hinta(nimi);
    }
    return hinta;
}

// A card as it is held and as it is written.
Kokoelman_koko kortin_koko(const TKortti &k) { return {kortin_hinta(k), kirjoitetun_kortin_koko(k)}; }

Kokoelman_koko kokoelman_koko(const TOmaList &list)
{
    Kokoelman_koko koko;
    for (qsizetype i = 1; i < list.count(); ++i)
        koko += kortin_koko(list[i]);
    return koko;
}

enum class Luku { Luettu, Vaurioitunut, LiianSuuri };

// The bounds of a read. A file's own cards cost no more than
// kHintaaTekstitavua times the text the program writes of them, nor times the
// text read for them, beyond a first allowance; with that text they cost no
// more than the file's size allows (tiedoston_hinta_enintaan). A file whose
// cards do not is no collection the program wrote. The cards and the text of
// what is read, with the cards already open for a merge, stay within the cap
// of a text and within the same ratio, or the collection could not be saved
// and opened again. Each bound is one the program's own file of those cards
// keeps: its text is what the writer makes of them, and the writer gives the
// file the size they need.
class Korttibudjetti {
public:
    explicit Korttibudjetti(qint64 tiedoston_koko, Kokoelman_koko avoinna = {})
        : m_hinta_enintaan(tiedoston_hinta_enintaan(tiedoston_koko)), m_kaikki(avoinna)
    {
    }
    // luettu: the bytes of text read so far, this card's included.
    Luku lisaa(const TKortti &k, qint64 luettu)
    {
        const Kokoelman_koko koko = kortin_koko(k);
        m_oma += koko;
        m_kaikki += koko;
        if (!suhteessa(m_oma) || !suhteessa({m_oma.hinta, luettu}) || m_oma.hinta + luettu > m_hinta_enintaan)
            return Luku::Vaurioitunut;
        if (m_kaikki.teksti + kOtsakeEnintaan > kTekstiEnintaan || !suhteessa(m_kaikki))
            return Luku::LiianSuuri;
        return Luku::Luettu;
    }

private:
    static bool suhteessa(const Kokoelman_koko &k) { return k.hinta <= kHintaaTekstitavua * k.teksti + kHintaaAluksi; }

    qint64 m_hinta_enintaan;
    Kokoelman_koko m_oma;
    Kokoelman_koko m_kaikki;
};

// Reads every card block of the text into list, or, unless pida, only counts
// them into kortteja; stops at the first card the budget refuses (list then
// holds what was read so far).
Luku lue_kortit(Rivilukija &r, TOmaList &list, Lukuyhteys &y, Korttibudjetti &budjetti, bool pida = true,
                qsizetype *kortteja = nullptr)
{
    while (!r.eof()) {
        std::unique_ptr<TKortti> kortti = lue_kortti(r, list, y);
        if (!kortti)
            continue;
        if (y.kallis_historia)
            return Luku::Vaurioitunut;
        if (const Luku tulos = budjetti.lisaa(*kortti, r.luettu()); tulos != Luku::Luettu)
            return tulos;
        if (kortteja)
            ++*kortteja;
        if (!pida)
            continue;
        TKortti &k = list.add(std::move(kortti));
        if (y.yhdista && !k.kansikuva.isEmpty())
            y.kaytetyt_kannet.insert(k.kansikuva);
    }
    return Luku::Luettu;
}

// ---------------------------------------------------------------- reader

// A read that fails leaves the list as it was: the open collection stays
// open, and its file is never written over with what was not read.
void korruptoitunut()
{
    qlt::errorBox(kieli.hae(QStringLiteral("Error.IO.Read.Corrupted")));
    kutsu(tiedostohookit().updatefields);
}

QString kansilahdepolku();

void poista_avattu()
{
    const QString p = avattuPolku();
    if (QFile::exists(p))
        QFile::remove(p);
    QFile::remove(kansilahdepolku());
}

// Files written before 1.37 kept covers in "gfx\kannet" and the original
// title and the DVD region inside other fields.
void muunna_vanha(const QString &fname, bool normaali, TOmaList &list, qsizetype eka, Kansivirheet &kansivirheet)
{
    debuggaa_aina(QStringLiteral("Päivitetään tietokantaa v1.36->v1.37 .. gfx\\kannet -> data\\temp"));
    // The covers the conversion moves are those of the file just opened; a
    // merge extracted its own, and the shared database needs none.
    if (normaali) {
        tietokanta_tiedosto = fname;
        pura_kannet(false, kansivirheet);
    }
    static const QString kVanha = QStringLiteral("gfx\\kannet");
    static const QString kUusi = QStringLiteral("data\\temp");
    std::optional<Kansinimet> kaytetyt_nimet;
    for (qsizetype i = eka; i < list.count(); ++i) {
        TKortti &k = list[i];
        if (!k.kansikuva.isEmpty() && sisaltaa(kVanha, k.kansikuva)) {
            QString uusi = k.kansikuva;
            uusi.replace(kVanha, kUusi, Qt::CaseInsensitive);
            const auto vanhaPolku = tiedostopolku(k.kansikuva);
            auto uusiPolku = tiedostopolku(uusi);
            if (vanhaPolku && uusiPolku && QFileInfo(*vanhaPolku).isFile()) {
                QDir().mkpath(QFileInfo(*uusiPolku).absolutePath());
                // Another cover there keeps its place: this one gets a name of its own.
                if (QFileInfo::exists(*uusiPolku)) {
                    const QString paate = QFileInfo(*uusiPolku).fileName().contains(u'.')
                                              ? u'.' + QFileInfo(*uusiPolku).suffix()
                                              : QString();
                    const QString kansio = QFileInfo(*uusiPolku).absolutePath();
                    if (!kaytetyt_nimet)
                        kaytetyt_nimet.emplace(list);
                    const QString nimi = vapaa_kansi_nimi(*kaytetyt_nimet, [&](const QString &n) {
                        return !QFileInfo::exists(kansio + u'/' + n + paate);
                    });
                    uusi = nimi.isEmpty() ? QString() : QString::fromUtf16(kTilapaisetKannet) + nimi + paate;
                    uusiPolku = nimi.isEmpty() ? std::nullopt : tiedostopolku(uusi);
                }
                // A file this collection did not extract is the user's: it is copied, never moved.
                const bool oma = tehty_taman_kokoelman_aikana(*vanhaPolku);
                if (uusiPolku && !(oma ? korvaa_tiedosto_uutena(*vanhaPolku, *uusiPolku) : QFile::copy(*vanhaPolku, *uusiPolku)))
                    uusi.clear();
            }
            k.kansikuva = uusi;
        }
        const QString nimi = k.nimi.trimmed();
        k.alkup_nimi = sulkeissa_oleva(nimi);
        k.nimi = poista_sulkeet(nimi);
        if (k.alkup_nimi == k.nimi)
            k.alkup_nimi.clear();
        if (sisaltaa(QStringLiteral("DVD R"), k.formaatti)) {
            const qsizetype r = k.formaatti.indexOf(u'R');
            k.region = k.formaatti.mid(r < 0 ? 0 : r);
            k.formaatti = QStringLiteral("DVD");
        }
    }
    QDir koti(qlt::programHome());
    koti.rmdir(QStringLiteral("gfx/kannet"));
    koti.rmdir(QStringLiteral("gfx"));
}

// How many covers one read extracts from a file of this size. Every cover
// is a file of its own, and creating one costs the same whatever it holds:
// a real cover takes kilobytes, so a real collection of any size stays well
// within this, while a small file of thousands of tiny members would make
// a read write thousands of files.
constexpr qint64 kKansiaAluksi = 1000;
constexpr qint64 kTavujaKannelle = 2048;

qint64 kansibudjetti(const QString &fname)
{
    return kKansiaAluksi + std::max<qint64>(QFileInfo(fname).size(), 0) / kTavujaKannelle;
}

// The covers a read left in the open collection's file for its cards to
// take when they need them: the file, or empty when there are none.
QString &kannet_jaivat_tiedostoon()
{
    static QString tiedosto;
    return tiedosto;
}

struct Kansipurku {
    QSet<QString> epaonnistuneet; // lower case, backslashes
    QSet<QString> jaaneet;        // named members the budget left in the archive, by kansiavain
    QHash<QString, int> paikat;   // cover members per place on a case-blind disk
};

// Gives the cards from eka on the covers the archive holds for them. A cover
// whose place already holds another file (a cover of the open collection or
// of the user's other collections) is extracted under a new name and its
// cards point there; nothing that is there is replaced. Reports the keys
// (lower case, backslashes) of the covers that could not be extracted, and
// those that the cards name but that were left in the archive once enintaan
// members had been handled.
// kaikki: every cover member, not only those the cards name.
Kansipurku pura_korttien_kannet(TZLBArchive &zip, TOmaList &list, qsizetype eka, bool kaikki, qint64 enintaan)
{
    Kansipurku tulos;
    QSet<QString> &epaonnistuneet = tulos.epaonnistuneet;
    QHash<QString, QString> uudet; // key -> the stored path it went to
    QSet<QString> nimetyt;
    // The names the cards use, made once and only when a cover needs a new one.
    std::optional<Kansinimet> kaytetyt_nimet;
    for (qsizetype i = eka; i < list.count(); ++i)
        if (!list[i].kansikuva.isEmpty())
            nimetyt.insert(kansiavain(list[i].kansikuva));
    for (int j = 0; j < zip.GetFileCount(); ++j) {
        const TZLBFileEntry e = zip.GetFileEntry(j);
        if (!on_kansijasen(e.FilePath, e.FileName))
            continue;
        const QString avain = e.FilePath + e.FileName;
        const QString kavain = kansiavain(avain);
        if (!kaikki && !nimetyt.contains(kavain))
            continue;
        ++tulos.paikat[kavain.toCaseFolded()];
        if (enintaan <= 0) {
            if (nimetyt.contains(kavain))
                tulos.jaaneet.insert(kavain);
            continue;
        }
        --enintaan;
        const auto paikka = tiedostopolku(avain);
        try {
            if (paikka && QFileInfo::exists(*paikka)) {
                if (!nimetyt.contains(kavain) || sama_kuin_jasen(*paikka, e))
                    continue;
                if (!kaytetyt_nimet)
                    kaytetyt_nimet.emplace(list);
                const QString uusi = pura_uudella_nimella(zip, j, *kaytetyt_nimet);
                if (uusi.isEmpty())
                    throw qlt::IoError(QStringLiteral("no new name"));
                uudet.insert(kavain, uusi);
            } else {
                // The archive removes what it wrote of a member it could not finish.
                zip.ExtractFile(qlt::programHome(), avain);
            }
        } catch (const std::exception &) {
            debuggaa_aina(QStringLiteral("Jäsentä ei saatu purettua: ") + avain);
            epaonnistuneet.insert(pienet_kirjaimet(QString(avain).replace(u'/', u'\\')));
        }
    }
    for (qsizetype i = eka; i < list.count(); ++i) {
        TKortti &k = list[i];
        if (const auto it = uudet.constFind(kansiavain(k.kansikuva)); !k.kansikuva.isEmpty() && it != uudet.constEnd())
            k.kansikuva = *it;
    }
    return tulos;
}

// Opens an archive with the program's component, its window handlers
// detached while it works.
template <class F>
auto avoimessa_arkistossa(const QString &fname, F &&tyo) -> decltype(tyo(Zip()))
{
    TZLBArchive &zip = Zip();
    zip.OnProgress = nullptr;
    zip.OnFileExtracted = nullptr;
    decltype(tyo(zip)) tulos{};
    try {
        zip.OpenArchive(fname);
        tulos = tyo(zip);
        zip.CloseArchive();
    } catch (const std::exception &) {
        if (zip.IsOpen())
            zip.CloseArchive();
        debuggaa(QStringLiteral("Kansikuvia ei saatu purettua: ") + fname);
    }
    kiinnita_zip_kasittelijat();
    return tulos;
}

// The covers of merged cards are in the merged archive only; the open
// collection's archive, where later saves look for them, does not hold them.
Kansipurku pura_liitetyt_kannet(const QString &fname, TOmaList &list, qsizetype eka)
{
    return avoimessa_arkistossa(fname, [&](TZLBArchive &zip) {
        return pura_korttien_kannet(zip, list, eka, false, kansibudjetti(fname));
    });
}

int io_virhenumero(const QString &polku)
{
    return QFileInfo::exists(polku) ? 5 : 2;
}

// True when the archive holds a member that is neither the text nor a cover.
bool vieraita_jasenia(const TZLBArchive &zip)
{
    for (int i = 0; i < zip.GetFileCount(); ++i)
        if (!on_kokoelman_jasen(zip.GetFileEntry(i)))
            return true;
    return false;
}

// The bytes the covers a read extracts from an archive take, those already
// on the disk left out: the first enintaan covers.
qint64 puuttuvien_kansien_koko(const TZLBArchive &zip, qint64 enintaan)
{
    qint64 koko = 0;
    for (int i = 0; i < zip.GetFileCount() && enintaan > 0; ++i) {
        const TZLBFileEntry e = zip.GetFileEntry(i);
        if (!on_kansijasen(e.FilePath, e.FileName))
            continue;
        --enintaan;
        if (!kansi_olemassa(e.FilePath + e.FileName))
            koko += e.UncompressedSize;
    }
    return koko;
}

// Extracts the covers of the archive, one at a time, so that one damaged
// member does not keep the others back, as many as one read may; other
// members stay in the archive.
Kansipurku pura_jasenet(const QString &fname, TOmaList &list, qsizetype eka)
{
    return avoimessa_arkistossa(fname, [&](TZLBArchive &zip) {
        return pura_korttien_kannet(zip, list, eka, true, kansibudjetti(fname));
    });
}

// The session's end keeps the open collection's text as the working text and
// names, in a file of its own beside it, the collection file whose covers
// were never extracted. No text read from a file can name one: the note
// counts only for the very text it was written with, and only while the file
// it names is still the collection that was open (its size and its trailer,
// which holds the CRC of the whole file).
QString kansilahdepolku() { return qlt::homePath(QString::fromUtf16(kKansilahde)); }

quint32 tavujen_crc(QByteArrayView tavut)
{
    return quint32(crc32_z(0, reinterpret_cast<const Bytef *>(tavut.data()), z_size_t(tavut.size())));
}

// What tells a collection file from another: its size and its last 36 bytes.
QByteArray tiedoston_tunniste(const QString &polku)
{
    QFile f(polku);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 36 || !f.seek(f.size() - 36))
        return QByteArray();
    return QByteArray::number(f.size()) + ':' + f.read(36).toHex();
}

// The note of the session's end: the named file and its identity, then the CRC of the text.
QByteArray kansilahteen_merkinta(const QString &lahde, QByteArrayView teksti)
{
    const QString polku = QFileInfo(lahde).absoluteFilePath();
    return polku.toUtf8().toHex() + "\n" + tiedoston_tunniste(polku) + "\n" + QByteArray::number(tavujen_crc(teksti), 16) + "\n";
}

// The file the recovered text's covers come from: for the text that the
// session's end kept, the collection that was open then, and none when
// another file has taken its place; for any other text (an interrupted read
// or save), the file being opened. Empty when that is no archive.
QString palautuksen_kansilahde(const QString &teksti, const QString &fname)
{
    QString lahde = fname;
    QFile merkinta(kansilahdepolku());
    QFile f(teksti);
    if (merkinta.open(QIODevice::ReadOnly) && f.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> rivit = merkinta.read(64 * 1024).split('\n');
        const QByteArray tekstin_crc = QByteArray::number(tavujen_crc(f.readAll()), 16);
        if (rivit.size() >= 3 && rivit[2] == tekstin_crc) {
            const QString nimetty = QString::fromUtf8(QByteArray::fromHex(rivit[0]));
            const QByteArray tunniste = nimetty.isEmpty() ? QByteArray() : tiedoston_tunniste(nimetty);
            lahde = !tunniste.isEmpty() && tunniste == rivit[1] ? nimetty : QString();
        }
    }
    try {
        if (!lahde.isEmpty() && QFileInfo(lahde).isFile() && on_arkisto(lahde))
            return lahde;
    } catch (const std::exception &) {
    }
    return QString();
}

// The recovered text never takes the place of a file the user may have kept
// working in: resume.qlt, else the first free one of resume2.qlt, resume3.qlt ...
QString vapaa_palautusnimi()
{
    auto vapaa = [](const QString &p) { return !QFileInfo(p).exists() && !QFileInfo(p).isSymLink(); };
    const QString resume = qlt::homePath(QString::fromUtf16(kResume));
    if (vapaa(resume))
        return resume;
    const QFileInfo fi(resume);
    for (int n = 2;; ++n) {
        const QString p = fi.path() + u'/' + fi.completeBaseName() + QString::number(n) + u'.' + fi.suffix();
        if (vapaa(p))
            return p;
    }
}

// Keeps the working text under a name that does not exist yet. The text
// starts with no marker and would pass for an archive at a later open, so the
// marker line goes first.
bool tee_palautustiedosto(const QString &avattu, const QString &resume)
{
    QFile sisaan(avattu);
    if (sisaan.open(QIODevice::ReadOnly)) {
        const QByteArray teksti = sisaan.readAll();
        sisaan.close();
        const QString tyo = resume + QStringLiteral(".uusi$$$");
        QSaveFile ulos(tyo);
        if (ulos.open(QIODevice::WriteOnly)) {
            const QByteArray merkki = teksti.startsWith("Hae Quillo") ? QByteArray() : QByteArray("Hae Quillotheque\r\n");
            if (qlt::writeAndCommit(ulos, merkki + teksti)) {
                if (korvaa_tiedosto_uutena(tyo, resume)) {
                    QFile::remove(avattu);
                    return true;
                }
                QFile::remove(tyo);
                return false;
            }
        }
    }
    return korvaa_tiedosto_uutena(avattu, resume);
}

// Extracts from the archive fname the covers of the cards from eka on that
// are not in their places, as many as one read may, the busy window shown
// while it works; a file that is there stays as it is. Returns how many
// cards lost their cover for that.
qsizetype pura_puuttuvat_kannet(const QString &fname, TOmaList &list, qsizetype eka, Kiireikkuna &kiire)
{
    auto puuttuu = [&](qsizetype i) {
        const QString &kansi = list[i].kansikuva;
        return !kansi.isEmpty() && on_kansipolku(kansi) && !kansi_olemassa(kansi);
    };
    bool jotain = false;
    for (qsizetype i = eka; i < list.count() && !jotain; ++i)
        jotain = puuttuu(i);
    if (!jotain)
        return 0;
    kiire.avaa();
    kasittele_viestit();
    qint64 enintaan = kansibudjetti(fname);
    qsizetype jaaneet = 0;
    avoimessa_arkistossa(fname, [&](TZLBArchive &zip) {
        for (qsizetype i = eka; i < list.count(); ++i) {
            // Two cards may share a cover.
            if (!puuttuu(i) || zip.FindFile(list[i].kansikuva) < 0)
                continue;
            if (enintaan-- <= 0) {
                list[i].kansikuva.clear();
                ++jaaneet;
                continue;
            }
            try {
                zip.ExtractFile(qlt::programHome(), list[i].kansikuva);
            } catch (const std::exception &) {
                debuggaa_aina(QStringLiteral("Jäsentä ei saatu purettua: ") + list[i].kansikuva);
            }
        }
        return true;
    });
    return jaaneet;
}

// palautus: the working text of an interrupted read or write, kept as
// resume.qlt (or a free name beside it); it is plain text and refers to covers
// in data\temp, and those missing there come from the archive kansilahde.
// A normal open reads into a list of its own and takes the open collection's
// place only when the whole text was read.
void lue(const QString &fname, bool yhdista, bool sisainen, TOmaList &list, bool palautus,
         const QString &kansilahde = QString())
{
    auto &h = tiedostohookit();
    const bool normaali = !yhdista && !sisainen;

    if (fname.isEmpty()) {
        qlt::errorBox(QStringLiteral("Error, lue_tiedosto did not get fname parameter! Aborting..."));
        return;
    }
    if (!QFileInfo(fname).isFile()) {
        qlt::errorBox(tiedoston_viesti(fname, QStringLiteral("Error.IO.Read.FileNotExists")));
        return;
    }

    if (!palautus) {
        const QString avattu = avattuPolku();
        if (QFile::exists(avattu)) {
            const QString resume = vapaa_palautusnimi();
            kieli.tyhjenna_muuttujat();
            kieli.lisaa_muuttuja(QStringLiteral("%fname%"), QFileInfo(resume).fileName());
            const int vastaus = qlt::ui().messageDlg(kieli.hae_muuttujin(QStringLiteral("IO.Read.CrashRecovery")),
                                                     qlt::MsgType::Error, qlt::Buttons::YesNo);
            if (vastaus == qlt::mrYes) {
                const QString lahde = palautuksen_kansilahde(avattu, fname);
                QFile::remove(kansilahdepolku());
                if (!tee_palautustiedosto(avattu, resume)) {
                    // The working text stays for the next read to offer.
                    kieli.tyhjenna_muuttujat();
                    kieli.lisaa_muuttuja(QStringLiteral("%fname%"), resume);
                    qlt::errorBox(kieli.hae_muuttujin(QStringLiteral("Error.IO.Write.FileReadOnly")));
                    return;
                }
                // While the shared database loads, the open collection and
                // its file name stay as they are.
                lue(resume, false, sisainen, list, true, lahde);
                return;
            }
            poista_avattu();
            if (QFile::exists(avattu))
                qlt::ui().showMessage(QStringLiteral("Error while accessing file, reboot your machine!"));
        }
    }

    // From here on a working text is this read's own, and goes with it
    // however the read ends.
    struct Tyotiedosto {
        bool oma;
        ~Tyotiedosto()
        {
            if (oma)
                poista_avattu();
        }
    } tyotiedosto{!palautus};

    TOmaList uusi;
    TOmaList &kohde = normaali ? uusi : list;
    if (normaali)
        uusi.add(luo_nollakortti());

    // The shared database is only searched by name: none of its covers is
    // extracted.
    const bool kannet_heti = asetukset_form().avaa_kannet_heti.value() && !sisainen;
    Kiireikkuna kiire(kannet_heti);
    if (kannet_heti)
        kasittele_viestit();

    // Archive phase: the text member first; the covers only once it was read.
    // What unpacking needs is checked against the free space first: a disk
    // too full to take it is told as such, never as a damaged file.
    bool arkisto = false;
    bool vieraita = false;
    if (!palautus) {
        enum class Tulos { Luettu, Vaurioitunut, EiTilaa } tulos = Tulos::Luettu;
        struct Tilanpuute {};
        bool tila_vahissa = false;
        TZLBArchive &zip = Zip();
        try {
            arkisto = on_arkisto(fname);
            const qint64 tiedoston_koko = QFileInfo(fname).size();
            qint64 teksti = tiedoston_koko;
            qint64 purettava = 0;
            if (arkisto) {
                debuggaa(QStringLiteral("[ZIP opened]"));
                zip.OnProgress = nullptr;
                zip.OnFileExtracted = nullptr;
                // The whole file's check runs while the text is extracted;
                // nothing of the text is read before it has passed.
                zip.OpenArchiveCheckingLater(fname);
                vieraita = vieraita_jasenia(zip);
                const int jasen = zip.FindFile(QString::fromUtf16(kAvattu));
                teksti = jasen >= 0 ? qint64(zip.GetFileEntry(jasen).UncompressedSize) : 0;
                if (teksti > kTekstiEnintaan)
                    throw qlt::IoError(QStringLiteral("text member too big"));
                purettava = teksti + (kannet_heti ? puuttuvien_kansien_koko(zip, kansibudjetti(fname)) : 0);
            }
            // Unpacking first, then room to save again: a working text and a new file.
            const qint64 vapaana = vapaa_tila();
            if (vapaana >= 0 && vapaana < purettava)
                throw Tilanpuute{};
            tila_vahissa = vapaana >= 0 && vapaana < purettava + teksti + tiedoston_koko;
            if (arkisto) {
                zip.ExtractFile(qlt::programHome(), QString::fromUtf16(kAvattu));
                if (!zip.CheckOpenedArchive())
                    throw qlt::IoError(QStringLiteral("the archive is damaged"));
                zip.CloseArchive();
                kiinnita_zip_kasittelijat();
                debuggaa(QStringLiteral("[ZIP closed]"));
            }
        } catch (const Tilanpuute &) {
            tulos = Tulos::EiTilaa;
        } catch (const EZLBArchiveWriteError &e) {
            debuggaa_aina(QStringLiteral("Kokoelman tekstiä ei voitu kirjoittaa: ") + QString::fromLocal8Bit(std::strerror(e.Errno)));
            tulos = levy_taynna(e.Errno) ? Tulos::EiTilaa : Tulos::Vaurioitunut;
        } catch (const std::exception &) {
            tulos = Tulos::Vaurioitunut;
        }
        if (tulos != Tulos::Luettu) {
            // Nothing of the open collection changes. A damaged file is told
            // as such before a lack of room.
            if (zip.IsOpen() && !zip.CheckOpenedArchive())
                tulos = Tulos::Vaurioitunut;
            if (zip.IsOpen())
                zip.CloseArchive();
            kiinnita_zip_kasittelijat();
            poista_avattu();
            if (tulos == Tulos::EiTilaa) {
                qlt::errorBox(tiedoston_viesti(fname, QStringLiteral("Error.IO.Read.DiskFull")));
                kutsu(h.updatefields);
            } else {
                korruptoitunut();
            }
            kiire.sulje();
            return;
        }
        if (tila_vahissa)
            qlt::errorBox(kieli.hae(QStringLiteral("Warning.IO.Read.FreeSpace")));
    }

    const QString tekstitiedosto = arkisto ? avattuPolku() : fname;
    qint64 koko = 0;
    {
        QFile f(tekstitiedosto);
        if (!f.open(QIODevice::ReadOnly)) {
            kiire.sulje();
            qlt::ui().showMessage(QStringLiteral("Error #") + QString::number(io_virhenumero(tekstitiedosto))
                                  + QStringLiteral(" while accessing file!"));
            poista_avattu();
            return;
        }
        koko = f.size();
    }
    if (koko > kTekstiEnintaan) {
        poista_avattu();
        korruptoitunut();
        kiire.sulje();
        return;
    }
    if (koko < 35 && !sisainen) {
        debuggaa_aina(QStringLiteral("IO ERROR: Tiedosto ") + fname + QStringLiteral(" vie alle 35 tavua tilaa! (")
                      + QString::number(koko) + QStringLiteral(" tavua)... Keskeytetään tiedoston lukeminen"));
        debuggaa_aina(QStringLiteral("   -----> Korjataan asettamalla yksi tyhjä kortti.."));
        if (normaali) {
            if (!palautus)
                poista_tilapaiset_kannet();
            nollaa(list);
            list.muutettu = false;
            tietokanta_tiedosto = fname;
        }
        list.add(std::make_unique<TKortti>());
        poista_avattu();
        return;
    }

    auto avaa_teksti = [&](QFile &f) {
        if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw qlt::IoError(QStringLiteral("Cannot open file \"%1\". %2").arg(tekstitiedosto, f.errorString()));
    };
    // Only a damaged text is mended on the disk before it is read.
    {
        QFile f(tekstitiedosto);
        avaa_teksti(f);
        Rivilukija alku(f, f.size());
        if (rivit_tuplattu(alku)) {
            f.close();
            korjaa_0D0D0A(tekstitiedosto);
        }
    }
    QFile teksti(tekstitiedosto);
    avaa_teksti(teksti);
    Rivilukija r(teksti, teksti.size());

    // Header.
    bool otsake_ok = false;
    bool katkaistu = false;
    double versionumero = 0;
    QString tiedoston_versio;
    while (!r.eof()) {
        const QString rivi = dekoodaa_rajattu(r.seuraava(), katkaistu);
        if (!sisaltaa(QStringLiteral("versiolla"), rivi))
            continue;
        debuggaa_aina(u'[' + fname + QStringLiteral("] ") + rivi);
        tiedoston_versio = eroita_arvo(rivi);
        versionumero = mkStr2Float(tiedoston_versio);
        if (tiedoston_versio == u"1.18" || tiedoston_versio == u"1.17")
            qlt::informationBox(QStringLiteral(
                "HUOM: Avaamasi tietokanta on tallennettu ohjelmaversiolla 1.17 tai 1.18\r"
                "Ohjelmointivirheen takia saatat saada kohta huomautuksen avaamastasi tiedostosta.\r"
                "Tallenna tietokantasi uudelleen niin pääset eroon siitä!"));
        if (versionumero > versio)
            qlt::informationBox(kieli.hae(QStringLiteral("Information.IO.Read.NewerDB")));
        if (!r.eof())
            r.seuraava();
        if (!r.eof()) {
            const QString riveja = dekoodaa(r.seuraava());
            if (qlt::leadingValue(eroita_arvo(riveja)) > kRivimaara)
                qlt::warningBox(kieli.hae(QStringLiteral("Warning.IO.Read.NewFields")));
        }
        while (!r.eof()) {
            if (dekoodaa(r.seuraava()) == kAlkaaTasta) {
                otsake_ok = true;
                break;
            }
        }
        break;
    }
    if (!otsake_ok) {
        debuggaa_aina(QStringLiteral("IO ERROR: ") + fname + QStringLiteral(": tietokannan otsikko puuttuu tai on vajaa"));
        poista_avattu();
        korruptoitunut();
        kiire.sulje();
        return;
    }
    kohde.tiedoston_versio = tiedoston_versio;
    debuggaa(QStringLiteral("Aloitetaan tietokannan varsinainen luku"));

    // Cards.
    Lukuyhteys y;
    y.script = kieli.hae(QStringLiteral("Main.Script"));
    y.scriptNotDefined = kieli.hae(QStringLiteral("Main.ScriptNotDefined"));
    y.yhdista = yhdista;
    if (yhdista)
        for (qsizetype i = 1; i < list.count(); ++i)
            if (!list[i].kansikuva.isEmpty())
                y.kaytetyt_kannet.insert(list[i].kansikuva);
    const qsizetype eka = normaali ? 1 : list.count();
    // A merge is bounded as the collection it makes, which the next save writes.
    Korttibudjetti budjetti(QFileInfo(fname).size(), yhdista ? kokoelman_koko(list) : Kokoelman_koko{});
    if (const Luku luku = lue_kortit(r, kohde, y, budjetti); luku != Luku::Luettu) {
        debuggaa_aina(QStringLiteral("IO ERROR: ") + fname
                      + (luku == Luku::LiianSuuri ? QStringLiteral(": kokoelma liian suuri tallennettavaksi")
                                                  : QStringLiteral(": korttilohkot liian pieniä kokoelmaksi")));
        // What was merged or loaded goes again; the open collection stays.
        while (kohde.count() > eka)
            kohde.remove(kohde.count() - 1);
        teksti.close();
        poista_avattu();
        kiire.sulje();
        if (luku == Luku::LiianSuuri) {
            qlt::errorBox(tiedoston_viesti(fname, yhdista ? QStringLiteral("Error.IO.Read.TooLargeToMerge")
                                                          : QStringLiteral("Error.IO.Read.TooLarge")));
            kutsu(h.updatefields);
        } else {
            korruptoitunut();
        }
        return;
    }
    debuggaa(QStringLiteral("Suljetaan tietokanta"));
    teksti.close();

    // The text was read: now it takes the open collection's place.
    if (normaali) {
        if (!palautus)
            poista_tilapaiset_kannet();
        TOmaList vanha = std::move(list);
        list = std::move(uusi);
        if (&list == &korttilista)
            nykyinen_kortti = 1;
        vapauta_kortit(std::move(vanha));
        list.muutettu = false;
        kannet_jaivat_tiedostoon().clear();
    }
    // Cards that lost their cover because one read extracts only so many.
    qsizetype ilman_kantta = 0;
    // The covers the interrupted run never extracted.
    if (normaali && palautus && !kansilahde.isEmpty())
        ilman_kantta += pura_puuttuvat_kannet(kansilahde, list, 1, kiire);

    Kansivirheet kansivirheet;
    if (kannet_heti) {
        // A damaged cover costs only that cover: its card keeps the path, so
        // the next save keeps the member. Paths to no cover are dropped.
        const Kansipurku purku = arkisto ? pura_jasenet(fname, list, eka) : Kansipurku{};
        // The open collection's covers that one read does not extract wait
        // in its file until a card needs one: those that no other member of
        // the file takes the place of on a case-blind disk, and whose place
        // is free (data\temp was emptied for this collection).
        const bool odottavat = normaali && versionumero >= 1.37;
        const auto paikka_vapaa = [&](const QString &polku, const QString &avain) {
            return purku.paikat.value(avain.toCaseFolded()) == 1
                   && (avain.startsWith(u"DATA\\TEMP\\") || !kansi_olemassa(polku));
        };
        qsizetype odottamaan = 0;
        for (qsizetype i = eka; i < list.count(); ++i) {
            TKortti &k = list[i];
            if (k.kansikuva.isEmpty())
                continue;
            if (!purku.jaaneet.isEmpty()) {
                if (const QString avain = kansiavain(k.kansikuva); purku.jaaneet.contains(avain)) {
                    if (odottavat && paikka_vapaa(k.kansikuva, avain)) {
                        ++odottamaan;
                    } else {
                        k.kansikuva.clear();
                        ++ilman_kantta;
                    }
                    continue;
                }
            }
            if (kansi_olemassa(k.kansikuva))
                continue;
            if (purku.epaonnistuneet.contains(pienet_kirjaimet(QString(k.kansikuva).replace(u'/', u'\\'))))
                kansivirheet.kortit.insert(i);
            else
                k.kansikuva.clear();
        }
        if (odottamaan > 0)
            kannet_jaivat_tiedostoon() = fname;
    }

    if (yhdista && arkisto && !kannet_heti) {
        const Kansipurku purku = pura_liitetyt_kannet(fname, list, eka);
        for (qsizetype i = eka; i < list.count() && !purku.jaaneet.isEmpty(); ++i) {
            TKortti &k = list[i];
            if (!k.kansikuva.isEmpty() && purku.jaaneet.contains(kansiavain(k.kansikuva))) {
                k.kansikuva.clear();
                ++ilman_kantta;
            }
        }
    }

    const bool muunnettu = versionumero < 1.37;
    if (muunnettu)
        muunna_vanha(fname, normaali, list, eka, kansivirheet);

    if (normaali) {
        tietokanta_tiedosto = fname;
        if (asetukset_form().notify_enabled.value())
            kutsu(h.tarkista_myohastymiset);
    }
    if (yhdista)
        list.muutettu = true;
    kutsu(h.tee_lista);
    poista_avattu();

    // What was left out is told in one box once the busy window is gone.
    kiire.sulje();
    Huomiot huomiot;
    if (muunnettu)
        huomiot.lisaa(qlt::MsgType::Information, kieli.hae(QStringLiteral("IO.OldDBConvert")));
    if (!y.ilman_kantta.empty())
        huomiot.lisaa(qlt::MsgType::Error, korttiviesti(QStringLiteral("Error.IO.Read.JoinDB"),
                                                        QStringLiteral("Error.IO.Read.JoinDBCards"), y.ilman_kantta));
    huomiot.lisaa(kansivirheet);
    if (vieraita || y.kansi_ohitettu) {
        huomiot.lisaa(qlt::MsgType::Warning, tiedoston_viesti(fname, QStringLiteral("Warning.IO.Read.SkippedFiles")));
    }
    if (katkaistu || y.katkaistu)
        huomiot.lisaa(qlt::MsgType::Warning, pitkat_arvot(fname));
    if (ilman_kantta > 0) {
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%fname%"), fname);
        kieli.lisaa_muuttuja(QStringLiteral("%count%"), QString::number(ilman_kantta));
        huomiot.lisaa(qlt::MsgType::Warning, kieli.hae_muuttujin(QStringLiteral("Warning.IO.Read.CoversLeftOut")));
    }
    huomiot.nayta();
}


// ---------------------------------------------------------------- writer

void kirjoita_teksti(QByteArray &out, const QString &s)
{
    const qsizetype alku = out.size();
    if (s.contains(u'\r') || s.contains(u'\n')) {
        QString t = s;
        t.replace(u'\r', u' ').replace(u'\n', u' ');
        out += qlt::toCp1252(t);
    } else {
        out += qlt::toCp1252(s);
    }
    // A value that reads as the end marker would end its card there and move
    // every later line into a card of its own. With a blank after it, this
    // reader and every older one take it as ordinary text.
    if (QByteArrayView(out).sliced(alku) == QByteArrayView(kSeuraavaKortti))
        out += ' ';
    out += "\r\n";
}

constexpr QByteArrayView kTosi = "TRUE\r\n";
constexpr QByteArrayView kEpatosi = "FALSE\r\n";

// Where a card's lines go: into the text, or only counted.
struct Kortin_tavut {
    QByteArray &out;
    void teksti(const QString &s) { kirjoita_teksti(out, s); }
    void rivi(QByteArrayView v) { out += v; }
};
struct Kortin_tavumaara {
    qint64 n = 0;
    void teksti(const QString &s)
    {
        // One byte a character (a "?" for one that code page 1252 lacks) and
        // the line end; only a value of the end marker's length can get the
        // blank after it.
        if (s.size() + 1 != qsizetype(sizeof(kSeuraavaKortti))) {
            n += s.size() + 2;
            return;
        }
        QByteArray t;
        kirjoita_teksti(t, s);
        n += t.size();
    }
    void rivi(QByteArrayView v) { n += v.size(); }
};

template <typename Ulos>
void kirjoita_kortti(Ulos &out, const TKortti &k)
{
    for (int rivi = 1; rivi <= kKorttiRiveja; ++rivi) {
        if (const QString *kentta = tekstikentta(k, rivi)) {
            out.teksti(*kentta);
        } else if (rivi >= 39 && rivi <= 47) {
            out.rivi(k.extrat[size_t(rivi - 39)] ? kTosi : kEpatosi);
        } else if (rivi == 49) {
            out.rivi(QByteArray::number(k.muistionakyma) + "\r\n");
        } else if (rivi == 50) {
            out.rivi(k.hae_kansi ? kTosi : kEpatosi);
        } else if (rivi == 56) {
            out.teksti(qlt::commaTextJoin(k.lainahistoria));
        }
    }
    out.rivi(kSeuraavaKortti);
    out.rivi("\r\n");
}

} // namespace

qint64 kirjoitetun_kortin_koko(const TKortti &k)
{
    Kortin_tavumaara maara;
    kirjoita_kortti(maara, k);
    return maara.n;
}

namespace {

QByteArray kokoelman_teksti_kutsuin(const TOmaList &list, const std::function<void()> &korttikohtainen)
{
    QByteArray out;
    out.reserve(qsizetype(list.count()) * 400 + 200);
    out += qlt::toCp1252(kVersiollaAlku + versio_teksti()) + "\r\n";
    out += "Kortteja=" + QByteArray::number(list.count() - 1) + "\r\n";
    out += "Riveja=" + QByteArray::number(kRivimaara) + "\r\n";
    out += qlt::toCp1252(kAlkaaTasta) + "\r\n";
    Kortin_tavut ulos{out};
    for (qsizetype i = 1; i < list.count(); ++i) {
        kirjoita_kortti(ulos, list[i]);
        if (korttikohtainen)
            korttikohtainen();
    }
    return out;
}

// The archive takes files by their names relative to the program folder
// (the current folder), with the folder part that becomes the member's path.
QString arkistonimi(const QString &stored)
{
    const auto polku = tiedostopolku(stored);
    if (!polku)
        return QString();
    return QDir(qlt::programHome()).relativeFilePath(*polku);
}

QStringList kansilista(const TOmaList &list)
{
    QStringList kannet;
    for (qsizetype i = 1; i < list.count(); ++i) {
        const QString nimi = list[i].kansikuva.isEmpty() ? QString() : arkistonimi(list[i].kansikuva);
        if (!nimi.isEmpty())
            kannet << nimi;
    }
    return kannet;
}

class Tallennusvirhe : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file a path names, following symbolic links: a save writes beside the
// real file and renames over it, so a link stays a link.
QString todellinen_polku(const QString &fname)
{
    QString polku = QFileInfo(fname).absoluteFilePath();
    for (int i = 0; i < 40; ++i) {
        const QFileInfo fi(polku);
        if (!fi.isSymLink())
            break;
        polku = fi.symLinkTarget();
    }
    return polku;
}

// True for a file of collection text rather than an archive. Any other file
// is left to the archive component, which refuses what it cannot open.
bool on_kokoelmateksti(const QString &fname)
{
    try {
        if (!QFileInfo(fname).isFile() || on_arkisto(fname))
            return false;
    } catch (const qlt::IoError &) {
        return false;
    }
    TOmaList kortit;
    return lue_kokoelma_hiljaa(fname, kortit);
}

const QDateTime &ohjelman_alku()
{
    static const QDateTime alku = QDateTime::currentDateTime();
    return alku;
}
// The start of the run is taken when the program loads.
[[maybe_unused]] const QDateTime &kAlku = ohjelman_alku();

// The cover members of an open archive that no card of the list names (a
// cover replaced or dropped, a card deleted since the last save).
QStringList nimettomat_kannet(const TZLBArchive &zip, const TOmaList &list)
{
    std::vector<bool> nimetty(size_t(zip.GetFileCount()), false);
    for (const QString &kansi : kansilista(list))
        if (const int i = zip.FindFile(kansi); i >= 0)
            nimetty[size_t(i)] = true;
    QStringList out;
    for (int i = 0; i < zip.GetFileCount(); ++i) {
        const TZLBFileEntry e = zip.GetFileEntry(i);
        if (!nimetty[size_t(i)] && on_kansijasen(e.FilePath, e.FileName))
            out << e.FilePath + e.FileName;
    }
    return out;
}

} // namespace

// ==================================================================== public

TTiedostoHookit &tiedostohookit()
{
    static TTiedostoHookit h;
    return h;
}

TZLBArchive &Zip()
{
    static TZLBArchive *zip = [] {
        auto *z = new TZLBArchive;
        z->CompressionLevel = fcMaximum;
        z->ExtractWithPath = true;
        z->SavePaths = true;
        z->CheckCRC = false;
        z->RecursePaths = false;
        z->OnReplaceFile = [](const QString &, bool &Replace) { Replace = false; };
        return z;
    }();
    return *zip;
}

void kiinnita_zip_kasittelijat()
{
    const auto &h = tiedostohookit();
    Zip().OnProgress = h.ZipProgress;
    Zip().OnFileExtracted = h.ZipFileExtracted;
}

bool on_arkisto(const QString &fname)
{
    QFile f(fname);
    if (!f.open(QIODevice::ReadOnly))
        throw qlt::IoError(QStringLiteral("Cannot open file \"%1\". %2").arg(fname, f.errorString()));
    if (f.size() < 50)
        return false;
    return f.read(10) != "Hae Quillo";
}

QString eroita_arvo(const QString &jono)
{
    if (jono.isEmpty()) {
        debuggaa_aina(QStringLiteral("VIRHE: eroita_arvo sai tyhjän parametrin!"));
        return QString();
    }
    const qsizetype i = jono.indexOf(u'=');
    if (i < 0 || i == jono.size() - 1) {
        debuggaa_aina(QStringLiteral("VIRHE: Eroita_arvo FAILED, i=length(jono), jono=") + jono);
        return QString();
    }
    return jono.mid(i + 1);
}

void lue_tiedosto(const QString &fname, bool yhdista, bool sisainen, TOmaList &list)
{
    lue(fname, yhdista, sisainen, list, false);
}

namespace {

// Reads a collection file as an open reads it, without any message, working
// file or cover, and writes nothing. Unless pida, the cards are only counted
// into kortteja. vieraat: members besides the text and the covers are
// passed over, as an open passes them over.
bool lue_hiljaa(const QString &fname, TOmaList &list, bool pida, bool vieraat, qsizetype *kortteja = nullptr)
{
    QByteArray data;
    try {
        if (!QFileInfo(fname).isFile())
            return false;
        if (on_arkisto(fname)) {
            // An archive of its own: the program's component stays free.
            TZLBArchive zip;
            zip.CheckCRC = true;
            zip.OpenArchive(fname);
            const int jasen = zip.FindFile(QString::fromUtf16(kAvattu));
            if (jasen < 0 || zip.GetFileEntry(jasen).UncompressedSize > kTekstiEnintaan || (!vieraat && vieraita_jasenia(zip)))
                return false;
            // The text is held once, in one piece.
            data.reserve(qsizetype(zip.GetFileEntry(jasen).UncompressedSize));
            QBuffer puskuri(&data);
            puskuri.open(QIODevice::WriteOnly);
            if (!zip.ExtractToStream(jasen, puskuri))
                return false;
            zip.CloseArchive();
        } else {
            QFile f(fname);
            if (!f.open(QIODevice::ReadOnly) || f.size() > kTekstiEnintaan)
                return false;
            data = f.readAll();
        }
    } catch (const std::exception &) {
        return false;
    }

    Rivilukija r(data);
    bool otsake_ok = false;
    bool katkaistu = false;
    while (!r.eof() && !otsake_ok) {
        if (!sisaltaa(QStringLiteral("versiolla"), dekoodaa_rajattu(r.seuraava(), katkaistu)))
            continue;
        while (!r.eof())
            if (dekoodaa_rajattu(r.seuraava(), katkaistu) == kAlkaaTasta) {
                otsake_ok = true;
                break;
            }
        break;
    }
    if (!otsake_ok)
        return false;
    Lukuyhteys y;
    y.script = kieli.hae(QStringLiteral("Main.Script"));
    y.scriptNotDefined = kieli.hae(QStringLiteral("Main.ScriptNotDefined"));
    list.add(luo_nollakortti());
    Korttibudjetti budjetti(QFileInfo(fname).size());
    return lue_kortit(r, list, y, budjetti, pida, kortteja) == Luku::Luettu;
}

// True when a new collection file reads back, as an open would read it, with
// kortteja cards.
bool lukee_takaisin(const QString &fname, qsizetype kortteja)
{
    TOmaList laskuri;
    qsizetype luettu = 0;
    return lue_hiljaa(fname, laskuri, false, true, &luettu) && luettu == kortteja;
}

} // namespace

bool lue_kokoelma_hiljaa(const QString &fname, TOmaList &list)
{
    return lue_hiljaa(fname, list, true, false);
}

QByteArray kokoelman_teksti(const TOmaList &list)
{
    return kokoelman_teksti_kutsuin(list, {});
}

bool kirjoita_palautustiedosto(const TOmaList &list)
{
    const QByteArray teksti = QByteArray("Hae Quillotheque\r\n") + kokoelman_teksti(list);
    QFile::remove(kansilahdepolku());
    QSaveFile ulos(avattuPolku());
    if (!ulos.open(QIODevice::WriteOnly) || !qlt::writeAndCommit(ulos, teksti))
        return false;
    // Without the note, the next start takes the covers from the file it opens.
    if (!tietokanta_tiedosto.isEmpty() && QFileInfo(tietokanta_tiedosto).isFile()) {
        QSaveFile merkinta(kansilahdepolku());
        if (merkinta.open(QIODevice::WriteOnly))
            qlt::writeAndCommit(merkinta, kansilahteen_merkinta(tietokanta_tiedosto, teksti));
    }
    return true;
}

void poista_palautustiedosto()
{
    poista_avattu();
}

void tallenna_tiedosto(const QString &fname, TOmaList &list, bool paivitys)
{
    auto &h = tiedostohookit();
    kutsu(h.poista_nimettomat);
    kasittele_viestit();

    if (asetukset_form().tallenna_sortattuna.value()) {
        debuggaa(QStringLiteral("Tallennetaan sortattuna... eli sortataan"));
        int avain = asetukset_form().asetukset.SaveSortBy;
        if (list.count() - 1 > 1500)
            avain = 0;
        if (h.jarjesta)
            h.jarjesta(avain);
        kasittele_viestit();
    }

    // The archive is written beside its target and renamed over it, which
    // would replace a read-only file as well: such a file is kept. An update
    // too writes its new archive beside the old one, so a folder that takes
    // no new file refuses every save.
    const QString kohde = todellinen_polku(fname);
    const QString avattu = avattuPolku();
    QFile teksti(avattu);
    const bool kansio_suojattu = !qlt::isReadOnlyFile(kohde) && qlt::isReadOnlyFolder(QFileInfo(kohde).absolutePath());
    if (kansio_suojattu || qlt::isReadOnlyFile(kohde) || !teksti.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qlt::errorBox(tiedoston_viesti(fname, kansio_suojattu ? QStringLiteral("Error.IO.Write.FolderReadOnly")
                                                              : QStringLiteral("Error.IO.Write.FileReadOnly")));
        return;
    }

    // The working text serves crash recovery only while the save runs: a
    // save that ends, whether it failed or not, takes it away.
    struct Tyotiedosto {
        QString polku;
        ~Tyotiedosto() { QFile::remove(polku); }
    } tyotiedosto{avattu};

    auto levy_tayteen = [&] {
        qlt::errorBox(tiedoston_viesti(fname, QStringLiteral("Error.IO.Write.DiskFull")));
    };

    Kiireikkuna kiire;
    kiire.teksti(kieli.hae(QStringLiteral("IO.Write.Saving1/4")));

    Tahdistin tahti;
    const QByteArray data = kokoelman_teksti_kutsuin(list, [&] { tahti.tick(); });
    const int kirjoitusvirhe = kirjoita_kaikki(teksti, data);
    teksti.close();
    if (kirjoitusvirhe != 0) {
        // The target is untouched and the modified flag stays.
        QFile::remove(avattu);
        kiire.sulje();
        if (levy_taynna(kirjoitusvirhe)) {
            levy_tayteen();
            return;
        }
        throw qlt::IoError(QStringLiteral("I/O error while writing \"%1\". %2")
                               .arg(avattu, QString::fromLocal8Bit(std::strerror(kirjoitusvirhe))));
    }

    // A file that does not exist yet, or that is collection text and no
    // archive (a collection recovered after a crash), is made by a full write.
    // What a save killed part-way left beside the target.
    TZLBArchive::RemoveLeftovers(QFileInfo(kohde).absolutePath());
    bool taysi = !paivitys || !QFileInfo::exists(kohde) || on_kokoelmateksti(kohde);
    if (QFileInfo::exists(kohde)) {
        qint64 koko = 0;
        try {
            koko = tiedoston_koko(kohde);
        } catch (const qlt::IoError &) {
            qlt::errorBox(QStringLiteral("#124256, FileSize failed.."));
        }
        if (koko == 34)
            taysi = true;
    }

    // Covers are extracted from the open collection's archive; collection
    // text has none, and its covers are in data\temp already.
    if (taysi && !on_kokoelmateksti(tietokanta_tiedosto))
        pura_kaikki_kannet(false);

    TZLBArchive &zip = Zip();
    const QString uusi = kohde + QStringLiteral(".uusi$$$");
    bool onnistui = false;
    // A file too small for what its cards cost would not open: the archive
    // that holds the text is made big enough.
    const quint64 vahintaan = quint64(kirjoitettava_koko(qint64(data.size()) + kokoelman_hinta_luettuna(list)));
    // The archive that holds the new text takes the old file's place only
    // once it reads back as an open reads it, with every card.
    bool ei_lue_takaisin = false;
    const qsizetype kortteja = list.count() - 1;
    auto tarkista = [&](const QString &uusi_arkisto) {
        ei_lue_takaisin = !lukee_takaisin(uusi_arkisto, kortteja);
        return !ei_lue_takaisin;
    };
    struct Tarkistus {
        TZLBArchive &zip;
        ~Tarkistus()
        {
            zip.OnCheckArchive = nullptr;
            zip.LeastFileSize = 0;
        }
    } tarkistus{zip};
    try {
        if (taysi) {
            if (QFileInfo::exists(uusi) && !QFile::remove(uusi))
                throw Tallennusvirhe("stale work file");
            zip.CreateArchive(uusi);
        } else {
            zip.OpenArchive(kohde);
            if (zip.FindFile(QString::fromUtf16(kAvattu)) < 0)
                throw Tallennusvirhe("no text member to replace");
        }
        kiire.teksti(kieli.hae(QStringLiteral("IO.Write.Saving2/4")));
        QStringList tiedostot;
        if (taysi) {
            tiedostot << QString::fromUtf16(kAvattu);
            tiedostot << kansilista(list);
        } else {
            for (const QString &kansi : kansilista(list))
                if (zip.FindFile(kansi) < 0 && !tiedostot.contains(kansi))
                    tiedostot << kansi;
        }
        debuggaa(QStringLiteral("TiedostoLista:"));
        for (const QString &t : tiedostot)
            debuggaa(QString(t).replace(u'/', u'\\'));
        debuggaa(QStringLiteral("[EOL]"));

        if (taysi) {
            kiire.teksti(kieli.hae(QStringLiteral("IO.Write.Saving3/4.Writing")));
            // Covers unchanged since the open collection was written keep their packed blocks.
            zip.ReuseArchive = QFileInfo(tietokanta_tiedosto).isFile() ? tietokanta_tiedosto : QString();
            struct Unohda {
                TZLBArchive &zip;
                ~Unohda() { zip.ReuseArchive.clear(); }
            } unohda{zip};
            zip.OnCheckArchive = tarkista;
            zip.LeastFileSize = vahintaan;
            if (!zip.AddFiles(tiedostot))
                throw Tallennusvirhe("archive not written");
        } else {
            kiire.teksti(kieli.hae(QStringLiteral("IO.Write.Saving3/4.Updating")));
            if (QStringList turhat = nimettomat_kannet(zip, list); !turhat.isEmpty() && !zip.RemoveFiles(turhat))
                throw Tallennusvirhe("covers no card names not removed");
            if (!tiedostot.isEmpty() && !zip.AddFiles(tiedostot))
                throw Tallennusvirhe("covers not added");
            tiedostot.clear();
            tiedostot << QString::fromUtf16(kAvattu);
            zip.OnCheckArchive = tarkista;
            zip.LeastFileSize = vahintaan;
            if (!zip.UpdateFiles(tiedostot) || !tiedostot.isEmpty())
                throw Tallennusvirhe("text member not replaced");
        }
        if (zip.FindFile(QString::fromUtf16(kAvattu)) < 0)
            throw Tallennusvirhe("text member missing");
        kiire.teksti(kieli.hae(QStringLiteral("IO.Write.Saving4/4")));
        zip.CloseArchive();
        // The new file takes the place of the old one with its permissions.
        if (taysi && QFileInfo::exists(kohde))
            QFile::setPermissions(uusi, QFile::permissions(kohde));
        if (taysi && !korvaa_tiedosto(uusi, kohde))
            throw Tallennusvirhe("cannot replace the target");
        QFile::remove(avattu);
        onnistui = true;
    } catch (const std::exception &e) {
        debuggaa_aina(QStringLiteral("Tallennus epäonnistui: ") + QString::fromLocal8Bit(e.what()));
        const int kirjoitusvirhe = zip.WriteErrno();
        if (zip.IsOpen())
            zip.CloseArchive();
        if (taysi)
            QFile::remove(uusi);
        QFile::remove(avattu);
        if (levy_taynna(kirjoitusvirhe)) {
            levy_tayteen();
        } else if (ei_lue_takaisin) {
            qlt::errorBox(tiedoston_viesti(fname, QStringLiteral("Error.IO.Write.ReadBack")));
        } else {
            qlt::errorBox(QStringLiteral("Error while saving!"));
        }
    }

    kiire.sulje();
    if (onnistui)
        tietokanta_tiedosto = fname;
    kutsu(h.updatefields);
    if (onnistui)
        list.muutettu = false;
}

// ---------------------------------------------------------------- side operations

void kirjoita_lista_tiedostoon(const QString &fname)
{
    debuggaa(QStringLiteral("Kirjoitetaan lista tiedostoon: ") + fname);
    const auto &listarivi = tiedostohookit().listarivi;
    QString teksti = QStringLiteral("Quillothequen elokuvalista [") + qlt::formatShortDate(QDate::currentDate())
                     + QStringLiteral("] Tietokanta: ") + QFileInfo(tietokanta_tiedosto).fileName()
                     + QStringLiteral("\r\n\r\n")
                     + QStringLiteral("Numero    Elokuvan nimi, Kasetin/levyn tyyppi, Kesto   Luokitus                 Ääniraita")
                     + QStringLiteral("\r\n\r\n");
    for (qsizetype i = 1; i < korttilista.count(); ++i)
        teksti += (listarivi ? listarivi(int(i)) : korttilista[i].nimi) + QStringLiteral("\r\n");
    QSaveFile f(fname);
    if (!f.open(QIODevice::WriteOnly))
        throw qlt::IoError(QStringLiteral("Cannot create file \"%1\". %2").arg(fname, f.errorString()));
    if (!qlt::writeAndCommit(f, qlt::toCp1252(teksti)))
        throw qlt::IoError(QStringLiteral("I/O error while writing \"%1\". %2").arg(fname, f.errorString()));
}

void lue_tietueet(const QString &fname)
{
    if (fname.isEmpty()) {
        qlt::errorBox(QStringLiteral("Virhe! Funktio lue_tietueet ei saanut tiedostoparametriä!"));
        return;
    }
    if (!QFileInfo(fname).isFile()) {
        qlt::errorBox(QStringLiteral("Virhe! ohjelma yritti lukea tiedoston \"") + fname
                      + QStringLiteral("\" jota ei kuitenkaan löydy!\r"
                                       "Ohjelma ohittaa virheen (lukeminen keskeytetty), mutta ohjelman "
                                       "uudelleenkäynnistäminen on suositeltavaa.\r"
                                       "Jos ongelma jatkuu ota yhteys ohjelman tekijään."));
        return;
    }
    // The open collection stays until the file was read.
    QByteArray data;
    {
        QFile f(fname);
        if (!f.open(QIODevice::ReadOnly)) {
            qlt::ui().showMessage(QStringLiteral("Virhe [") + QString::number(io_virhenumero(fname))
                                  + QStringLiteral("] tiedoston lukemisessa, ohitetaan..."));
            return;
        }
        if (f.size() > kTekstiEnintaan) {
            qlt::errorBox(kieli.hae(QStringLiteral("Error.IO.Read.Corrupted")));
            return;
        }
        data = f.readAll();
    }
    if (data.size() < 35) {
        debuggaa_aina(QStringLiteral("IO ERROR: Tiedosto ") + fname + QStringLiteral(" vie alle 35 tavua tilaa! (")
                      + QString::number(data.size()) + QStringLiteral(" tavua)... Keskeytetään tiedoston lukeminen"));
        qlt::errorBox(kieli.hae(QStringLiteral("Error.IO.Read.Corrupted")));
        return;
    }
    // The cards go to a list of their own, which replaces the open collection
    // only once the whole file was read.
    TOmaList uusi;
    uusi.add(luo_nollakortti());
    Rivilukija r(data);
    Korttibudjetti budjetti(data.size());
    bool katkaistu = false;
    while (!r.eof()) {
        auto kortti = std::make_unique<TKortti>();
        TKortti &k = *kortti;
        for (int rivi = 1; rivi <= 16; ++rivi)
            *tekstikentta(k, rivi) = r.eof() ? QString() : dekoodaa_rajattu(r.seuraava(), katkaistu);
        const QString skripti = r.eof() ? QString() : dekoodaa_rajattu(r.seuraava(), katkaistu);
        k.lisatieto_nimi[0] = ennen_kappalemerkkia(skripti);
        k.lisatieto[0] = kappalemerkin_jalkeen(skripti);
        if (k.sijainti == u"0")
            k.sijainti.clear();
        // A record of empty lines holds no card.
        bool asetettu = !skripti.isEmpty();
        for (int rivi = 1; rivi <= 16 && !asetettu; ++rivi)
            asetettu = !tekstikentta(k, rivi)->isEmpty();
        if (!asetettu)
            continue;
        if (const Luku luku = budjetti.lisaa(k, r.luettu()); luku != Luku::Luettu) {
            debuggaa_aina(QStringLiteral("IO ERROR: ") + fname + QStringLiteral(": korttilohkot liian pieniä kokoelmaksi"));
            uusi.clear();
            data.clear();
            if (luku == Luku::LiianSuuri) {
                qlt::errorBox(tiedoston_viesti(fname, QStringLiteral("Error.IO.Read.TooLarge")));
            } else {
                korruptoitunut();
            }
            return;
        }
        uusi.add(std::move(kortti));
    }
    data.clear();
    tyhjenna_lista();
    korttilista = std::move(uusi);
    korttilista.muutettu = false;
    kutsu(tiedostohookit().tee_lista);
    tietokanta_tiedosto = fname;
    nykyinen_kortti = 1;
    if (katkaistu)
        ilmoita_pitkat_arvot(fname);
}

void korjaa_0D0D0A(const QString &fname)
{
    QFile f(fname);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw qlt::IoError(QStringLiteral("Cannot open file \"%1\". %2").arg(fname, f.errorString()));
    if (Rivilukija alku(f, f.size()); !rivit_tuplattu(alku))
        return;
    if (!f.seek(0))
        throw qlt::IoError(QStringLiteral("Cannot read file \"%1\". %2").arg(fname, f.errorString()));

    debuggaa_aina(QStringLiteral("Korjataan 0D0D0A vahingoittunut tiedosto..."));
    auto &h = tiedostohookit();
    const QString otsikko = h.hae_otsikko ? h.hae_otsikko() : QString();
    if (h.aseta_otsikko)
        h.aseta_otsikko(QStringLiteral("Luetaan/korjataan vahingoittunutta tai väärin tallennettua tietokantaa, odota..."));
    // The odd lines go out a block at a time as they are read.
    QSaveFile out(fname);
    bool ok = out.open(QIODevice::WriteOnly);
    QByteArray lohko;
    Rivilukija kaikki(f, f.size());
    for (qsizetype n = 1; ok && !kaikki.eof(); ++n) {
        const QByteArrayView rivi = kaikki.seuraava();
        if (n % 2 == 0)
            continue;
        lohko += rivi;
        lohko += "\r\n";
        if (lohko.size() >= 256 * 1024) {
            ok = out.write(lohko) == lohko.size();
            lohko.clear();
        }
    }
    f.close();
    ok = ok && qlt::writeAndCommit(out, lohko);
    if (h.aseta_otsikko)
        h.aseta_otsikko(otsikko);
    if (!ok)
        throw qlt::IoError(QStringLiteral("I/O error while writing \"%1\". %2").arg(fname, out.errorString()));
}

namespace {

void pura_kannet(bool nayta_progress, Kansivirheet &virheet)
{
    if (tietokanta_tiedosto.isEmpty() || !QFileInfo(tietokanta_tiedosto).isFile())
        return;
    std::vector<qsizetype> puuttuvat;
    for (qsizetype i = 1; i < korttilista.count(); ++i) {
        const QString &kansi = korttilista[i].kansikuva;
        if (!kansi.isEmpty() && on_kansipolku(kansi) && !kansi_olemassa(kansi))
            puuttuvat.push_back(i);
    }
    if (puuttuvat.empty())
        return;

    Kiireikkuna kiire(nayta_progress);
    TZLBArchive &zip = Zip();
    try {
        if (!on_arkisto(tietokanta_tiedosto))
            throw qlt::IoError(QStringLiteral("plain text"));
        zip.OpenArchive(tietokanta_tiedosto);
    } catch (const std::exception &) {
        if (zip.IsOpen())
            zip.CloseArchive();
        virheet.arkisto = true;
        return;
    }
    if (kannet_jaivat_tiedostoon() == tietokanta_tiedosto)
        kannet_jaivat_tiedostoon().clear();
    for (const qsizetype i : puuttuvat) {
        try {
            zip.ExtractFile(qlt::programHome(), korttilista[i].kansikuva);
        } catch (const std::exception &) {
            virheet.kortit.insert(i);
        }
    }
    zip.CloseArchive();
}

} // namespace

void pura_kaikki_kannet(bool nayta_progress)
{
    Kansivirheet virheet;
    pura_kannet(nayta_progress, virheet);
    Huomiot huomiot;
    huomiot.lisaa(virheet);
    huomiot.nayta();
}

namespace {

// libjpeg reports fatal errors through error_exit; we jump back out.
struct JpegVirhe {
    jpeg_error_mgr mgr;
    std::jmp_buf paluu;
};

void jpeg_virhe_exit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegVirhe *>(cinfo->err)->paluu, 1);
}

void jpeg_hiljaa(j_common_ptr, int) {}

bool pakkaa_jpeg(const QImage &lahde, int laatu, QByteArray &tulos)
{
    const QImage kuva = lahde.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo;
    JpegVirhe virhe;
    unsigned char *puskuri = nullptr;
    unsigned long koko = 0;
    cinfo.err = jpeg_std_error(&virhe.mgr);
    virhe.mgr.error_exit = jpeg_virhe_exit;
    virhe.mgr.emit_message = jpeg_hiljaa;
    if (setjmp(virhe.paluu)) {
        jpeg_destroy_compress(&cinfo);
        std::free(puskuri);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &puskuri, &koko);
    cinfo.image_width = JDIMENSION(kuva.width());
    cinfo.image_height = JDIMENSION(kuva.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, laatu, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rivi = const_cast<uchar *>(kuva.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &rivi, 1);
    }
    jpeg_finish_compress(&cinfo);
    tulos = QByteArray(reinterpret_cast<const char *>(puskuri), qsizetype(koko));
    jpeg_destroy_compress(&cinfo);
    std::free(puskuri);
    return true;
}

bool kirjoita_tavut(const QString &polku, const QByteArray &tavut)
{
    QFile f(polku);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool ok = f.write(tavut) == tavut.size();
    f.close();
    return ok && f.error() == QFileDevice::NoError;
}

} // namespace

bool kansia_tiedostossa()
{
    return !kannet_jaivat_tiedostoon().isEmpty() && kannet_jaivat_tiedostoon() == tietokanta_tiedosto;
}

bool on_kansikansiossa(const QString &polku)
{
    return Kansiomistaja().oma(polku);
}

QString uusi_kansi_nimi()
{
    return vapaa_kansi_nimi(korttilista, {});
}

void siivoa_puretut_kannet()
{
    // Only what the open collection's file still holds: it can be extracted again.
    const Kansiomistaja omistaja;
    for (const QString &polku : pysyvat_kannet())
        if (tehty_taman_kokoelman_aikana(polku) && omistaja.arkistossa(polku))
            QFile::remove(polku);
    QDir koti(qlt::programHome());
    koti.rmdir(QStringLiteral("gfx/kannet"));
    koti.rmdir(QStringLiteral("gfx"));
    ota_kansiokuva();
}

void kannet2jpg(int laatu, bool puolita)
{
    Kiireikkuna kiire;
    kiire.teksti(kieli.hae(QStringLiteral("IO.Convert2JPG.ExtractingCovers")));
    pura_kaikki_kannet(false);
    const Kansiomistaja omistaja;
    laatu = std::clamp(laatu, 10, 100);
    const qsizetype kortteja = korttilista.count() - 1;
    for (qsizetype i = 1; i < korttilista.count(); ++i) {
        if (i % 4 == 1)
            kiire.teksti(kieli.hae(QStringLiteral("IO.Convert2JPG.Repacking")) + QStringLiteral(" [")
                         + QString::number(i) + u'/' + QString::number(kortteja) + u']');
        kasittele_viestit();
        TKortti &k = korttilista[i];
        const QString pienet = pienet_kirjaimet(k.kansikuva);
        const bool jpeg = pienet.endsWith(u".jpg");
        const bool gif = pienet.endsWith(u".gif");
        if (!jpeg && !gif)
            continue;
        // A cover path from a file may name any file of the program folder,
        // or a cover of the user's other collections.
        const auto vanha = tiedostopolku(k.kansikuva);
        if (!vanha || !omistaja.oma(*vanha))
            continue;
        // The picture is decoded, halved and encoded beside the busy window, which keeps painting.
        QImage kuva = tee_taustalla([&] { return lue_kuvatiedosto(*vanha); }, kasittele_viestit);
        if (kuva.isNull()) {
            debuggaa(QStringLiteral("Kansikuvaa ei voitu lukea, ohitetaan: ") + k.kansikuva);
            continue;
        }
        if (gif)
            kasittele_viestit();
        QByteArray tavut;
        const bool pakattu = tee_taustalla([&] {
            if (puolita && kuva.height() / 2 > 210)
                kuva = kuva.scaled(kuva.width() / 2, kuva.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            return pakkaa_jpeg(kuva, laatu, tavut);
        }, kasittele_viestit);
        if (!pakattu) {
            debuggaa(QStringLiteral("Kansikuvaa ei voitu pakata, ohitetaan: ") + k.kansikuva);
            continue;
        }
        const QString uusiTallennettu = jpeg ? k.kansikuva : k.kansikuva.left(k.kansikuva.size() - 4) + QStringLiteral(".jpg");
        const auto uusi = tiedostopolku(uusiTallennettu);
        if (!uusi)
            continue;
        const QString tyo = *uusi + QStringLiteral("$$");
        const qint64 vanhaKoko = QFileInfo(*vanha).size();
        if (tavut.size() > vanhaKoko)
            continue;
        // A GIF must not take the place of another picture of the same name.
        if (gif && QFileInfo::exists(*uusi))
            continue;
        bool ok = kirjoita_tavut(tyo, tavut) && korvaa_tiedosto(tyo, *uusi);
        if (ok && gif) {
            // Every card that shows this GIF moves with it to the JPEG.
            for (qsizetype j = 1; j < korttilista.count(); ++j) {
                TKortti &toinen = korttilista[j];
                if (j == i || toinen.kansikuva.isEmpty())
                    continue;
                if (const auto p = tiedostopolku(toinen.kansikuva); p && *p == *vanha)
                    toinen.kansikuva = uusiTallennettu;
            }
            k.kansikuva = uusiTallennettu;
            QFile::remove(*vanha);
        }
        if (!ok) {
            QFile::remove(tyo);
            kieli.tyhjenna_muuttujat();
            kieli.lisaa_muuttuja(QStringLiteral("%cardnum%"), QString::number(i));
            qlt::warningBox(kieli.hae_muuttujin(QStringLiteral("Error.IO.Convert2JPG")));
        }
    }
}

void poista_tilapaiset_kannet()
{
    siivoa_puretut_kannet();
    QDir kansio(qlt::homePath(QStringLiteral("data/temp")));
    if (!kansio.exists())
        return;
    for (const QFileInfo &fi : kansio.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(fi.absoluteFilePath());
}

void lue_sisainen_tietokanta()
{
    tietokanta.add(luo_nollakortti());
    lue_tiedosto(QStringLiteral("dbase.qlt"), false, true, tietokanta);
}

qint64 tiedoston_koko(const QString &fname)
{
    if (!QFileInfo::exists(fname)) {
        debuggaa_aina(QStringLiteral("!! update, function tiedoston koko ei löytänyt parametritiedostoa"));
        return 0;
    }
    QFile f(fname);
    if (!f.open(QIODevice::ReadOnly))
        throw qlt::IoError(QStringLiteral("Cannot open file \"%1\". %2").arg(fname, f.errorString()));
    return f.size();
}

double mkStr2Float(const QString &str1)
{
    if (str1.isEmpty()) {
        debuggaa_aina(QStringLiteral("VIRHE: mkStr2Float sai tyhjän parametrin!"));
        return 0;
    }
    // The decimal sign may be a comma or a point, whatever the user's locale.
    auto luku = [](QString s) -> std::optional<double> {
        s = s.trimmed();
        if (s.count(u'.') > 1)
            return std::nullopt;
        bool ok = false;
        const double d = QLocale::c().toDouble(s, &ok);
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        return d;
    };
    QString pisteilla = str1;
    pisteilla.replace(u',', u'.');
    if (const auto d = luku(pisteilla))
        return *d;
    qlt::ui().showMessage(QStringLiteral("Virhe: Molemmat muunnosyritykset (mkStr2Float) EPÄONNISTUIVAT, str1=") + pisteilla);
    return 0;
}

QString ennen_kappalemerkkia(const QString &s)
{
    const qsizetype i = s.lastIndexOf(QChar(0xB6));
    return i < 0 ? QString() : s.left(i);
}

QString kappalemerkin_jalkeen(const QString &s)
{
    const qsizetype i = s.lastIndexOf(QChar(0xB6));
    return i < 0 ? s : s.mid(i + 1);
}
