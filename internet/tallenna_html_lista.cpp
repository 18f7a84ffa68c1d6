/*
 * Writes the movie list as an HTML page from a template and runs the window that picks templates,
 * previews, saves and uploads the list. generate_html reads a Windows-1252 template, expands
 * heading placeholders in the lines up to and including the #BEGIN LOOP line, repeats the block
 * between the loop tags once per card with the card placeholders filled in and HTML-escaped, then
 * expands the lines after #END LOOP. Output is built as Windows-1252 bytes in a growing buffer and
 * written through a temporary file renamed over the target only when everything succeeded. The
 * window's wizard writes a new template from its check boxes and attribute edits.
 */
#include "internet/tallenna_html_lista.h"

#include "core/asetukset_form_code.h"
#include "core/database_code.h"
#include "core/lang_code.h"
#include "internet/upload_movielist_code.h"
#include "main/main_form_code.h"
#include "platform/cp1252.h"
#include "platform/interaction.h"
#include "platform/io_error.h"
#include "platform/program_home.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdio.h>
#include <string_view>

namespace {

// Loop tags are found anywhere in a line and in any case, as long as they start at a '#'; so a
// line such as "<!-- #begin loop -->" matches.
constexpr QStringView kBegin = u"#BEGIN LOOP";
constexpr QStringView kEnd = u"#END LOOP";
// Lines past this many before a loop tag mean the tag is missing.
constexpr int kRivienRaja = 1000;

const QString kHtmlSuodatin = QStringLiteral("HTML-tiedosto (*.html)");

// Placeholders and tags are ASCII, and no other Windows-1252 letter folds onto
// an ASCII one, so folding ASCII alone matches them exactly.
inline char16_t ascii_pieni(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

bool alkaa_kohdasta(QStringView text, qsizetype at, QStringView word)
{
    // Keeps the loop below inside the text: a word longer than what is left after at never
    // matches.
    if (text.size() - at < word.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i)
        if (ascii_pieni(text[at + i].unicode()) != ascii_pieni(word[i].unicode()))
            return false;
    return true;
}

bool sisaltaa_tagin(QStringView line, QStringView tag)
{
    // Every '#' is tried as the tag's start; for example "x #end loop y" holds kEnd.
    for (qsizetype i = 0; i + tag.size() <= line.size(); ++i)
        if (line[i] == u'#' && alkaa_kohdasta(line, i, tag))
            return true;
    return false;
}

// Walks a line in one pass: text between placeholders goes to teksti, each
// "%name%" of the table to paikka with its index, so that nothing inserted is
// looked at again. The names are given without their percent signs.
template <size_t N, typename Teksti, typename Paikka>
void kay_lapi(QStringView line, const std::array<QStringView, N> &names, Teksti teksti, Paikka paikka)
{
    qsizetype i = 0;
    qsizetype alku = 0; // start of the text not yet handed on
    const qsizetype n = line.size();
    while (i < n) {
        // Each '%' is tried against every name; one that opens no known name stays text and the
        // search goes on from the next character. In "50% %year%" the first '%' is kept and %year%
        // still matches.
        const qsizetype pct = line.indexOf(u'%', i);
        if (pct < 0)
            break;
        i = pct + 1;
        for (size_t k = 0; k < N; ++k) {
            const QStringView name = names[k];
            const qsizetype close = pct + 1 + name.size();
            // The closing '%' must follow the name at once and lie inside the line, so "moviename"
            // does not capture "%movienamewithimdburl%". Names compare case-blind, so %YEAR% and
            // %Year% both match; the first fitting name in table order wins.
            if (close < n && line[close] == u'%' && alkaa_kohdasta(line, pct + 1, name)) {
                if (pct > alku)
                    teksti(line.mid(alku, pct - alku));
                paikka(k);
                // Scanning resumes after the closing '%', so it is never reused as an opening one:
                // "%year%year%" gives one value followed by the text "year%".
                i = alku = close + 1;
                break;
            }
        }
    }
    // The text after the last placeholder, or the whole line when there is none.
    if (alku < n)
        teksti(line.mid(alku));
}

template <size_t N, typename Arvo>
QString korvaa_paikat(const QString &line, const std::array<QStringView, N> &names, Arvo arvo)
{
    // Reserves 64 spare characters for values longer than their placeholders; the string still
    // grows as needed.
    QString out;
    out.reserve(line.size() + 64);
    kay_lapi(line, names, [&out](QStringView t) { out.append(t); }, [&](size_t k) { arvo(k, out); });
    return out;
}

// Heading placeholders, written %name.FieldName% in a template; index k picks the language key at
// the same position in kOtsikkoAvaimet.
constexpr std::array<QStringView, 15> kOtsikkoPaikat = {
    u"idnumber.FieldName", u"movieoriginalname.FieldName", u"moviename.FieldName", u"country.FieldName",
    u"year.FieldName", u"genre.FieldName", u"runtime.FieldName", u"format.FieldName", u"region.FieldName",
    u"audiotrack.FieldName", u"rating.FieldName", u"imdbrating.FieldName", u"cast.FieldName",
    u"plot.FieldName", u"comments.FieldName",
};

const char *const kOtsikkoAvaimet[15] = {
    nullptr, // the ID label is the wizard's text with a colon
    kieliavain("Main.OriginalName"), kieliavain("Main.MovieName"), kieliavain("Main.Country"),
    kieliavain("Main.Year"), kieliavain("Main.Genre"), kieliavain("Main.Runtime"), kieliavain("Main.Format"),
    kieliavain("Main.Region"), kieliavain("Main.Audiotrack"), kieliavain("Main.Rating"),
    kieliavain("Main.ImdbRating"), kieliavain("Main.Cast"), kieliavain("Main.Plot"), kieliavain("Main.Comments"),
};

// The order matches kKorttiPaikat, so a placeholder's index converts straight to this enum.
enum Kortin_paikka {
    pIdnumber, pOriginal, pName, pNameUrl, pCountry, pYear, pGenre, pRuntime, pFormat, pRegion, pAudio,
    pRating, pImdbRating, pCast, pPlot, pComments,
};

constexpr std::array<QStringView, 16> kKorttiPaikat = {
    u"idnumber", u"movieoriginalname", u"moviename", u"movienamewithimdburl", u"country", u"year", u"genre",
    u"runtime", u"format", u"region", u"audiotrack", u"rating", u"imdbrating", u"cast", u"plot", u"comments",
};

// Escapes the five HTML-special characters, keeps any character Windows-1252 can store, and writes
// others as decimal references; a surrogate pair becomes one reference for its full code point,
// e.g. U+1F600 as "&#128512;". A lone surrogate is written as the reference of its own code unit.
void lisaa_turvallinen(QString &out, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'&': out.append(u"&amp;"); continue;
        case u'<': out.append(u"&lt;"); continue;
        case u'>': out.append(u"&gt;"); continue;
        case u'"': out.append(u"&quot;"); continue;
        case u'\'': out.append(u"&#39;"); continue;
        default: break;
        }
        // A non-negative byte means the Windows-1252 output can hold the character as it is.
        if (qlt::cp1252Byte(c) >= 0) {
            out.append(c);
            continue;
        }
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text[i + 1]);
            ++i;
        }
        out.append(u"&#").append(QString::number(quint32(code))).append(u';');
    }
}

