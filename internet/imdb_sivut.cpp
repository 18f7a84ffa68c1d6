/*
 * Turns the raw bytes of the movie site's pages into data the window can use, without touching any
 * window. sivun_rivit splits a page into a limited number of decoded lines. A search page then
 * goes through on_hakusivu, siivoa_hakutulokset and lue_hakutulokset, and a title page goes
 * through lue_elokuvan_tiedot, which calls the field extractors and etsi_kansi_url line by line.
 * Problems are collected into TViesti lists and log lines and are not shown here, and the readers
 * that take a stop_token return what they have gathered so far once a stop is requested. The
 * remaining functions build request addresses, check server names and cover addresses, recognise
 * cover images and read the version file.
 */
#include "internet/imdb_sivut.h"

#include "core/lang_code.h"
#include "core/main_form_text.h"
#include "platform/ansi_case.h"
#include "platform/cp1252.h"
#include "platform/delphi.h"
#include "platform/text_lines.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace imdb {

namespace {

// Takes the text first and the searched part second, the order used throughout this file, and
// hands them to sisaltaa in its own order.
bool sisaltaa_(const QString &text, const QString &part)
{
    return sisaltaa(part, text);
}

// Only ASCII digits count, and an empty string is not a number, so "+1", " 12" and "" all give
// false.
bool on_numero(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Strips every character at or below the blank, control characters included, from both ends; "\t
// ab\r" becomes "ab", and an all-blank text becomes empty.
QString trimDelphi(const QString &s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] <= u' ')
        ++a;
    while (b > a && s[b - 1] <= u' ')
        --b;
    return s.mid(a, b - a);
}

// The text is converted to CP1252 bytes first, so each non-ASCII character is escaped as one byte:
// "é" becomes "%E9" and "/" becomes "%2F". The ':' and '+' characters stay literal, so the '+'
// that hakusana_osoitteeseen puts for a blank still reads as a space. rightJustified pads small
// bytes, so 0x0A becomes "%0A".
QByteArray prosenttikoodaa(const QString &text)
{
    const QByteArray bytes = qlt::toCp1252(text);
    QByteArray out;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == ':' || c == '+')
            out += char(c);
        else
            out += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
    }
    return out;
}

// Reads the page's lines one by one; past the end it gives empty lines.
class Rivit {
public:
    // Keeps only a reference, so the list must outlive the reader.
    explicit Rivit(const QStringList &lines) : m_lines(lines) {}
    bool loppu() const { return m_i >= m_lines.size(); }
    QString lue() { return loppu() ? QString() : m_lines[m_i++]; }

private:
    const QStringList &m_lines;
    qsizetype m_i = 0;
};

// Copies the characters before the blank that precedes the "(" at index p.
QString ennen_sulkua(const QString &s, qsizetype p)
{
    // Assumes one blank before the parenthesis and drops it: for "Drama (1999)", p is 6 and the
    // result is "Drama". When p is 0 the result is empty.
    return s.left(std::max<qsizetype>(0, p - 1));
}

} // namespace

// A CR LF pair counts as one break, while a lone CR or LF counts as one each. With a limit of 2,
// "a\r\nb\nc" reaches its second break at index 4, so loppu is 5, "c" is dropped and kesken
// becomes true.
QStringList sivun_rivit(const QByteArray &bytes, bool *kesken)
{
    // The end of the last line read: the line break that ends line number
    // kRivejaEnintaan, or the end of the page.
    qsizetype loppu = bytes.size();
    qsizetype rivit = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        if (++rivit == kRivejaEnintaan) {
            loppu = i + 1;
            break;
        }
    }
    if (kesken)
        *kesken = loppu < bytes.size();
    // Only the kept prefix is decoded, so a page far over the line limit costs no more than the
    // limit.
    return qlt::splitTextLines(qlt::fromCp1252(QByteArrayView(bytes).first(loppu)));
}

// Puts a CR before each LF that the input does not already precede with one: "\n" becomes "\r\n",
// "\r\n" stays as it is and "\n\n" becomes "\r\n\r\n". The reserve leaves room for about one added
// CR per 16 bytes.
QByteArray korjaa_rivinvaihdot(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            out += '\r';
        out += bytes[i];
    }
    return out;
}

// Drops the digits 1 to 9 but keeps 0, and turns blanks into '+'. So "Alien 3" becomes "Alien+",
// and that '+' survives the percent-encoding.
QByteArray hakusana_osoitteeseen(const QString &hakusana)
{
    QString s;
    for (QChar c : hakusana) {
        if (c >= u'1' && c <= u'9')
            continue;
        s += c == u' ' ? u'+' : c;
    }
    return prosenttikoodaa(s);
}

QByteArray koodi_osoitteeseen(const QString &koodi)
{
    return prosenttikoodaa(koodi);
}

