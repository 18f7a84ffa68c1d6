/*
 * Sorts the card list by one of the keys named in lajitteluavainten_tekstit, and provides the sort
 * dialog. Per-card comparisons build a TLajitteluavain for each card, with texts converted to
 * Windows-1252 bytes, and vertaa_avaimia decides the order. Whole-list sorting goes through
 * jarjestys instead: it precomputes compact elements for each kind of key and runs them through
 * pikajarjesta. lajiteltu_jarjestys turns that into an index order, reversed when descending, with
 * slot 0 kept first; jarjesta_uudelleen then moves the cards into that order. The dialog reads the
 * key and direction from its two list widgets, sorts the global korttilista, finds the shown card
 * again and refreshes Lista_Form.
 */
#include "main/sorttaus.h"

#include "core/asetukset_form_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "core/main_form_text.h"
#include "main/VelaButton.h"
#include "main/lista.h"
#include "main/main_form_code.h"
#include "platform/cp1252.h"
#include "platform/delphi.h"
#include "platform/interaction.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cstring>
#include <string>
#include <unordered_map>

TSort_Form *Sort_Form = nullptr;

namespace {

// The values match the row order of the dialog's field list and of lajitteluavainten_tekstit; for
// example kKesto is row 3.
enum Avain {
    kNimi, kKasetilla, kLuokitus, kKesto, kPaanayttelijat, kOhjaaja, kMaa, kSijainti,
    kLainassa, kFormaatti, kVuosi, kVarit, kLisatieto, kAani, kArvosana
};

// Unsigned byte order; a proper prefix comes first.
int vertaa_tavuja(const QByteArray &a, const QByteArray &b)
{
    // memcmp compares the bytes as unsigned char. Example: "AB" against "ABC" ties on the two
    // common bytes, so the shorter one gives -1.
    const qsizetype n = std::min(a.size(), b.size());
    if (n > 0)
        if (const int c = std::memcmp(a.constData(), b.constData(), size_t(n)))
            return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int vertaa_lukuja(int a, int b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// True only when qlt::parseInt accepts the whole text.
bool on_numero(const QString &s)
{
    return qlt::parseInt(s).has_value();
}

// Returns a reference to the card's own text, so nothing is copied. kLisatieto uses the first
// lisatieto entry, and any key not listed falls through to aani. Callers reach this only with text
// keys.
const QString &tekstikentta(int avain, const TKortti &k)
{
    switch (avain) {
    case kNimi: return k.nimi;
    case kLuokitus: return k.luokitus;
    case kPaanayttelijat: return k.paanayttelijat;
    case kOhjaaja: return k.ohjaaja;
    case kMaa: return k.maa;
    case kLainassa: return k.lainassa;
    case kFormaatti: return k.formaatti;
    case kVarit: return k.varit;
    case kLisatieto: return k.lisatieto[0];
    default: return k.aani;
    }
}

int vertaa_korttien(int avain, const TKortti &a, const TKortti &b)
{
    // Both keys are rebuilt and converted to bytes on every call. Sorting a whole list goes
    // through jarjestys, which converts each card only once.
    return vertaa_avaimia(avain, lajitteluavain(avain, a), lajitteluavain(avain, b));
}

// The list's quicksort: the middle element is the pivot, i and j scan towards
// each other and swap while i <= j, the left part recurses and the right part
// loops. Keys that are no strict weak order (tape IDs) come out exactly as
// this loop leaves them, which std::sort would not guarantee.
template <typename T, typename Vertaa>
void pikajarjesta(std::vector<T> &a, qsizetype L, qsizetype R, const Vertaa &vertaa)
{
    // Needs L <= R; lajiteltu_jarjestys calls in only when n > 1. The scans need no bounds checks:
    // the pivot value lies inside [L, R], so they stop at the latest there. Example [3,1,2]: pivot
    // 1 swaps positions 0 and 1 to give [1,3,2]. The right part [3,2] then loops with pivot 3 and
    // swaps to give [1,2,3].
    qsizetype i = L;
    do {
        i = L;
        qsizetype j = R;
        // p is a copy because swaps can move the middle element, and both scans must compare
        // against its first value.
        const T p = a[size_t((L + R) >> 1)];
        do {
            while (vertaa(a[size_t(i)], p) < 0)
                ++i;
            while (vertaa(a[size_t(j)], p) > 0)
                --j;
            if (i <= j) {
                std::swap(a[size_t(i)], a[size_t(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (L < j)
            pikajarjesta(a, L, j, vertaa);
        L = i;
    } while (i < R);
}

// Sort elements: the key in a compact form and the card's slot.
struct TTekstiAlkio {
    // Points into the one shared byte buffer in jarjestys. The bytes are not null-terminated; koko
    // is their length.
    const char *data;
    qsizetype koko;
    size_t kortti;
};
struct TLukuAlkio {
    int luku;
    size_t kortti;
};
// A tape ID's parts; the views point into the card's own texts.
struct TNauhaAlkio {
    // Views into the cards' QStrings, so these elements must not outlive the list they were built
    // from.
    QStringView id, kirjaimet, nimi;
    // luku is the whole ID read as an integer, sijainti the position field, and numero the number
    // after the ID's letter prefix. tyhja marks an empty ID, and numeerinen an ID that parses
    // whole as a number.
    int luku = 0, sijainti = 0, numero = 0;
    bool tyhja = false, numeerinen = false;
    size_t kortti = 0;
};

// The Windows-1252 byte of a character; "?" for one without a byte.
inline unsigned char tavu(QChar c)
{
    const char16_t u = c.unicode();
    // Code points 0x00–0x7F and 0xA0–0xFF are the same byte in Windows-1252. The others, such as
    // '€', are looked up by cp1252Byte.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<unsigned char>(u);
    const int b = qlt::cp1252Byte(c);
    return static_cast<unsigned char>(b < 0 ? '?' : b);
}

// Byte order of two texts as Windows-1252, without converting them first.
inline int vertaa_1252(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *pa = a.data();
    const QChar *pb = b.data();
    for (qsizetype i = 0; i < n; ++i) {
        // The same character is the same byte; only differences are mapped.
        if (pa[i] == pb[i])
            continue;
        // Two different characters can still give the same byte, for example two characters that
        // both become '?', so the bytes decide and not the characters.
        const unsigned char x = tavu(pa[i]);
        const unsigned char y = tavu(pb[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Example: "ab" against "abc" ties on every common position, and the shorter one gives -1.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The integer reading of a text; plain short digit strings, by far the
// most common, are read here without the general parser.
int kokonaisluku(const QString &s)
{
    const qsizetype n = s.size();
    // An empty text reads as 0. At most 9 digits always fit in an int, so "1984" becomes 1984
    // here. Anything else, such as "12a", a sign or 10 digits, goes to qlt::leadingValue.
    if (n == 0)
        return 0;
    if (n <= 9) {
        int v = 0;
        const QChar *c = s.constData();
        qsizetype i = 0;
        for (; i < n && c[i] >= u'0' && c[i] <= u'9'; ++i)
            v = v * 10 + (c[i].unicode() - u'0');
        if (i == n)
            return v;
    }
    return qlt::leadingValue(s);
}

struct TTekstinTiiviste {
    // An xor-then-multiply hash over the UTF-16 code units. It lets unordered_map use a
    // QStringView key, whose equality test is QStringView's own ==.
    size_t operator()(QStringView s) const noexcept
    {
        size_t h = 1469598103934665603ull;
        for (QChar c : s) {
            h ^= c.unicode();
            h *= 1099511628211ull;
        }
        return h;
    }
};

bool loki_paalla()
{
    return debugLog().debug_enabled() || debugLog().debug2file();
}

// The runtime in minutes and the lines kesto2int writes for it.
struct TKestoTulos {
    int minuutit = 0;
    QStringList rivit;
};

// The part of tunnit2min's result before its first space is read as minutes. With no space, the
// whole result is used and a FAILED #1 line is added. The lines are collected instead of written,
// so that jarjestys can convert a text once and still replay its log lines for every card.
TKestoTulos laske_kesto(const QString &kesto)
{
    TKestoTulos t;
    const QString minuutit = tunnit2min(kesto);
    const qsizetype tyhja = minuutit.indexOf(u' ');
    if (tyhja < 0)
        t.rivit << QStringLiteral("[sort] kesto2int FAILED #1");
    const QString alku = tyhja < 0 ? minuutit : minuutit.left(tyhja);
    t.rivit << QStringLiteral("[sort, kesto2int] str1 = \"") + alku + u'"';
    if (!on_numero(alku))
        t.rivit << QStringLiteral("[sort] kesto2int FAILED #2");
    t.minuutit = qlt::leadingValue(alku);
    return t;
}

// Returns the list's slots in sorted order. It is called only for a valid key and more than one
// card.
std::vector<size_t> jarjestys(const TOmaList &list, int avain)
{
    const qsizetype n = list.count();
    std::vector<size_t> ulos;
    ulos.reserve(size_t(n));
    switch (avain) {
    case kKasetilla: {
        const bool loki = loki_paalla();
        std::vector<TNauhaAlkio> a;
        a.reserve(size_t(n));
        for (qsizetype i = 0; i < n; ++i) {
            const TKortti &k = list.at(i);
            TNauhaAlkio e;
            e.id = k.kasetilla;
            e.nimi = k.nimi;
            e.tyhja = e.id.isEmpty();
            e.numeerinen = on_numero(k.kasetilla);
            e.luku = kokonaisluku(k.kasetilla);
            e.sijainti = kokonaisluku(k.sijainti);
            // d is the index of the first ASCII digit. For "AB12", kirjaimet is "AB" and numero is
            // read from "12". An ID with no digit has an empty prefix and numero 0.
            qsizetype d = 0;
            while (d < e.id.size() && !(e.id[d] >= u'0' && e.id[d] <= u'9'))
                ++d;
            e.kirjaimet = d < e.id.size() ? e.id.left(d) : QStringView();
            e.numero = d < e.id.size() ? qlt::leadingValue(e.id.mid(d)) : 0;
            e.kortti = size_t(i);
            // Logs the letter prefix for every card, just as lajitteluavain does.
            if (loki)
                debuggaa(e.kirjaimet.toString());
            a.push_back(e);
        }
        // Empty IDs come first. If either ID is numeric, the number decides, then the position.
        // Equal prefixes with a nonzero number compare by number: for "A9" and "A10", if neither
        // parses as a number, the prefixes "A" tie and 9 < 10 puts A9 first, where byte order
        // would put A10 first. Otherwise the ID bytes decide, then the name.
        pikajarjesta(a, 0, n - 1, [](const TNauhaAlkio &x, const TNauhaAlkio &y) {
            if (x.tyhja != y.tyhja)
                return x.tyhja ? -1 : 1;
            if (x.numeerinen || y.numeerinen) {
                if (const int c = vertaa_lukuja(x.luku, y.luku))
                    return c;
                return vertaa_lukuja(x.sijainti, y.sijainti);
            }
            if ((x.numero != 0 || y.numero != 0) && vertaa_1252(x.kirjaimet, y.kirjaimet) == 0)
                return vertaa_lukuja(x.numero, y.numero);
            if (const int c = vertaa_1252(x.id, y.id))
                return c;
            return vertaa_1252(x.nimi, y.nimi);
        });
        for (const TNauhaAlkio &e : a)
            ulos.push_back(e.kortti);
        break;
    }
    case kKesto:
    case kSijainti:
    case kVuosi:
    case kArvosana: {
        // Runtimes repeat a lot: each text is converted once, and its
        // diagnostic lines are written for every card as before.
        std::unordered_map<QStringView, TKestoTulos, TTekstinTiiviste> kestot;
        kestot.reserve(256);
        const bool loki = loki_paalla();
        std::vector<TLukuAlkio> a;
        a.reserve(size_t(n));
        for (qsizetype i = 0; i < n; ++i) {
            const TKortti &k = list.at(i);
            int luku = 0;
            if (avain == kKesto) {
                auto it = kestot.find(QStringView(k.kesto));
                if (it == kestot.end())
                    it = kestot.emplace(QStringView(k.kesto), laske_kesto(k.kesto)).first;
                // Cached results still write their lines once per card, so the log matches what
                // calling kesto2int for each card would give.
                if (loki)
                    for (const QString &rivi : it->second.rivit)
                        debuggaa(rivi);
                luku = it->second.minuutit;
            } else {
                luku = kokonaisluku(avain == kSijainti ? k.sijainti : avain == kVuosi ? k.vuosi : k.arvosana);
            }
            a.push_back({luku, size_t(i)});
        }
        // There is no tie-break, so cards with equal numbers stay where the quicksort leaves them.
        pikajarjesta(a, 0, n - 1, [](const TLukuAlkio &x, const TLukuAlkio &y) { return vertaa_lukuja(x.luku, y.luku); });
        for (const TLukuAlkio &e : a)
            ulos.push_back(e.kortti);
        break;
    }
    default: {
        // Every card's text as Windows-1252 bytes, all in one buffer.
        std::vector<qsizetype> alut(size_t(n) + 1, 0);
        for (qsizetype i = 0; i < n; ++i)
            alut[size_t(i) + 1] = alut[size_t(i)] + tekstikentta(avain, list.at(i)).size();
        std::string tavut(size_t(alut.back()), '\0');
        for (qsizetype i = 0; i < n; ++i) {
            char *kohde = tavut.data() + alut[size_t(i)];
            for (QChar c : tekstikentta(avain, list.at(i))) {
                const char16_t u = c.unicode();
                // The same mapping as tavu: direct for Latin-1 code points that are the same in
                // Windows-1252, cp1252Byte for the rest, and '?' for a character with no byte.
                const int b = u < 0x80 || (u >= 0xA0 && u <= 0xFF) ? int(u) : qlt::cp1252Byte(c);
                *kohde++ = char(b < 0 ? '?' : b);
            }
        }
        std::vector<TTekstiAlkio> a;
        a.reserve(size_t(n));
        // The pointers are taken after tavut has its final size. It is never resized afterwards,
        // so they stay valid until the function returns.
        for (qsizetype i = 0; i < n; ++i)
            a.push_back({tavut.data() + alut[size_t(i)], alut[size_t(i) + 1] - alut[size_t(i)], size_t(i)});
        // Raw byte order, as in vertaa_tavuja: memcmp over the common length, then the shorter
        // text first.
        pikajarjesta(a, 0, n - 1, [](const TTekstiAlkio &x, const TTekstiAlkio &y) {
            const qsizetype m = std::min(x.koko, y.koko);
            if (m > 0)
                if (const int c = std::memcmp(x.data, y.data, size_t(m)))
                    return c;
            return x.koko < y.koko ? -1 : x.koko > y.koko ? 1 : 0;
        });
        for (const TTekstiAlkio &e : a)
            ulos.push_back(e.kortti);
        break;
    }
    }
    return ulos;
}

// Takes every card out of a list and puts them back in the given order.
void jarjesta_uudelleen(TOmaList &list, const std::vector<size_t> &jarjestys)
{
    // muutettu is restored at the end, so the flag is left as it was before the take and add
    // calls.
    const bool muutettu = list.muutettu;
    std::vector<std::unique_ptr<TKortti>> kortit(size_t(list.count()));
    // Taking from the end keeps the indexes of the remaining cards unchanged, so each card lands
    // in the slot of its old index. jarjestys must name every old index exactly once.
    for (qsizetype i = list.count() - 1; i >= 0; --i)
        kortit[size_t(i)] = list.take(i);
    for (size_t i : jarjestys)
        list.add(std::move(kortit[i]));
    list.muutettu = muutettu;
}

} // namespace

// ---------------------------------------------------------------- the rules

const std::array<const char *, kLajitteluavaimia> &lajitteluavainten_tekstit()
{
    // Built on first use; the entry at index i is the language key for sort key i.
    static const std::array<const char *, kLajitteluavaimia> tekstit = {
        kieliavain("Main.MovieName"), kieliavain("Main.IDNumber"), kieliavain("Main.Genre"),
        kieliavain("Main.Runtime"),   kieliavain("Main.Cast"),     kieliavain("Main.Director"),
        kieliavain("Main.Country"),   kieliavain("Main.Position"), kieliavain("Main.LentTo"),
        kieliavain("Main.Format"),    kieliavain("Main.Year"),     kieliavain("Main.Colors"),
        kieliavain("Main.Script"),    kieliavain("Main.Audiotrack"), kieliavain("Main.Rating"),
    };
    return tekstit;
}

QString lajitteluavaimen_nimi(int avain)
{
    // Out-of-range keys give an empty name. Line breaks in the text become spaces and colons are
    // removed, so a text "Year:" gives "Year".
    if (avain < 0 || avain >= kLajitteluavaimia)
        return {};
    QString nimi = kieli.hae(QLatin1String(lajitteluavainten_tekstit()[size_t(avain)]));
    nimi.replace(u'\r', u' ');
    nimi.remove(u':');
    return nimi;
}

int kesto2int(const QString &kesto)
{
    // Writes the diagnostic lines at once, on every call.
    const TKestoTulos t = laske_kesto(kesto);
    for (const QString &rivi : t.rivit)
        debuggaa(rivi);
    return t.minuutit;
}

QString kirjainosa(const QString &id)
{
    // The text before the first ASCII digit: "AB12" gives "AB", "12" gives an empty text, and "AB"
    // with no digit also gives an empty text.
    for (qsizetype i = 0; i < id.size(); ++i)
        if (id[i] >= u'0' && id[i] <= u'9')
            return id.left(i);
    return {};
}

int numero_osa(const QString &id)
{
    // Reads from the first ASCII digit on, so "AB12" is read from "12". An ID without a digit
    // gives 0.
    for (qsizetype i = 0; i < id.size(); ++i)
        if (id[i] >= u'0' && id[i] <= u'9')
            return qlt::leadingValue(QStringView(id).mid(i));
    return 0;
}

TLajitteluavain lajitteluavain(int avain, const TKortti &k)
{
    // Fills only the fields that this key's comparison reads; the rest keep their defaults.
    TLajitteluavain a;
    switch (avain) {
    case kKasetilla:
        a.tyhja = k.kasetilla.isEmpty();
        a.numeerinen = on_numero(k.kasetilla);
        a.luku = qlt::leadingValue(k.kasetilla);
        a.sijainti = qlt::leadingValue(k.sijainti);
        a.kirjaimet = qlt::toCp1252(kirjainosa(k.kasetilla));
        if (loki_paalla())
            debuggaa(kirjainosa(k.kasetilla));
        a.numero = numero_osa(k.kasetilla);
        a.teksti = qlt::toCp1252(k.kasetilla);
        a.nimi = qlt::toCp1252(k.nimi);
        break;
    case kKesto: a.luku = kesto2int(k.kesto); break;
    case kSijainti: a.luku = qlt::leadingValue(k.sijainti); break;
    case kVuosi: a.luku = qlt::leadingValue(k.vuosi); break;
    case kArvosana: a.luku = qlt::leadingValue(k.arvosana); break;
    default: a.teksti = qlt::toCp1252(tekstikentta(avain, k)); break;
    }
    return a;
}

int vertaa_avaimia(int avain, const TLajitteluavain &a, const TLajitteluavain &b)
{
    // The tape rules are tested in the same order as in the comparator in jarjestys, but here on
    // converted bytes: the letter prefixes must be equal as bytes.
    switch (avain) {
    case kKasetilla:
        if (a.tyhja != b.tyhja)
            return a.tyhja ? -1 : 1;
        if (a.numeerinen || b.numeerinen) {
            if (const int c = vertaa_lukuja(a.luku, b.luku))
                return c;
            return vertaa_lukuja(a.sijainti, b.sijainti);
        }
        if (a.kirjaimet == b.kirjaimet && (a.numero != 0 || b.numero != 0))
            return vertaa_lukuja(a.numero, b.numero);
        if (const int c = vertaa_tavuja(a.teksti, b.teksti))
            return c;
        return vertaa_tavuja(a.nimi, b.nimi);
    case kKesto:
    case kSijainti:
    case kVuosi:
    case kArvosana:
        return vertaa_lukuja(a.luku, b.luku);
    default:
        return vertaa_tavuja(a.teksti, b.teksti);
    }
}

// Fixed-key wrappers that fit a plain two-card compare signature.
int vertaa_nimi(const TKortti &a, const TKortti &b) { return vertaa_korttien(kNimi, a, b); }
int vertaa_kasetilla(const TKortti &a, const TKortti &b) { return vertaa_korttien(kKasetilla, a, b); }
int vertaa_luokitus(const TKortti &a, const TKortti &b) { return vertaa_korttien(kLuokitus, a, b); }
int vertaa_kesto(const TKortti &a, const TKortti &b) { return vertaa_korttien(kKesto, a, b); }
int vertaa_paanayttelijat(const TKortti &a, const TKortti &b) { return vertaa_korttien(kPaanayttelijat, a, b); }
int vertaa_ohjaaja(const TKortti &a, const TKortti &b) { return vertaa_korttien(kOhjaaja, a, b); }
int vertaa_maa(const TKortti &a, const TKortti &b) { return vertaa_korttien(kMaa, a, b); }
int vertaa_sijainti(const TKortti &a, const TKortti &b) { return vertaa_korttien(kSijainti, a, b); }
int vertaa_lainassa(const TKortti &a, const TKortti &b) { return vertaa_korttien(kLainassa, a, b); }
int vertaa_formaatti(const TKortti &a, const TKortti &b) { return vertaa_korttien(kFormaatti, a, b); }
int vertaa_vuosi(const TKortti &a, const TKortti &b) { return vertaa_korttien(kVuosi, a, b); }
int vertaa_varit(const TKortti &a, const TKortti &b) { return vertaa_korttien(kVarit, a, b); }
int vertaa_lisatieto(const TKortti &a, const TKortti &b) { return vertaa_korttien(kLisatieto, a, b); }
int vertaa_aani(const TKortti &a, const TKortti &b) { return vertaa_korttien(kAani, a, b); }
int vertaa_arvosana(const TKortti &a, const TKortti &b) { return vertaa_korttien(kArvosana, a, b); }

void kaanna_lista(TOmaList &list)
{
    const qsizetype n = list.count();
    // Example: n = 4 gives the order 3, 2, 1, 0. Slot 0 is reversed too, since this path has no
    // dummy-card step.
    std::vector<size_t> jarjestys(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        jarjestys[size_t(i)] = size_t(n - 1 - i);
    jarjesta_uudelleen(list, jarjestys);
}

void korjaa_nollakortti(TOmaList &list, const TKortti *nollakortti)
{
    // The card is found by its address. If it is not in the list (-1) or is already first, nothing
    // moves.
    const qsizetype i = list.indexOf(nollakortti);
    if (i > 0)
        list.move(i, 0);
}

std::vector<size_t> lajiteltu_jarjestys(const TOmaList &list, int avain, bool laskeva)
{
    const qsizetype n = list.count();
    std::vector<size_t> ind;
    // An invalid key, or fewer than two cards, keeps the present order. Descending reverses the
    // whole ascending order, including the order of ties. Example: n = 4 with order [2,0,3,1] and
    // descending becomes [1,3,0,2], and the rotate gives [0,1,3,2].
    if (avain >= 0 && avain < kLajitteluavaimia && n > 1) {
        ind = jarjestys(list, avain);
    } else {
        for (qsizetype i = 0; i < n; ++i)
            ind.push_back(size_t(i));
    }
    if (laskeva)
        std::reverse(ind.begin(), ind.end());
    // The dummy card goes back to the front; the others keep their order.
    const auto nolla = std::find(ind.begin(), ind.end(), size_t(0));
    if (nolla != ind.end())
        std::rotate(ind.begin(), nolla, nolla + 1);
    return ind;
}

void jarjesta_lista(TOmaList &list, int avain, bool laskeva)
{
    // An empty list is left untouched.
    if (list.count() == 0)
        return;
    jarjesta_uudelleen(list, lajiteltu_jarjestys(list, avain, laskeva));
}

// ---------------------------------------------------------------- the window

TSort_Form::TSort_Form(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Sort_Form"));
    setFixedSize(kLeveys, kKorkeus);
    // paintEvent fills the whole window, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    QFont lihava = font();
    lihava.setBold(true);
    valitse_kentta_panel = new QLabel(this);
    valitse_kentta_panel->setObjectName(QStringLiteral("valitse_kentta_panel"));
    valitse_kentta_panel->setGeometry(8, 8, 200, 22);
    valitse_kentta_panel->setFont(lihava);
    Jarjesta_Listbox = new QListWidget(this);
    Jarjesta_Listbox->setObjectName(QStringLiteral("Jarjesta_Listbox"));
    Jarjesta_Listbox->setGeometry(8, 32, 200, 248);
    Jarjesta_Listbox->setFrameShape(QFrame::Box);

    valitse_suunta_panel = new QLabel(this);
    valitse_suunta_panel->setObjectName(QStringLiteral("valitse_suunta_panel"));
    valitse_suunta_panel->setGeometry(216, 8, 124, 22);
    valitse_suunta_panel->setFont(lihava);
    sort_by = new QListWidget(this);
    sort_by->setObjectName(QStringLiteral("sort_by"));
    sort_by->setGeometry(216, 32, 124, 40);
    sort_by->setFrameShape(QFrame::Box);

    Jarjesta_button = new TVelaButton(this);
    Jarjesta_button->setObjectName(QStringLiteral("Jarjesta_button"));
    Jarjesta_button->SetBounds(259, 208, 81, 33);
    peruuta_button = new TVelaButton(this);
    peruuta_button->setObjectName(QStringLiteral("peruuta_button"));
    peruuta_button->SetBounds(259, 247, 81, 33);
    for (TVelaButton *b : {Jarjesta_button, peruuta_button})
        b->setHilightOnMouseOver(true);
    // Each handler runs through qlt::guarded, as do the timer and selection handlers.
    connect(Jarjesta_button, &TVelaButton::clicked, this, [this] { qlt::guarded([this] { Jarjesta_buttonClick(); }); });
    connect(peruuta_button, &TVelaButton::clicked, this, [this] { qlt::guarded([this] { peruuta_buttonClick(); }); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A 500 ms tick: each tick blinks the field caption until a field is selected.
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { qlt::guarded([this] { Timer1Timer(); }); });
    connect(Jarjesta_Listbox, &QListWidget::itemSelectionChanged, this, [this] { qlt::guarded([this] { kentta_valittu(); }); });

    // Placeholder rows until lataa_kielitiedot fills in the texts of the current language.
    sort_by->addItems({QStringLiteral("Ascending"), QStringLiteral("Descending")});
    sort_by->setCurrentRow(0);
    kieli.rekisteroi_ikkuna(Tlang::Sort, [this] { lataa_kielitiedot(); });
}

TSort_Form::~TSort_Form()
{
    // Clearing the global pointer lets every hook that tests Sort_Form see that the window is
    // gone.
    kieli.poista_ikkuna(Tlang::Sort);
    if (Sort_Form == this)
        Sort_Form = nullptr;
}

void TSort_Form::lisaa_kentta(const QString &nimi)
{
    Jarjesta_Listbox->addItem(QString(nimi).remove(u':'));
}

void TSort_Form::lataa_kielitiedot()
{
    setWindowTitle(kieli.hae(QStringLiteral("Sort.Caption")));
    // Rebuilding the rows drops the field selection, and the direction goes back to ascending.
    Jarjesta_Listbox->clear();
    for (int i = 0; i < kLajitteluavaimia; ++i)
        lisaa_kentta(kieli.hae(QLatin1String(lajitteluavainten_tekstit()[size_t(i)])).replace(u'\r', u' '));
    valitse_kentta_panel->setText(kieli.hae(QStringLiteral("Sort.SortByField")));
    valitse_suunta_panel->setText(kieli.hae(QStringLiteral("Sort.Direction")));
    sort_by->clear();
    sort_by->addItem(kieli.hae(QStringLiteral("Sort.Ascending")));
    sort_by->addItem(kieli.hae(QStringLiteral("sort.Descending")));
    sort_by->setCurrentRow(0);
}

void TSort_Form::jarjesta(int avain, bool laskeva)
{
    // An out-of-range key clears the selection, so the sort only applies the direction.
    if (avain >= 0 && avain < Jarjesta_Listbox->count())
        Jarjesta_Listbox->setCurrentRow(avain);
    else
        Jarjesta_Listbox->clearSelection();
    sort_by->setCurrentRow(laskeva ? 1 : 0);
    jarjesta();
}

bool TSort_Form::laskeva() const
{
    return sort_by->currentRow() == 1;
}

void TSort_Form::jarjesta()
{
    // The shown card is remembered by its address. Only slots from 1 up count, since slot 0 is the
    // dummy card. The cards move as owned objects, so the address still finds the card after
    // sorting. If it is not found, nykyinen_kortti stays unchanged. The list window is rebuilt
    // only while it is visible, but its selection is always set.
    korttilista.muutettu = true;
    const TKortti *esilla = nykyinen_kortti >= 1 && nykyinen_kortti < korttilista.count()
                                ? &korttilista.at(nykyinen_kortti)
                                : nullptr;
    const auto valitut = Jarjesta_Listbox->selectedItems();
    const int avain = valitut.isEmpty() ? -1 : Jarjesta_Listbox->row(valitut.first());
    jarjesta_lista(korttilista, avain, laskeva());
    for (qsizetype i = 1; i < korttilista.count(); ++i) {
        debuggaa(korttilista.at(i).nimi);
        if (&korttilista.at(i) == esilla) {
            nykyinen_kortti = int(i);
            break;
        }
    }
    if (Lista_Form) {
        if (Lista_Form->isVisible())
            Lista_Form->tee_lista();
        Lista_Form->valitse_listan_entry(nykyinen_kortti);
    }
}

void TSort_Form::aseta_napit(const QString &sort_kuva, const QString &peruuta_kuva, int hilight, bool fade)
{
    // Loads both button images and gives them the same highlight and fading.
    Jarjesta_button->LoadFromFile(sort_kuva);
    peruuta_button->LoadFromFile(peruuta_kuva);
    for (TVelaButton *b : {Jarjesta_button, peruuta_button}) {
        b->setHilightAmount(hilight);
        b->setUseFading(fade);
    }
}

void TSort_Form::aseta_tekstivarit(const QColor &normaali, const QColor &korostettu)
{
    // These colours are stored for the blink, which switches between them.
    m_normaali = normaali;
    m_korostettu = korostettu;
    aseta_paneelin_vari(normaali);
}

void TSort_Form::aseta_paneelin_vari(const QColor &vari)
{
    // Only the field caption takes the given colour; the direction caption always uses m_normaali.
    QPalette p = valitse_kentta_panel->palette();
    p.setColor(QPalette::WindowText, vari);
    valitse_kentta_panel->setPalette(p);
    QPalette s = valitse_suunta_panel->palette();
    s.setColor(QPalette::WindowText, m_normaali);
    valitse_suunta_panel->setPalette(s);
}

void TSort_Form::Timer1Timer()
{
    // Each tick starts by disabling the button. A selected field enables it, leaves the caption in
    // the normal colour and ends the blink. Without one, the caption switches colour every tick.
    Jarjesta_button->setEnabled(false);
    if (!Jarjesta_Listbox->selectedItems().isEmpty()) {
        Jarjesta_button->setEnabled(true);
        Jarjesta_button->update();
        aseta_paneelin_vari(m_normaali);
        m_korostus = false;
        Timer1->stop();
        return;
    }
    m_korostus = !m_korostus;
    aseta_paneelin_vari(m_korostus ? m_korostettu : m_normaali);
}

void TSort_Form::kentta_valittu()
{
    // The blink ends and the button wakes at once, not half a second later:
    // a quick Tab or Enter must not skip the Sort button.
    if (Timer1->isActive() && !Jarjesta_Listbox->selectedItems().isEmpty())
        Timer1Timer();
}

void TSort_Form::Jarjesta_buttonClick()
{
    // The Enter key calls this directly, so a disabled button must still refuse here. Disabling
    // the window blocks input while the sort runs; accept closes the modal dialog.
    if (!Jarjesta_button->isEnabled())
        return;
    setEnabled(false);
    jarjesta();
    updatefields();
    setEnabled(true);
    accept();
}

void TSort_Form::peruuta_buttonClick()
{
    reject();
}

void TSort_Form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the available area of the screen it is shown on.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    // Every showing starts in the field list, whichever control had the keys last time.
    Jarjesta_Listbox->setFocus(Qt::OtherFocusReason);
    Timer1->start();
}

// The blink belongs to the shown window; the next showing starts it again.
void TSort_Form::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    Timer1->stop();
}

void TSort_Form::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only Return or Enter, with no modifier but the keypad one, is handled here; other keys, Esc
    // included, go to QDialog. With no field selected, the button stays disabled and the click
    // does nothing.
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    qlt::guarded([this] {
        kentta_valittu();
        Jarjesta_buttonClick();
    });
}

void TSort_Form::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The fill is needed because of WA_OpaquePaintEvent; the image is drawn at the top left only
    // when one is set.
    p.fillRect(rect(), palette().window());
    if (!taustakuva_muut.isNull())
        p.drawImage(0, 0, taustakuva_muut);
}