// The output bytes: a plain growing buffer, cheaper than QByteArray for the
// many small appends of a list.
class Puskuri {
public:
    qsizetype size() const { return m_koko; }
    const char *data() const { return m_data.get(); }
    char *data() { return m_data.get(); }
    // Room for n more bytes at the end; returns where they go.
    char *varaa(qsizetype n)
    {
        // Growth at least doubles the room and adds 4096, so a long run of small appends costs
        // amortised constant time.
        if (m_koko + n > m_tila)
            kasvata(m_koko + n);
        return m_data.get() + m_koko;
    }
    // Takes the end pointer of what was written after varaa; the bytes up to it become part of the
    // content.
    void kaytetty(char *loppu) { m_koko = loppu - m_data.get(); }
    // Sets the size without freeing room; the callers here only shrink it.
    void truncate(qsizetype n) { m_koko = n; }

private:
    void kasvata(qsizetype tarve)
    {
        // Example: 10 bytes of room and a need of 30 gives max(30, 4116) = 4116.
        const qsizetype uusi = std::max(tarve, m_tila * 2 + 4096);
        // The new block is left uninitialised; only the first m_koko bytes are copied, as they are
        // all that is valid.
        auto data = std::make_unique_for_overwrite<char[]>(size_t(uusi));
        if (m_koko)
            std::memcpy(data.get(), m_data.get(), size_t(m_koko));
        m_data = std::move(data);
        m_tila = uusi;
    }
    std::unique_ptr<char[]> m_data;
    qsizetype m_koko = 0;
    qsizetype m_tila = 0;
};

inline void liita(Puskuri &out, const char *s, qsizetype n)
{
    // varaa may move the buffer, so the write pointer is taken only after it.
    char *p = out.varaa(n);
    std::memcpy(p, s, size_t(n));
    out.kaytetty(p + n);
}

// As lisaa_turvallinen, straight into Windows-1252 bytes.
void lisaa_turvalliset_tavut(Puskuri &out, QStringView text)
{
    // No character takes more than six bytes ("&quot;", or a reference for
    // a surrogate pair, which is two characters).
    char *p = out.varaa(text.size() * 6);
    // p walks through room reserved once for the whole text, so no single write checks the room.
    auto kirjoita = [&p](const char *s, int n) {
        std::memcpy(p, s, size_t(n));
        p += n;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // ASCII takes the fast path: the five special characters become entities and the rest are
        // copied as single bytes.
        if (u < 0x80) {
            switch (u) {
            case u'&': kirjoita("&amp;", 5); continue;
            case u'<': kirjoita("&lt;", 4); continue;
            case u'>': kirjoita("&gt;", 4); continue;
            case u'"': kirjoita("&quot;", 6); continue;
            case u'\'': kirjoita("&#39;", 5); continue;
            default: *p++ = char(u); continue;
            }
        }
        // Non-ASCII characters Windows-1252 can store become their one byte; the rest fall through
        // to a numeric reference.
        const int b = qlt::cp1252Byte(text[i]);
        if (b >= 0) {
            *p++ = char(b);
            continue;
        }
        char32_t code = u;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        char viite[16];
        // snprintf returns the length written, e.g. 9 for "&#128512;"; 16 bytes hold the longest
        // reference a 32-bit value can give.
        kirjoita(viite, std::snprintf(viite, sizeof viite, "&#%u;", unsigned(code)));
    }
    // The size becomes the bytes actually written, at most the six per character reserved.
    out.kaytetty(p);
}