// Matches case-insensitively on lowercased copies but copies the pieces from the original text, so
// the unmatched parts keep their case. Matches do not overlap, and an inserted replacement is
// never searched again. An empty search text returns the text unchanged, which also keeps indexOf
// from matching at the same place forever.
QString korvaa_kaikki(const QString &text, const QString &from, const QString &to)
{
    if (from.isEmpty())
        return text;
    const QString lower = qlt::ansiLowerCase(text);
    const QString key = qlt::ansiLowerCase(from);
    QString out;
    qsizetype i = 0;
    for (qsizetype p = lower.indexOf(key); p >= 0; p = lower.indexOf(key, i)) {
        out += QStringView(text).mid(i, p - i);
        out += to;
        i = p + from.size();
    }
    out += QStringView(text).mid(i);
    return out;
}

// Drops everything from '<' to the next '>', and also drops a stray '>'. An unclosed '<' drops the
// rest of the text. "<B>Drama</B> " becomes "Drama".
QString poista_tagit(const QString &text)
{
    QString out;
    bool tagissa = false;
    for (QChar c : text) {
        if (tagissa) {
            if (c == u'>')
                tagissa = false;
        } else if (c == u'<') {
            tagissa = true;
        } else if (c != u'>') {
            out += c;
        }
    }
    return trimDelphi(out);
}

QString pura_html_merkit(const QString &text)
{
    // "&#" and three digits, with the character after them, become the one
    // character. One pass from left to right: a decoded character is never
    // read again, so a line costs its length however many references it has.
    QString s;
    if (text.size() > 5) {
        s.reserve(text.size());
        const qsizetype n = text.size();
        // "&#233;x" becomes character 233 followed by "x"; the character after the three digits is
        // skipped whatever it is. Near the end, min keeps p at n, so "ab&#233" advances 5 and
        // stops.
        for (qsizetype p = 0; p < n;) {
            if (p + 5 <= n && text[p] == u'&' && text[p + 1] == u'#' && on_numero(text.mid(p + 2, 3))) {
                // The code is taken modulo 256 and then read as a CP1252 byte, so "&#999" gives
                // the character for 231.
                s += qlt::cp1252Char(uchar(text.mid(p + 2, 3).toInt() % 256));
                p += std::min<qsizetype>(6, n - p);
            } else {
                s += text[p++];
            }
        }
    } else {
        s = text;
    }
    // These suffixes are removed from every text, short ones included, and case-insensitively.
    for (const char *roomalainen : {" (I)", " (II)", " (III)", " (IV)", " (V)", " (VI)"})
        s = korvaa_kaikki(s, QLatin1String(roomalainen), QString());
    return s;
}

// Only the listed tags are removed; others, such as <A ...>, stay for later steps such as
// poista_tagit.
QString poista_muotoilut(const QString &text)
{
    QString s = text;
    for (const char *tag : {"<H2>", "<B>", "</B>", "</H2>", "<OL>", "</OL>", "<BR>", "<UL>", "<LI>", "</LI>"})
        s = korvaa_kaikki(s, QLatin1String(tag), QString());
    return pura_html_merkit(s);
}

// ---------------------------------------------------------------- search page

bool on_hakusivu(const QStringList &lines, std::stop_token stop)
{
    // Checks for a stop once per line, and a stop answers false, the same as a page that is not a
    // search page.
    for (const QString &line : lines) {
        if (stop.stop_requested())
            return false;
        if (sisaltaa_(line, QStringLiteral("<TITLE>IMDb title search</TITLE>")))
            return true;
    }
    return false;
}

// Each section header is kept with its tags stripped. The lines after it are cleaned until a line
// holding "</td>"; that line is not kept, and neither are lines of two characters or fewer. The
// outer loop then looks for the next header after that line.
QStringList siivoa_hakutulokset(const QStringList &lines, std::stop_token stop)
{
    QStringList out;
    Rivit r(lines);
    while (!r.loppu() && !stop.stop_requested()) {
        const QString line = r.lue();
        if (!sisaltaa_(line, QStringLiteral("<A NAME=\"top\">Most popular searches</A>")) &&
            !sisaltaa_(line, QStringLiteral("<H2><A NAME=\"mov\">Movies</A></H2>")))
            continue;
        out << poista_tagit(line);
        while (!r.loppu() && !stop.stop_requested()) {
            QString s = poista_muotoilut(r.lue());
            // Anchor lines lose all their tags, while other lines keep the tags that
            // poista_muotoilut leaves, such as the links that lue_hakutulokset reads.
            if (sisaltaa_(s, QStringLiteral("<A NAME=")))
                s = poista_tagit(s);
            const bool loppuu = sisaltaa_(s, QStringLiteral("</td>"));
            if (s.size() > 2 && !loppuu)
                out << s;
            if (loppuu)
                break;
        }
    }
    return out;
}