// The IMDb code in the link's address: unreserved characters as they are,
// everything else percent-encoded from UTF-8.
QByteArray prosenttikoodattu(const QString &code)
{
    static const char heksa[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(code.size());
    for (QChar c : code) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' ||
            u == u'.' || u == u'_' || u == u'~') {
            out.append(char(u));
            continue;
        }
        // A character outside the unreserved set is written as its UTF-8 bytes in %XX form, e.g.
        // 'ä' as "%C3%A4".
        for (char b : QString(c).toUtf8()) {
            const char pct[3] = {'%', heksa[(uchar(b) >> 4) & 15], heksa[uchar(b) & 15]};
            out.append(pct, 3);
        }
    }
    return out;
}

// Where kortin_arvo writes: a QString, or Windows-1252 bytes.
struct TekstiUlos {
    QString teksti;
    // raaka is for markup and ASCII that needs no escaping; turvallinen escapes the text first.
    void raaka(QLatin1StringView ascii) { teksti.append(ascii); }
    void turvallinen(QStringView t) { lisaa_turvallinen(teksti, t); }
};
struct TavuUlos {
    Puskuri &tavut;
    void raaka(QLatin1StringView ascii) { liita(tavut, ascii.data(), ascii.size()); }
    void turvallinen(QStringView t) { lisaa_turvalliset_tavut(tavut, t); }
};

// The value of one card placeholder.
template <typename Ulos>
void kortin_arvo(Ulos &out, Kortin_paikka k, const TKortti &card, const QString &host)
{
    switch (k) {
    case pIdnumber: out.turvallinen(card.kasetilla); break;
    case pOriginal: out.turvallinen(card.alkup_nimi); break;
    case pName: out.turvallinen(card.nimi); break;
    case pNameUrl:
        if (card.imdb_koodi.isEmpty()) {
            out.turvallinen(card.nimi);
        } else {
            out.raaka(QLatin1StringView("<a class=\"ImdbUrl\" href=\"http://"));
            out.turvallinen(host);
            out.raaka(QLatin1StringView("/Title?"));
            // The percent-encoded code is pure ASCII, so viewing it as Latin-1 writes it
            // unchanged; the temporary lasts to the end of the statement.
            out.raaka(QLatin1StringView(prosenttikoodattu(card.imdb_koodi)));
            out.raaka(QLatin1StringView("\">"));
            out.turvallinen(card.nimi);
            out.raaka(QLatin1StringView("</a>"));
        }
        break;
    case pCountry: out.turvallinen(card.maa); break;
    case pYear: out.turvallinen(card.vuosi); break;
    case pGenre: out.turvallinen(card.luokitus); break;
    case pRuntime: out.turvallinen(card.kesto); break;
    case pFormat: out.turvallinen(card.formaatti); break;
    case pRegion: out.turvallinen(card.region); break;
    case pAudio: out.turvallinen(card.aani); break;
    // Ratings get "/10" appended as raw text; an empty rating alone in its cell leaves
    // ">/10</td>", which the callers turn into a dash.
    case pRating:
        out.turvallinen(card.arvosana);
        out.raaka(QLatin1StringView("/10"));
        break;
    case pImdbRating:
        out.turvallinen(card.imdb_arvosana);
        out.raaka(QLatin1StringView("/10"));
        break;
    case pCast: out.turvallinen(card.paanayttelijat); break;
    case pPlot: out.turvallinen(card.juoni); break;
    case pComments: out.turvallinen(card.kommentit); break;
    }
}

// Every ">/10</td>" from alku on becomes ">-</td>", in place.
void viivaksi(Puskuri &tavut, qsizetype alku)
{
    static constexpr char etsi[] = ">/10</td>";
    constexpr size_t pituus = sizeof etsi - 1;
    char *d = tavut.data() + alku;
    const size_t koko = size_t(tavut.size() - alku);
    auto seuraava = [&](size_t from) -> size_t {
        const void *p = memmem(d + from, koko - from, etsi, pituus);
        return p ? size_t(static_cast<const char *>(p) - d) : koko;
    };
    // When nothing matches, the bytes are left untouched.
    size_t kohta = seuraava(0);
    if (kohta == koko)
        return;
    // Compacts in place: luku is where unread bytes start, kirjoitus where output goes. The
    // replacement is two bytes shorter than the match, so writing never overtakes reading, and
    // memmove copes with the overlap.
    size_t luku = 0, kirjoitus = 0;
    for (; kohta < koko; kohta = seuraava(luku)) {
        std::memmove(d + kirjoitus, d + luku, kohta - luku);
        kirjoitus += kohta - luku;
        std::memcpy(d + kirjoitus, ">-</td>", 7);
        kirjoitus += 7;
        luku = kohta + pituus;
    }
    std::memmove(d + kirjoitus, d + luku, koko - luku);
    // Each match shortens the line by two bytes: 20 bytes after alku with one match leave 18.
    tavut.truncate(alku + qsizetype(kirjoitus + koko - luku));
}

// A block line taken apart once, so that each card only fills in its values.
struct Lohkorivi {
    // An Osa is either fixed text already in Windows-1252, with paikka -1, or a placeholder index
    // into kKorttiPaikat.
    struct Osa {
        QByteArray teksti;
        int paikka = -1;
    };
    std::vector<Osa> osat;

    explicit Lohkorivi(const QString &line)
    {
        // Text pieces are converted to bytes once here rather than once per card.
        kay_lapi(line, kKorttiPaikat, [this](QStringView t) { osat.push_back({qlt::toCp1252(t), -1}); },
                 [this](size_t k) { osat.push_back({{}, int(k)}); });
        // Only a rating or the template's own text can make an empty rating cell.
        for (const Osa &o : osat)
            viiva_mahdollinen |= o.paikka == pRating || o.paikka == pImdbRating || o.teksti.contains("/10");
    }
    bool viiva_mahdollinen = false;
    // Appends the line to tavut, without its line break.
    void kirjoita(Puskuri &tavut, const TKortti &card, const QString &host) const
    {
        // alku marks where this line starts, so the dash rewrite looks only at this line's bytes.
        const qsizetype alku = tavut.size();
        TavuUlos ulos{tavut};
        for (const Osa &o : osat) {
            if (o.paikka < 0)
                liita(tavut, o.teksti.constData(), o.teksti.size());
            else
                kortin_arvo(ulos, Kortin_paikka(o.paikka), card, host);
        }
        // Lines with neither rating placeholders nor "/10" in their text skip the search
        // altogether.
        if (viiva_mahdollinen)
            viivaksi(tavut, alku);
    }
};

// The host of the IMDb title pages the list links to, as the look-up uses it.
QString imdb_palvelin()
{
    return asetukset_form().asetukset.imdb_us_palvelin;
}

// Reads the whole file as Windows-1252 and splits at CR LF, lone CR or lone LF; a last line
// without a break is kept, and a break at the very end adds no empty line. Example: "a\r\nb\rc\n"
// gives a, b, c.
QStringList lue_rivit(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw qlt::IoError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    const QString text = qlt::fromCp1252(f.readAll());
    if (f.error() != QFileDevice::NoError)
        throw qlt::IoError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, f.errorString()));
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << text.mid(start, i - start);
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

// Lines written beside the target and renamed over it when all went well.
// The list is made again at will, so it is not synced to disk before the
// rename: an interrupted write still never leaves a half list in its place.
class Rivikirjoittaja {
public:
    // The temporary file sits in the target's folder so the final rename stays on one file system;
    // its name is the target's with a leading dot and a random suffix filled into the XXXXXX
    // pattern.
    explicit Rivikirjoittaja(const QString &path)
        : m_target(path), m_file(QFileInfo(path).absolutePath() + QStringLiteral("/.") + QFileInfo(path).fileName() +
                                 QStringLiteral(".XXXXXX"))
    {
        if (!m_file.open())
            throw qlt::IoError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, m_file.errorString()));
        // Reserving the flush threshold plus slack up front means most lines never reallocate the
        // buffer.
        m_buffer.varaa(kPuskuri + 4096);
    }
    void kirjoita(const QString &line)
    {
        const QByteArray bytes = qlt::toCp1252(line);
        liita(m_buffer, bytes.constData(), bytes.size());
        rivi_valmis();
    }
    // A line may also be put straight at the end of the buffer, then ended here.
    Puskuri &puskuri() { return m_buffer; }
    // Ends the line with CR LF and flushes once the buffer reaches 1 MiB; a line written straight
    // into puskuri() must be followed by this call.
    void rivi_valmis()
    {
        liita(m_buffer, "\r\n", 2);
        if (m_buffer.size() >= kPuskuri)
            tyhjenna();
    }
    // Must come last: it writes what is left, flushes, copies permissions, closes and renames.
    // Until then QTemporaryFile removes its file when destroyed, so a throw anywhere leaves the
    // old target as it was.
    void valmis()
    {
        tyhjenna();
        if (!m_file.flush())
            throw qlt::IoError(QStringLiteral("I/O error while writing \"%1\". %2").arg(m_target, m_file.errorString()));
        // A new file gets the usual permissions, an existing one keeps its own.
        const QFileInfo old(m_target);
        m_file.setPermissions(old.exists() ? old.permissions()
                                           : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ReadOther);
        m_file.close();
        // The POSIX rename replaces an existing target in one step; errno gives the reason on
        // failure.
        if (::rename(QFile::encodeName(m_file.fileName()).constData(), QFile::encodeName(m_target).constData()) != 0)
            throw qlt::IoError(QStringLiteral("Cannot replace file \"%1\". %2")
                                   .arg(m_target, QString::fromLocal8Bit(std::strerror(errno))));
        // Auto-removal is turned off only once the rename has succeeded, as the temporary name no
        // longer exists then.
        m_file.setAutoRemove(false);
    }

private:
    static constexpr qsizetype kPuskuri = 1 << 20;
    void tyhjenna()
    {
        // A short write counts as an error; the buffer is emptied only after a full write.
        if (m_buffer.size() && m_file.write(m_buffer.data(), m_buffer.size()) != m_buffer.size())
            throw qlt::IoError(QStringLiteral("I/O error while writing \"%1\". %2").arg(m_target, m_file.errorString()));
        m_buffer.truncate(0);
    }
    QString m_target;
    QTemporaryFile m_file;
    Puskuri m_buffer;
};

// Writes each string as a Windows-1252 line ending in CR LF, then commits the file.
void kirjoita_rivit(const QString &path, const QStringList &lines)
{
    Rivikirjoittaja out(path);
    for (const QString &line : lines)
        out.kirjoita(line);
    out.valmis();
}

QString html_kansio()
{
    return qlt::homePath(QStringLiteral("data/templates"));
}

// The shared request for HTML save dialogs; callers add a starting folder where needed.
qlt::FileDialogRequest html_pyynto()
{
    qlt::FileDialogRequest r;
    r.filter = kHtmlSuodatin;
    r.defaultSuffix = QStringLiteral("html");
    return r;
}

} // namespace

// The message names both loop tags because generate_html throws this whenever either is not found
// within 1000 lines.
TSivupohjaVirhe::TSivupohjaVirhe() : std::runtime_error("Error in template! #BEGIN LOOP or #END LOOP is missing?") {}