std::optional<QString> eroita_nimi(const QString &line)
{
    // The name is read from fixed offsets: it starts at index 25 and ends at the first '<' found
    // from index 26 on. A line without such a '<' gives nullopt.
    const qsizetype loppu = line.indexOf(u'<', 26);
    if (loppu < 0)
        return std::nullopt;
    return poista_muotoilut(line.mid(25, loppu - 25));
}

QString eroita_koodi(const QString &line)
{
    // Needs a '?' at index 15 and takes the up to seven characters after it; shorter lines give a
    // shorter code.
    if (line.size() <= 16 || line[15] != u'?')
        return QString();
    return line.mid(16, 7);
}

QString eroita_aka(const QString &line)
{
    // Reads the text between the first "<I>" and the first "</I>" and strips it of tags. It is
    // empty when either one is missing or the closing tag comes first.
    const qsizetype a = line.indexOf(QLatin1String("<I>"));
    const qsizetype b = line.indexOf(QLatin1String("</I>"));
    if (a < 0 || b < 0 || b < a + 3)
        return QString();
    return poista_tagit(line.mid(a + 3, b - a - 3));
}

THakutulokset lue_hakutulokset(const QStringList &cleaned, const TOtsikot &otsikot, std::stop_token stop)
{
    THakutulokset t;
    // i is the index of the last row added, so headings take an index too and koodit[i] and
    // akat[i] line up with t.rivit. One line can add both a heading and a name, and the code then
    // goes with the last row added.
    int i = -1;
    auto ei_mitaan = [](const QString &s, std::initializer_list<const char *> parts) {
        for (const char *p : parts)
            if (sisaltaa_(s, QLatin1String(p)))
                return false;
        return true;
    };
    for (qsizetype n = 0; n < cleaned.size() && !stop.stop_requested(); ++n) {
        QString line = cleaned[n];
        if (sisaltaa_(line, QStringLiteral("Most popular"))) {
            t.rivit << otsikot.suosituimmat;
            ++i;
        }
        if (sisaltaa_(line, QStringLiteral("Movies")) && ei_mitaan(line, {"<", "TV", "(", "aka", "..."})) {
            t.rivit << otsikot.elokuvat;
            ++i;
        }
        // Sets n to the last line so that the loop ends after this pass, and the rest of this pass
        // checks that last line.
        if (line == QLatin1String("Video Games") ||
            sisaltaa_(line, QStringLiteral("special interest areas that are only available"))) {
            n = cleaned.size() - 1;
            line = cleaned[n];
        }
        if (sisaltaa_(line, QStringLiteral("Movies")) && sisaltaa_(line, QStringLiteral("TV")) &&
            ei_mitaan(line, {"<", "(", "aka", "..."})) {
            t.rivit << otsikot.tv_elokuvat;
            ++i;
        }
        if (sisaltaa_(line, QStringLiteral("HREF")) && !sisaltaa_(line, QStringLiteral("(VG)"))) {
            const auto nimi = eroita_nimi(line);
            if (!nimi)
                t.viestit.push_back({false, QString(), QStringLiteral("IMDB, eroita_nimi, FAILED")});
            t.rivit << nimi.value_or(QString());
            ++i;
        }
        // Reached when the 601st row is added; the function returns with liikaa set before that
        // index is used for koodit.
        if (i > 599) {
            t.viestit.push_back({true, QString::fromLatin1(kieliavain("Imdb.MSG.TooManyHits")), QString()});
            t.liikaa = true;
            return t;
        }
        if (i >= 0) {
            const QString koodi = eroita_koodi(line);
            // Only the first code and the first alternate title seen for a row are kept.
            if (!koodi.isEmpty() && t.koodit[size_t(i)].isEmpty())
                t.koodit[size_t(i)] = koodi;
            const QString aka = eroita_aka(line);
            if (!aka.isEmpty() && t.akat[size_t(i)].isEmpty())
                t.akat[size_t(i)] = aka;
        }
    }
    // With fewer than two rows, for example a heading with no hits, the rows are cleared, while
    // the messages are kept.
    if (t.rivit.size() < 2) {
        t.rivit.clear();
        return t;
    }
    for (qsizetype k = 0; k < t.rivit.size(); ++k) {
        // Preselects the first row that is longer than one character and does not begin with '-'.
        if (t.rivit[k].size() > 1 && !t.rivit[k].startsWith(u'-')) {
            t.valinta = int(k);
            break;
        }
    }
    return t;
}

// ---------------------------------------------------------------- title page