// Reserves the input's length, as escaping can only make the result longer.
QString html_turvallinen(QStringView text)
{
    QString out;
    out.reserve(text.size());
    lisaa_turvallinen(out, text);
    return out;
}

// Replaces each %name.FieldName% with the escaped language text for it, the ID heading being the
// wizard's ID text plus ':'. The rest of the line is kept as it is, unescaped.
QString laajenna_otsikot(const QString &line)
{
    return korvaa_paikat(line, kOtsikkoPaikat, [](size_t k, QString &out) {
        const QString text = k == 0 ? kieli.hae(QStringLiteral("HtmlList.Wizard.ID")) + u':'
                                    : kieli.hae(QString::fromLatin1(kOtsikkoAvaimet[k]));
        lisaa_turvallinen(out, text);
    });
}

// The QString counterpart of Lohkorivi::kirjoita: the same values and the same dash rule, applied
// to the whole expanded line by a plain replace.
QString laajenna_kortti(const QString &line, const TKortti &card)
{
    TekstiUlos ulos;
    const QString host = imdb_palvelin();
    kay_lapi(line, kKorttiPaikat, [&ulos](QStringView t) { ulos.teksti.append(t); },
             [&](size_t k) { kortin_arvo(ulos, Kortin_paikka(k), card, host); });
    if (ulos.teksti.contains(u">/10</td>"))
        ulos.teksti.replace(QStringLiteral(">/10</td>"), QStringLiteral(">-</td>"));
    return ulos.teksti;
}

// Only a bare file name is accepted: separators or ".." throw, so the path lands inside the
// template folder. Example: "list.html" gives the folder plus "/list.html"; "../x" throws.
QString sivupohjan_polku(const QString &name)
{
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QStringLiteral("..")))
        throw qlt::IoError(QStringLiteral("Template \"%1\" not found.").arg(name));
    return html_kansio() + u'/' + name;
}

void Ttallenna_html_lista_form::generate_html(const QString &templatePath, const QString &outputPath)
{
    // The template is read in full before the output file is created, so a missing template
    // creates nothing.
    const QStringList template_rivit = lue_rivit(templatePath);
    Rivikirjoittaja out(outputPath);
    qsizetype seuraava = 0;
    // Past the end of the template an empty line is read.
    auto lue = [&]() { return seuraava < template_rivit.size() ? template_rivit[seuraava++] : QString(); };

    // rivi starts empty, so the first test fails and reading begins; every line read is written
    // with headings expanded, the #BEGIN LOOP line included. Past the end lue gives empty lines,
    // and the count of 1000 ends the search with TSivupohjaVirhe.
    QString rivi;
    int luettu = 0;
    while (!sisaltaa_tagin(rivi, kBegin)) {
        if (++luettu > kRivienRaja)
            throw TSivupohjaVirhe();
        rivi = lue();
        out.kirjoita(laajenna_otsikot(rivi));
    }

    // Lines between the tags form the block; a repeated #BEGIN LOOP line is skipped, and the #END
    // LOOP line is neither kept nor written. The count restarts, so the end tag must come within
    // 1000 lines of the begin line.
    QStringList lohko;
    luettu = 0;
    while (!sisaltaa_tagin(rivi, kEnd)) {
        if (++luettu > kRivienRaja)
            throw TSivupohjaVirhe();
        rivi = lue();
        if (sisaltaa_tagin(rivi, kBegin))
            continue;
        if (!sisaltaa_tagin(rivi, kEnd))
            lohko << rivi;
    }

    // Each block line is parsed once here and then filled in for every card.
    std::vector<Lohkorivi> rivit;
    for (const QString &line : std::as_const(lohko))
        rivit.emplace_back(line);
    const QString host = imdb_palvelin();
    // Cards are taken from index 1 on; the card at index 0 is left out of the list.
    for (qsizetype i = 1; i < korttilista.count(); ++i) {
        const TKortti &kortti = korttilista[i];
        for (const Lohkorivi &r : rivit) {
            // Writes straight into the writer's buffer and ends the line there, so card lines skip
            // the QString stage.
            r.kirjoita(out.puskuri(), kortti, host);
            out.rivi_valmis();
        }
    }

    // The rest of the template follows once, with headings expanded, and valmis commits the file.
    while (seuraava < template_rivit.size())
        out.kirjoita(laajenna_otsikot(lue()));
    out.valmis();
}

// ---------------------------------------------------------------- the window