QString eroita_teksti(const QString &line, std::vector<TViesti> *viestit)
{
    // Takes the text between the first '>' and the next '<', strips tags and removes "(more)"; "<A
    // HREF=x>John Doe</A>" gives "John Doe". A failure is logged with 1-based positions, or -1 for
    // a marker that is missing.
    if (line.isEmpty())
        return QString();
    const qsizetype j = line.indexOf(u'>');
    const qsizetype k = j < 0 ? -1 : line.indexOf(u'<', j + 1);
    if (j < 0 || k < 0) {
        if (viestit)
            viestit->push_back({false, QString(),
                                QStringLiteral("Html parser failed, one or more fields lost (J=%1 k=%2)")
                                    .arg(j < 0 ? -1 : j + 1)
                                    .arg(k < 0 ? -1 : k + 1)});
        return QString();
    }
    QString s = poista_tagit(line.mid(j + 1, k - j - 1));
    for (const char *more : {" (more)", "(more)", "(more) "})
        s = korvaa_kaikki(s, QLatin1String(more), QString());
    return s;
}

QString eroita_alkup_nimi(const QString &title)
{
    // Drops the last seven characters, such as " (1979)", and then any trailing blanks, so "Alien
    // (1979)" gives "Alien". A title of seven characters or fewer gives an empty name.
    if (title.size() <= 7)
        return QString();
    QString s = title.left(title.size() - 7);
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    return s;
}

std::optional<QString> eroita_vuosi(const QString &title)
{
    // The window of four ends one before the last character and moves left
    // as far as the first character.
    for (qsizetype start = title.size() - 5; start >= 0; --start) {
        // For "Alien (1979)", which has 12 characters, the first window starts at 7 and is "1979".
        // A title shorter than five characters gives nullopt.
        const QString w = title.mid(start, 4);
        if (on_numero(w))
            return w;
    }
    return std::nullopt;
}

QString eroita_imdb_koodi(const QString &line)
{
    // The code is the seven characters before the last two, so "abc1234567xy" gives "1234567". It
    // must be all digits, or the result is empty.
    if (line.size() < 9)
        return QString();
    const QString koodi = line.mid(line.size() - 9, 7);
    return on_numero(koodi) ? koodi : QString();
}

QString eroita_luokitus(const QString &line, bool translate)
{
    // "Genre: Drama / Comedy (more)" loses its first seven characters and everything from the last
    // '(' to become "Drama / Comedy". With the blanks removed it is "Drama/Comedy", and the
    // translation turns it into "Draama/Komedia".
    QString s = poista_tagit(line);
    qsizetype a = 0;
    while (a < s.size() && s[a] == u' ')
        ++a;
    s = s.mid(a).mid(7);
    const qsizetype p = s.lastIndexOf(u'(');
    if (p >= 0)
        s = ennen_sulkua(s, p);
    s.replace(QLatin1String("  "), QString());
    s.remove(u' ');
    if (translate) {
        static const char *const kaannokset[][2] = {
            {"Action", "Toiminta"},   {"Comedy", "Komedia"},      {"Adventure", "Seikkailu"},
            {"Thriller", "Jännitys"}, {"Documentary", "Dokumentti"}, {"Horror", "Kauhu"},
            {"Drama", "Draama"},      {"Western", "Lännenelokuva"}, {"Family", "Perhe"},
            {"Fantasy", "Fantasia"},
        };
        for (const auto &k : kaannokset)
            s = korvaa_kaikki(s, QLatin1String(k[0]), QString::fromUtf8(k[1]));
    }
    // Removed after the translation, so a translated entry is matched by its new text.
    s = korvaa_kaikki(s, QStringLiteral("/Mystery"), QString());
    return trimDelphi(s);
}

QString eroita_arvosana(const QString &line, bool rounded, std::vector<TViesti> *viestit)
{
    // The pieces after each "<B>" whose fourth or fifth character is a '.' are joined. For
    // "<B>6.5</B> (1,234 votes)" the text is "6.5", and with rounding that value goes to
    // qlt::bankersRound.
    QString t;
    const qsizetype raja = line.size() - 4; // never past the fifth-last character
    // The next "</B>" and the next "<B>" are looked for only when the last
    // ones found lie behind, so the line is read once. A piece ends at the
    // next "<B>" too: pieces never overlap, and the text is never longer than
    // the line.
    qsizetype sulkeva = -2, seuraava = -2;
    // -2 means the marker has not been searched for yet. A position found earlier that now lies
    // before alku triggers a new search, while -1 stays, since a later start cannot find what an
    // earlier one missed.
    const auto seuraava_kohta = [&](qsizetype &kohta, QLatin1String mika, qsizetype alku) {
        if (kohta == -2 || (kohta >= 0 && kohta < alku))
            kohta = line.indexOf(mika, alku);
        return kohta;
    };
    // The bound keeps i at or below size - 11, so the reads at i + 4 and i + 5 stay inside the
    // line.
    for (qsizetype i = 0; i + 1 <= line.size() - 10; ++i) {
        if (line[i] != u'<' || line[i + 1] != u'B' || line[i + 2] != u'>')
            continue;
        if (line[i + 4] != u'.' && line[i + 5] != u'.')
            continue;
        qsizetype loppu = seuraava_kohta(sulkeva, QLatin1String("</B>"), i + 3);
        if (loppu < 0 || loppu > raja)
            loppu = raja;
        const qsizetype toinen = seuraava_kohta(seuraava, QLatin1String("<B>"), i + 3);
        if (toinen >= 0 && toinen < loppu)
            loppu = toinen;
        if (loppu > i + 3)
            t += QStringView(line).mid(i + 3, loppu - i - 3);
    }
    if (!rounded)
        return t;
    if (t.isEmpty())
        return QStringLiteral("0");
    QString pisteilla = t;
    pisteilla.replace(u',', u'.');
    // A comma is read as the decimal point, so "7,5" gives 7.5. A text with two points, such as
    // "1.2.3", is refused before parsing. An empty text gives "0" without a message, and so does a
    // failed parse, which logs one.
    bool ok = pisteilla.count(u'.') <= 1;
    const double d = ok ? QLocale::c().toDouble(pisteilla.trimmed(), &ok) : 0;
    if (!ok || !std::isfinite(d) || std::abs(d) > 1e15) {
        if (viestit)
            viestit->push_back({false, QString(), QStringLiteral("Virhe: Molemmat muunnosyritykset (mkStr2Float) EPÄONNISTUIVAT, str1=") + pisteilla});
        return QStringLiteral("0");
    }
    return QString::number(qlt::bankersRound(d));
}

QString eroita_maa(const QString &line)
{
    // "<B>Country:</B> <A>Finland</A>" becomes "Country: Finland", then "Finland", then "Suomi".
    // The longer label forms are removed first so that their colon and blank go with them. All
    // blanks are then removed, so several countries run together.
    QString s = poista_tagit(line);
    for (const char *c : {"Country: ", "Country:", "Country  ", "Country ", "Country"})
        s = korvaa_kaikki(s, QLatin1String(c), QString());
    s.remove(u' ');
    static const char *const maat[][2] = {{"Finland", "Suomi"}, {"England", "Englanti"}, {"Sweden", "Ruotsi"}, {"Norway", "Norja"}};
    for (const auto &m : maat)
        s = korvaa_kaikki(s, QLatin1String(m[0]), QLatin1String(m[1]));
    return s;
}

QString eroita_aka_nimi(const QString &line, const QString &key, bool use_akas)
{
    // Takes the text from just after the last '>' before the key up to and including the key's
    // first character, cuts it before its '(' and trims it. "<I>Alien (USA)</I>" with the key
    // "(USA)" gives "Alien". An empty key or use_akas being off gives an empty result.
    const qsizetype p = line.indexOf(key);
    if (key.isEmpty() || p < 0 || !use_akas)
        return QString();
    const qsizetype b = p == 0 ? -1 : line.lastIndexOf(u'>', p - 1);
    QString s = line.mid(b + 1, p - b); // from after the ">" to the key's first character
    const qsizetype sulku = s.indexOf(u'(');
    if (sulku >= 0)
        s = ennen_sulkua(s, sulku);
    return trimDelphi(s);
}

QStringList oletus_aaniraidat()
{
    // These are the starting values of the sound and runtime lists, each with an empty first item;
    // a page without the matching line leaves them as they are.
    return {QString(), QStringLiteral("** Ääniraitaa ei löytynyt"), QStringLiteral("Dolby Surround"),
            QStringLiteral("Hifi-Stereo"), QStringLiteral("Ei hifiraitaa"), QStringLiteral("Ei ääniraitaa")};
}

QStringList oletus_kestot()
{
    return {QString(), QStringLiteral("** Ei löytynyt")};
}

QStringList tee_aanilista(const QString &line)
{
    // The found formats come first, then a separator and then the fixed choices, and Dolby
    // Surround is not listed twice. A line with only ">Dolby Digital<" gives "Dolby Digital 5.1",
    // the separator, "Dolby Surround", "Hifi-Stereo" and "Mono".
    QStringList l;
    const bool surround = sisaltaa_(line, QStringLiteral(">Dolby SR<")) || sisaltaa_(line, QStringLiteral(">Dolby Surround<"));
    if (surround)
        l << QStringLiteral("Dolby Surround");
    if (sisaltaa_(line, QStringLiteral(">Dolby Digital<")))
        l << QStringLiteral("Dolby Digital 5.1");
    if (sisaltaa_(line, QStringLiteral(">DTS<")))
        l << QStringLiteral("DTS");
    if (sisaltaa_(line, QStringLiteral(">SDDS<")))
        l << QStringLiteral("SDDS");
    if (l.isEmpty())
        l << QString();
    l << QStringLiteral("--------------");
    if (!surround)
        l << QStringLiteral("Dolby Surround");
    l << QStringLiteral("Hifi-Stereo") << QStringLiteral("Mono");
    return l;
}