Ttallenna_html_lista_form::Ttallenna_html_lista_form(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("tallenna_html_lista_form"));
    // The window starts narrow; nayta_velho widens it to kLevea to show the wizard boxes at x 330
    // and beyond.
    setFixedSize(kKapea, kKorkeus);
    auto nimea = [](QWidget *w, const char *name, int x, int y, int wd, int ht) {
        w->setObjectName(QLatin1String(name));
        w->setGeometry(x, y, wd, ht);
    };

    GroupBox3 = new QGroupBox(QStringLiteral("Use template"), this);
    nimea(GroupBox3, "GroupBox3", 8, 6, 306, 54);
    template_list = new QComboBox(GroupBox3);
    nimea(template_list, "template_list", 10, 22, 286, 24);

    // Buttons are 148 by 27 unless a width is given, in two columns at x 8 and 166.
    auto nappi = [&](QPushButton *&b, const char *name, int x, int y, int w = 148) {
        b = new QPushButton(this);
        nimea(b, name, x, y, w, 27);
    };
    nappi(tallenna_button, "tallenna_button", 8, 68);
    nappi(Preview, "Preview", 166, 68);
    Preview->setText(QStringLiteral("Preview"));
    nappi(upload_list_button, "upload_list_button", 8, 100);
    nappi(ftp_settings_button, "ftp_settings_button", 166, 100);
    nappi(view_wizard_button, "view_wizard_button", 8, 132);
    nappi(save_template_button, "save_template_button", 166, 132);
    // Hidden until the wizard shows; nayta_velho ties its visibility to the wizard's.
    save_template_button->hide();

    Panel1 = new QFrame(this);
    nimea(Panel1, "Panel1", 8, 168, 306, 80);
    Panel1->setFrameShape(QFrame::StyledPanel);
    Label2 = new QLabel(QStringLiteral("Feature under construction, please see if newer version of program exists."), Panel1);
    nimea(Label2, "Label2", 8, 6, 290, 68);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignCenter);

    nappi(peruuta_button, "peruuta_button", 206, 260, 108);

    add_fields = new QGroupBox(this);
    nimea(add_fields, "add_fields", 330, 6, 296, 130);
    // Check boxes lie in a grid, column col at x 10 + 142·col and row at y 22 + 21·row; column 1,
    // row 3 is at (152, 85).
    auto ruutu = [&](QCheckBox *&b, const char *name, int col, int row, bool checked) {
        b = new QCheckBox(add_fields);
        nimea(b, name, 10 + col * 142, 22 + row * 21, 136, 20);
        b->setChecked(checked);
    };
    ruutu(lisaa_nro, "lisaa_nro", 0, 0, true);
    ruutu(lisaa_paaos, "lisaa_paaos", 0, 1, false);
    ruutu(lisaa_vuosi, "lisaa_vuosi", 0, 2, true);
    ruutu(lisaa_luokitus, "lisaa_luokitus", 0, 3, true);
    ruutu(lisaa_kesto, "lisaa_kesto", 0, 4, true);
    ruutu(lisaa_formaatti, "lisaa_formaatti", 1, 0, true);
    ruutu(lisaa_region, "lisaa_region", 1, 1, true);
    ruutu(lisaa_aaniraita, "lisaa_aaniraita", 1, 2, true);
    ruutu(lisaa_arvosana, "lisaa_arvosana", 1, 3, true);

    html_look = new QGroupBox(this);
    nimea(html_look, "html_look", 330, 142, 296, 150);
    // Each attribute pair sits 32 pixels below the previous one; the edits start with the
    // attribute text the wizard writes into the template's tags.
    auto attribuutti = [&](QLabel *&label, const char *labelName, QLineEdit *&edit, const char *editName, int row,
                           const QString &text) {
        label = new QLabel(html_look);
        nimea(label, labelName, 10, 20 + row * 32, 276, 14);
        edit = new QLineEdit(text, html_look);
        nimea(edit, editName, 10, 34 + row * 32, 276, 18);
        edit->setCursorPosition(0); // the start of a long attribute list in view
    };
    attribuutti(table_label, "table_label", table, "table", 0,
                QStringLiteral(R"(cellspacing="2" cellpadding="5" border="0" width="100%")"));
    attribuutti(namestd_label, "namestd_label", nimet_td, "nimet_td", 1, QStringLiteral(R"(bgColor="#0C38B8")"));
    attribuutti(nrotd_label, "nrotd_label", td_kasnum, "td_kasnum", 2, QStringLiteral(R"(bgColor="#0B2695")"));
    attribuutti(listtd_label, "listtd_label", td1, "td1", 3, QStringLiteral(R"(bgColor="#091584")"));

    connect(tallenna_button, &QPushButton::clicked, this, [this] { qlt::guarded([this] { tallenna_buttonClick(); }); });
    connect(Preview, &QPushButton::clicked, this, [this] { qlt::guarded([this] { PreviewClick(); }); });
    connect(upload_list_button, &QPushButton::clicked, this,
            [this] { qlt::guarded([this] { upload_list_buttonClick(); }); });
    connect(view_wizard_button, &QPushButton::clicked, this, [this] { view_wizard_buttonClick(); });
    connect(save_template_button, &QPushButton::clicked, this,
            [this] { qlt::guarded([this] { save_template_buttonClick(); }); });
    connect(peruuta_button, &QPushButton::clicked, this, &QDialog::reject);
}

// The preview file is removed when the window goes, whether or not a preview was made.
Ttallenna_html_lista_form::~Ttallenna_html_lista_form()
{
    if (QFile::exists(esikatselutiedosto()))
        QFile::remove(esikatselutiedosto());
}

QString Ttallenna_html_lista_form::esikatselutiedosto()
{
    return qlt::homePath(QStringLiteral("data/list_prev.html"));
}

// Each showing starts narrow with the wizard hidden, re-reads the language texts and the template
// folder, and places the window at an offset of 19, 85 from the main window.
void Ttallenna_html_lista_form::showEvent(QShowEvent *event)
{
    nayta_velho(false);
    if (Main_form)
        move(Main_form->x() + 19, Main_form->y() + 85);
    lataa_kielitiedot();
    hae_sivupohjat();
    QDialog::showEvent(event);
}

void Ttallenna_html_lista_form::lataa_kielitiedot()
{
    setWindowTitle(kieli.hae(QStringLiteral("HtmlList.Caption")));
    lisaa_nro->setText(kieli.hae(QStringLiteral("HtmlList.Wizard.ID")));
    lisaa_paaos->setText(kieli.hae(QStringLiteral("HtmlList.Wizard.Cast")));
    lisaa_vuosi->setText(kieli.hae(QStringLiteral("HtmlList.Wizard.Year")));
    lisaa_luokitus->setText(kieli.hae(QStringLiteral("HtmlList.Wizard.Genre")));
    lisaa_kesto->setText(kieli.hae(QStringLiteral("HtmlList.Wizard.Runtime")));
    lisaa_formaatti->setText(kieli.hae(QStringLiteral("HtmlList.Wizard.Format")));
    lisaa_region->setText(kieli.hae(QStringLiteral("HtmlList.Wizard.Region")));
    lisaa_aaniraita->setText(kieli.hae(QStringLiteral("HtmlList.Wizard.AudioTrack")));
    lisaa_arvosana->setText(kieli.hae(QStringLiteral("HtmlList.Wizard.Rating")));
    add_fields->setTitle(kieli.hae(QStringLiteral("HtmlList.Wizard.AddFields")));
    html_look->setTitle(kieli.hae(QStringLiteral("HtmlList.Wizard.HtmlLook")));
    table_label->setText(kieli.hae(QStringLiteral("HtmlList.Wizard.HtmlLook.Table")));
    namestd_label->setText(kieli.hae(QStringLiteral("HtmlList.Wizard.HtmlLook.NamesTD")));
    nrotd_label->setText(kieli.hae(QStringLiteral("HtmlList.Wizard.HtmlLook.IDTD")));
    listtd_label->setText(kieli.hae(QStringLiteral("HtmlList.Wizard.HtmlLook.ListTD")));
    view_wizard_button->setText(kieli.hae(QStringLiteral("HtmlList.Buttons.ShowWizard")));
    tallenna_button->setText(kieli.hae(QStringLiteral("HtmlList.Buttons.SaveList")));
    upload_list_button->setText(kieli.hae(QStringLiteral("HtmlList.Buttons.Upload")));
    ftp_settings_button->setText(kieli.hae(QStringLiteral("HtmlList.Buttons.FTPSettings")));
    save_template_button->setText(kieli.hae(QStringLiteral("HtmlList.Buttons.SaveTemplate")));
    peruuta_button->setText(kieli.hae(QStringLiteral("HtmlList.Buttons.Close")));
}

// Lists regular, hidden and system files in the template folder whose names end in .html in any
// case, sorted case-sensitively; with none found it shows an error and the combo stays empty.
void Ttallenna_html_lista_form::hae_sivupohjat()
{
    template_list->clear();
    QDir dir(html_kansio());
    QStringList names;
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (fi.fileName().endsWith(QStringLiteral(".html"), Qt::CaseInsensitive))
            names << fi.fileName();
    std::sort(names.begin(), names.end());
    template_list->addItems(names);
    if (!names.isEmpty())
        template_list->setCurrentIndex(0);
    else
        qlt::errorBox(kieli.hae(QStringLiteral("HtmlList.Error.NoTemplate")));
}

// The chosen entry goes through sivupohjan_polku, so an empty combo throws IoError instead of
// opening a path.
QString Ttallenna_html_lista_form::valittu_sivupohja() const
{
    return sivupohjan_polku(template_list->currentText());
}

// Cancelling the save dialog still closes the window with mrOk; if generate_html throws, done is
// not reached and the window stays open.
void Ttallenna_html_lista_form::tallenna_buttonClick()
{
    const auto file = qlt::ui().saveFileName(html_pyynto());
    if (file && !file->isEmpty())
        generate_html(valittu_sivupohja(), *file);
    done(qlt::mrOk);
}

// The old preview is removed first, then the list is generated into data/list_prev.html under the
// program's home and handed to avaa_url.
void Ttallenna_html_lista_form::PreviewClick()
{
    const QString preview = esikatselutiedosto();
    if (QFile::exists(preview))
        QFile::remove(preview);
    generate_html(valittu_sivupohja(), preview);
    avaa_url(QStringLiteral("data\\list_prev.html"));
}

// The upload window gets the template's file name, not its path.
void Ttallenna_html_lista_form::upload_list_buttonClick()
{
    Tupload_movielist_form upload(this);
    upload.template_nimi = template_list->currentText();
    qlt::ui().execModal(upload);
}

// The button's caption tells the wizard's state: while it reads the show text the wizard is
// hidden, so the click shows it.
void Ttallenna_html_lista_form::view_wizard_buttonClick()
{
    nayta_velho(view_wizard_button->text() == kieli.hae(QStringLiteral("HtmlList.Buttons.ShowWizard")));
}

void Ttallenna_html_lista_form::nayta_velho(bool nakyvissa)
{
    setFixedWidth(nakyvissa ? kLevea : kKapea);
    view_wizard_button->setText(kieli.hae(nakyvissa ? QStringLiteral("HtmlList.Buttons.HideWizard")
                                                    : QStringLiteral("HtmlList.Buttons.ShowWizard")));
    save_template_button->setVisible(nakyvissa);
    // Out of view, the wizard's boxes and edits take no focus, so that no
    // key changes them unseen.
    add_fields->setVisible(nakyvissa);
    html_look->setVisible(nakyvissa);
}

void Ttallenna_html_lista_form::save_template_buttonClick()
{
    qlt::FileDialogRequest r = html_pyynto();
    r.directory = html_kansio();
    const auto file = qlt::ui().saveFileName(r);
    if (!file || file->isEmpty())
        return;
    // Both folders are compared in canonical form, so links and ".." cannot place the template
    // elsewhere; an empty result means the folder does not exist.
    const QString folder = QFileInfo(QFileInfo(*file).absolutePath()).canonicalFilePath();
    const QString templates = QFileInfo(html_kansio()).canonicalFilePath();
    if (folder.isEmpty() || folder != templates) {
        qlt::errorBox(kieli.hae(QStringLiteral("HtmlList.Error.WrongDir")));
        return;
    }
    kirjoita_sivupohja(*file);
    hae_sivupohjat();
    // The list is read again so the new file appears, then it is selected by its file name.
    template_list->setCurrentIndex(template_list->findText(QFileInfo(*file).fileName()));
}

void Ttallenna_html_lista_form::kirjoita_sivupohja(const QString &path)
{
    // The template's head: a fixed document start, then the table tag with the wizard's attributes
    // as typed.
    QStringList lines{
        QStringLiteral(R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0//EN">)"),
        QStringLiteral("<html>"),
        QStringLiteral(R"(<BODY bgcolor="#000000" text="#c1c1c1" link="#ffffff" alink="#ffffff" vlink="#ffffff">)"),
        QString(),
        QStringLiteral("<table ") + table->text() + u'>',
        QString(),
    };
    // Each column's heading row cell and loop row placeholder.
    const struct {
        QString TKortti::*kentta;
        const char *otsikko;
        const char *merkki;
    } sarakkeet[] = {
        {&TKortti::nimi, kieliavain("HtmlList.Wizard.MovieName"), "%MOVIENAME%"},
        {&TKortti::paanayttelijat, kieliavain("HtmlList.Wizard.Cast"), "%CAST%"},
        {&TKortti::luokitus, kieliavain("HtmlList.Wizard.Genre"), "%GENRE%"},
        {&TKortti::kesto, kieliavain("HtmlList.Wizard.Runtime"), "%RUNTIME%"},
        {&TKortti::formaatti, kieliavain("HtmlList.Wizard.Format"), "%FORMAt%"},
        {&TKortti::region, kieliavain("HtmlList.Wizard.Region"), "%REGION%"},
        {&TKortti::kasetilla, kieliavain("HtmlList.Wizard.ID"), "%IDNUMBER%"},
        {&TKortti::arvosana, kieliavain("HtmlList.Wizard.Rating"), "%RATING%"},
        {&TKortti::aani, kieliavain("HtmlList.Wizard.AudioTrack"), "%AUDIOTRACK%"},
        {&TKortti::vuosi, kieliavain("HtmlList.Wizard.Year"), "%YEAR%"},
    };
    // Two cards drive one row builder: otsikot holds the escaped heading texts and merkit the
    // placeholders, so the heading row and the loop row get the same columns in the same order.
    TKortti otsikot;
    TKortti merkit;
    for (const auto &s : sarakkeet) {
        otsikot.*s.kentta = html_turvallinen(kieli.hae(QString::fromLatin1(s.otsikko)));
        merkit.*s.kentta = QString::fromLatin1(s.merkki);
    }
    // The heading row uses the names cell attributes for every cell, the ID cell included.
    lisaa_rivi(nimet_td->text(), nimet_td->text(), lines, otsikot);
    lines << QStringLiteral("<!-- #BEGIN LOOP -->");
    // The loop row uses the list attributes, with its own attributes for the ID cell.
    lisaa_rivi(td1->text(), td_kasnum->text(), lines, merkit);
    lines << QStringLiteral("<!-- #END LOOP -->") << QStringLiteral("</table></body></html>");
    // Written in Windows-1252 with CR LF, through the same temporary-file-and-rename path as
    // lists.
    kirjoita_rivit(path, lines);
}

// Builds one table row: the ID cell when its box is ticked, the name cell always, then one cell
// per ticked box in the fixed order cast, year, genre, runtime, format, region, audio, rating.
// Values go in as they are, not escaped.
void Ttallenna_html_lista_form::lisaa_rivi(const QString &cellAttributes, const QString &idAttributes,
                                           QStringList &lines, const TKortti &card) const
{
    auto solu = [&](const QString &attributes, const QString &value) {
        lines << QStringLiteral("<td ") + attributes + u'>' + value + QStringLiteral("</td>");
    };
    lines << QStringLiteral("<tr>");
    if (lisaa_nro->isChecked())
        solu(idAttributes, card.kasetilla);
    solu(cellAttributes, card.nimi);
    const std::pair<QCheckBox *, const QString *> sarakkeet[] = {
        {lisaa_paaos, &card.paanayttelijat}, {lisaa_vuosi, &card.vuosi},   {lisaa_luokitus, &card.luokitus},
        {lisaa_kesto, &card.kesto},          {lisaa_formaatti, &card.formaatti}, {lisaa_region, &card.region},
        {lisaa_aaniraita, &card.aani},       {lisaa_arvosana, &card.arvosana},
    };
    for (const auto &[box, value] : sarakkeet)
        if (box->isChecked())
            solu(cellAttributes, *value);
    lines << QStringLiteral("</tr>");
}

// Installs two functions on the main window; each builds its window anew and runs it modally. main
// is captured by reference and must outlive them.
void kytke_html_lista(TMain_form &main)
{
    main.ikkunat.tallenna_html_lista_form = [&main] {
        Ttallenna_html_lista_form form(&main);
        qlt::ui().execModal(form);
    };
    main.ikkunat.upload_movielist_form = [&main](const QString &templateName) {
        Tupload_movielist_form form(&main);
        form.template_nimi = templateName;
        qlt::ui().execModal(form);
    };
}