QStringList tee_kestolista(const QString &line)
{
    // "Runtime: 117 min / 112 min (Finland)" gives "117 min" and "112 min (Finland)". Each split
    // drops the character before and the character after the '/', and at most kKestojaEnintaan
    // items are kept. A line with no text gives an empty list, not the default list.
    QString t = poista_tagit(line);
    if (t.isEmpty())
        return {};
    t.replace(QLatin1String("  "), QString());
    t = korvaa_kaikki(t, QStringLiteral("Runtime: "), QString());
    t.replace(u'\t', u' ');
    QStringList l;
    for (qsizetype alku = 0; l.size() < kKestojaEnintaan;) {
        const qsizetype i = t.indexOf(u'/', alku);
        if (i < 0) {
            l << t.mid(alku);
            break;
        }
        l << t.mid(alku, std::max<qsizetype>(0, i - 1 - alku));
        alku = std::min(i + 2, t.size());
    }
    return l;
}

QString kesto_minuuteiksi(const QString &text)
{
    // Keeps only the digits, so "Finland:112" becomes "112 min". A text without digits gives an
    // empty result.
    QString d;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            d += c;
    return d.isEmpty() ? QString() : d + QStringLiteral(" min");
}

namespace {

QString eroita_plot_tai_tagline(const QString &line, const char *nimi, std::vector<TViesti> &viestit)
{
    // Takes the text after the second '>' up to the next '<', turns tabs into blanks, collapses
    // runs of blanks and trims. A missing second '>' is logged under nimi; a missing '<' gives an
    // empty result without a message.
    const qsizetype eka = line.indexOf(u'>');
    const qsizetype toka = eka < 0 ? -1 : line.indexOf(u'>', eka + 1);
    if (toka < 0) {
        viestit.push_back({false, QString(), QStringLiteral("virhe! %1, K=0").arg(QLatin1String(nimi))});
        return QString();
    }
    const qsizetype k = line.indexOf(u'<', toka + 1);
    QString s = k < 0 ? QString() : line.mid(toka + 1, k - toka - 1);
    s.replace(u'\t', u' ');
    while (s.contains(QLatin1String("  ")))
        s.replace(QLatin1String("  "), QLatin1String(" "));
    return trimDelphi(s);
}

QString lue_otsikko_teksti(const QString &line)
{
    QString t = poista_tagit(line);
    t = korvaa_kaikki(t, QStringLiteral(" (tv)"), QString());
    return korvaa_kaikki(t, QStringLiteral("(tv)"), QString());
}

} // namespace

TElokuvanTiedot lue_elokuvan_tiedot(const QStringList &lines, const TImdbAsetukset &a, const QString &juoni_nyt,
                                    std::stop_token stop)
{
    // Every line is decoded and then checked against all the markers. Some branches read further
    // lines, and the checks after them then run on the last line read rather than on the marker
    // line. A stop request returns the fields gathered so far.
    TElokuvanTiedot t;
    t.aaniraidat = oletus_aaniraidat();
    t.kestot = oletus_kestot();
    QString juoni = juoni_nyt;
    Rivit r(lines);
    auto sisaltaa_l = [](const QString &line, const char *part) { return sisaltaa_(line, QString::fromUtf8(part)); };
    while (!r.loppu() && !stop.stop_requested()) {
        QString line = pura_html_merkit(r.lue());
        if (line.isEmpty())
            continue; // holds no marker, and pages have many
        if (sisaltaa_l(line, "Access Denied"))
            t.viestit.push_back({false, QString::fromLatin1(kieliavain("Imdb.Errors.AccessDenied")), QString()});
        if (sisaltaa_l(line, "<TITLE>")) {
            const QString otsikko = lue_otsikko_teksti(line);
            t.alkup_nimi = eroita_alkup_nimi(otsikko);
            if (const auto vuosi = eroita_vuosi(otsikko))
                t.vuosi = *vuosi;
        }
        // Only the first configured server whose BASE HREF appears on the line is used, and empty
        // server names are skipped.
        for (const QString &host : a.imdb_palvelimet) {
            if (!host.isEmpty() && sisaltaa_(line, QStringLiteral("<BASE HREF=\"http://") + host + QStringLiteral("/Title?"))) {
                t.haettu_koodi = eroita_imdb_koodi(line);
                break;
            }
        }
        if (sisaltaa_l(line, "CLASS=\"blackcatheader\">Directed by")) {
            line = pura_html_merkit(r.lue());
            t.ohjaaja = eroita_teksti(line, &t.viestit);
        }
        const QString kansi = etsi_kansi_url(line, a.kansikuvapalvelimet, &t.loki);
        // The first cover address found on the page wins, and later ones are only logged.
        if (t.kansi_url.isEmpty())
            t.kansi_url = kansi;
        if (sisaltaa_l(line, "CLASS=\"blackcatheader\">Writing credits")) {
            QString kk;
            for (;;) {
                if (r.loppu() || stop.stop_requested()) {
                    // Clearing the line keeps the checks after this block from matching the last
                    // line read.
                    line.clear();
                    break;
                }
                line = pura_html_merkit(r.lue());
                if (line.isEmpty() || line == QLatin1String("<BR>"))
                    break;
                if (line.size() > 2)
                    kk += QStringLiteral(", ") + eroita_teksti(line, &t.viestit);
            }
            // Removes trailing commas in any of their forms, and mid(2) then drops the leading ",
            // ". So ", Joe, Ann" becomes "Joe, Ann".
            for (qsizetype n = kk.size(); n > 0; --n) {
                if (kk.size() >= 3 && kk[kk.size() - 3] == u',')
                    kk.chop(3);
                if (kk.size() >= 2 && kk[kk.size() - 2] == u',')
                    kk.chop(2);
                if (!kk.isEmpty() && kk.back() == u',')
                    kk.chop(1);
            }
            t.kasikirjoitus = kk.mid(2);
        }
        if (sisaltaa_l(line, "CLASS=\"ch\">Genre"))
            t.luokitus = eroita_luokitus(line, a.translate_genres);
        if (sisaltaa_l(line, "votes)")) {
            t.arvosana = eroita_arvosana(line, true, &t.viestit);
            t.imdb_arvosana = eroita_arvosana(line, false, nullptr);
        }
        // The tagline and the plot are read only while the plot is still empty, so once one plot
        // is found, later plot lines are ignored. A tagline can stand in for an empty plot only
        // when the tagline line comes first on the page.
        if (juoni.isEmpty() && sisaltaa_l(line, "CLASS=\"ch\">Tagline"))
            t.tagline = eroita_plot_tai_tagline(line, "eroita_tagline", t.viestit);
        if (juoni.isEmpty() && sisaltaa_l(line, "CLASS=\"ch\">Plot ")) {
            QString plot = eroita_plot_tai_tagline(line, "eroita_plot", t.viestit);
            if (plot.isEmpty())
                plot = t.tagline;
            juoni += plot;
            t.juoni = juoni;
        }
        if (sisaltaa_l(line, "blackcatheader\">Cast overview") || sisaltaa_l(line, "blackcatheader\">Credited cast")) {
            QString cast;
            for (int n = 0; n < 6 && !r.loppu(); ++n) {
                line = pura_html_merkit(r.lue());
                // Drops the first 22 characters and the last character before reading the name,
                // and empty names are skipped. Six lines are read whatever they hold.
                const QString nimi = eroita_teksti(line.mid(22).chopped(line.size() > 22 ? 1 : 0), &t.viestit);
                if (!nimi.isEmpty())
                    cast += QStringLiteral(", ") + nimi;
            }
            if (!cast.isEmpty()) {
                if (cast.size() >= 3 && cast[cast.size() - 3] == u',')
                    cast.chop(2);
                cast = cast.mid(2);
            }
            t.paanayttelijat = cast;
        }
        if (sisaltaa_l(line, "CLASS=\"ch\">Country"))
            t.maa = eroita_maa(line);
        if (sisaltaa_l(line, "CLASS=\"ch\">Color"))
            t.vari = sisaltaa_l(line, ">Black and White<") ? QStringLiteral("Ei") : QStringLiteral("Kyllä");
        if (sisaltaa_l(line, "CLASS=\"ch\">Sound Mix"))
            t.aaniraidat = tee_aanilista(line);
        if (sisaltaa_l(line, "<B CLASS=\"ch\">Runtime")) {
            t.kestot = tee_kestolista(line);
            t.loki << QStringLiteral("generating kestolista, str1=") + line;
            // The first runtime is preselected, and -1 means there is none.
            t.kesto_valinta = t.kestot.isEmpty() ? -1 : 0;
        }
        if (sisaltaa_l(line, "Also Known As:")) {
            line = r.lue();
            // The keys are tried in this order: the configured language, then USA, then "[en]",
            // and the first name found wins. This line is read as it is, without pura_html_merkit.
            for (const QString &key : {QStringLiteral("(") + a.akas_lang + QStringLiteral(")"), QStringLiteral("(USA)"), QStringLiteral("[en]")}) {
                const QString nimi = eroita_aka_nimi(line, key, a.use_akas);
                if (!nimi.isEmpty()) {
                    t.nimi = nimi;
                    break;
                }
            }
        }
    }
    return t;
}

// ---------------------------------------------------------------- covers

QString eroita_kansi_url(const QString &line)
{
    // Turns "%3A" into ':' and starts at the first "http:", or at the start of the line when there
    // is none. It then drops the line's last character, cuts at the first '"' and strips tags.
    const QString s = korvaa_kaikki(line, QStringLiteral("%3A"), QStringLiteral(":"));
    const qsizetype alku = std::max<qsizetype>(0, s.indexOf(QLatin1String("http:")));
    const QString loput = s.mid(alku, std::max<qsizetype>(0, s.size() - 1 - alku));
    const qsizetype lainaus = loput.indexOf(u'"');
    return poista_tagit(lainaus < 0 ? loput : loput.left(lainaus));
}

QString etsi_kansi_url(const QString &line, const QStringList &kansikuvapalvelimet, QStringList *loki)
{
    const QString s = korvaa_kaikki(line, QStringLiteral("%3A"), QStringLiteral(":"));
    for (const QString &host : kansikuvapalvelimet) {
        if (host.isEmpty() || !sisaltaa_(s, QStringLiteral("ImageView?u=http://") + host))
            continue;
        const QString url = eroita_kansi_url(s);
        if (loki)
            *loki << QStringLiteral("PARSE COVER URL FOUND:") + line << QStringLiteral("from original line:") + s + u'|'
                  << QStringLiteral("detected cover url:") + url + u'|';
        return url;
    }
    return QString();
}

bool kelvollinen_palvelin(const QString &host)
{
    // Takes dot-separated labels of letters and digits with hyphens only inside, and an optional
    // port. "a-b.c:8080" passes, while "-a.c", "a..b", ":0" and ":99999" fail. The pattern allows
    // at most five digits, so toInt cannot overflow.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*(:[0-9]{1,5})?$"));
    if (!re.match(host).hasMatch())
        return false;
    const qsizetype c = host.indexOf(u':');
    return c < 0 || (host.mid(c + 1).toInt() > 0 && host.mid(c + 1).toInt() < 65536);
}

std::optional<QByteArray> paivitystiedoston_osoite(const QString &paivitysosoite, const QString &tiedosto)
{
    QString rest = paivitysosoite.trimmed();
    QString skeema = QStringLiteral("http://");
    for (const QString &s : {QStringLiteral("http://"), QStringLiteral("https://")})
        if (rest.startsWith(s, Qt::CaseInsensitive)) {
            skeema = s;
            rest = rest.mid(s.size());
        }
    const qsizetype vinoviiva = rest.indexOf(u'/');
    const QString palvelin = vinoviiva < 0 ? rest : rest.left(vinoviiva);
    QString polku = vinoviiva < 0 ? QString() : rest.mid(vinoviiva);
    static const QRegularExpression polun_merkit(QStringLiteral("^[A-Za-z0-9/._~%!$&'()*+,;=:@-]*$"));
    if (!kelvollinen_palvelin(palvelin) || !polun_merkit.match(polku).hasMatch())
        return std::nullopt;
    if (!polku.endsWith(u'/'))
        polku += u'/';
    return (skeema + palvelin + polku).toLatin1() + prosenttikoodaa(tiedosto);
}

bool kelvollinen_kansi_url(const QString &url, const QStringList &kansikuvapalvelimet)
{
    // Needs an http or https scheme and a valid server that, port included, matches a configured
    // cover server case-insensitively; the path is not checked.
    QString rest;
    if (url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        rest = url.mid(7);
    else if (url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        rest = url.mid(8);
    else
        return false;
    const qsizetype loppu = rest.indexOf(u'/');
    const QString host = loppu < 0 ? rest : rest.left(loppu);
    if (!kelvollinen_palvelin(host))
        return false;
    for (const QString &h : kansikuvapalvelimet)
        if (!h.isEmpty() && qlt::ansiSameText(h, host))
            return true;
    return false;
}

TKansityyppi tunnista_kansi(const QByteArray &alku)
{
    // Recognises GIF by its "GIF" start and JPEG by its FF D8 FF start, and anything else is Muu.
    if (alku.startsWith("GIF"))
        return TKansityyppi::Gif;
    if (alku.startsWith("\xFF\xD8\xFF"))
        return TKansityyppi::Jpeg;
    return TKansityyppi::Muu;
}

// ---------------------------------------------------------------- version file

TVersiotieto lue_versiotiedosto(const QStringList &lines, double oma_versio)
{
    // A version line has exactly four characters with a point second, such as "2.15". Each
    // nonempty line after it is added, ending in '\r', only when that version is newer than
    // oma_versio. With 2.10 as oma_versio, the lines "2.15", "x", "2.05" and "y" add only "x", and
    // uusin is at least 2.15.
    TVersiotieto v;
    v.viesti = QStringLiteral("There is newer version of the program available!\r");
    double viimeisin = 0;
    for (const QString &line : lines) {
        if (line.size() == 4 && line[1] == u'.') {
            bool ok = false;
            const double d = QLocale::c().toDouble(line, &ok);
            if (ok && std::isfinite(d)) {
                viimeisin = d;
                v.uusin = std::max(v.uusin, d);
            }
            continue;
        }
        if (viimeisin > oma_versio && !line.isEmpty())
            v.viesti += line + u'\r';
    }
    return v;
}

} // namespace imdb
