/*
 * Loads language files into an ordered list of kept lines and a lower-cased key index that points
 * at each key's first line, then answers look-ups from them. lataa appends, so when several files
 * are loaded the earliest line for a repeated key wins. hae shows an error box and returns a
 * marker text on a miss. loyda returns nothing and shows no box. hae_muuttujin also fills in the
 * placeholders that lisaa_muuttuja stored. Re-texting routines live in a std::map keyed by Ikkuna,
 * so paivita_ikkunat runs them in enum order.
 */
#include "core/lang_code.h"

#include "platform/ansi_case.h"
#include "platform/cp1252.h"
#include "platform/text_lines.h"
#include "platform/interaction.h"
#include "platform/io_error.h"

#include <QFile>

#include <algorithm>

// The one shared instance, declared extern in the header.
Tlang kieli;

namespace {

// hae_muuttujin compares its lookup result against these two markers so that it skips placeholder
// replacement for them.
const QString kMissing = QStringLiteral("<Missing key>");
const QString kInvalid = QStringLiteral("<Invalid key>");

// Every occurrence of name in text replaced by value, ignoring case, in one
// pass; the result stops at kPisinTeksti characters.
QString korvaa(const QString &text, const QString &name, const QString &value)
{
    // An empty name matches at every position and would never advance from, so the text is
    // returned unchanged.
    if (name.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    // The search runs over text, never over out, so an inserted value is not searched again.
    // Example: "Hi %n!" with name "%n" and value "Bob" finds at=3, appends "Hi " and "Bob", sets
    // from=5, then appends "!" to give "Hi Bob!".
    while (out.size() < Tlang::kPisinTeksti) {
        const qsizetype at = text.indexOf(name, from, Qt::CaseInsensitive);
        out += QStringView(text).sliced(from, (at < 0 ? text.size() : at) - from);
        if (at < 0)
            break;
        // The plain slice appended just before may already push out past the limit; std::min keeps
        // the count passed to left from going negative.
        out += QStringView(value).left(Tlang::kPisinTeksti - std::min(out.size(), Tlang::kPisinTeksti));
        from = at + name.size();
    }
    // The last slice appended is not clamped, so the result is cut here.
    out.truncate(Tlang::kPisinTeksti);
    return out;
}

} // namespace

void Tlang::lataa(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw qlt::IoError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    const bool failed = file.error() != QFileDevice::NoError;

    // Bytes are decoded as CP1252. '|' becomes a carriage return so that one value can span
    // several lines. Any line holding '#' anywhere, even inside its value, is dropped, and so is a
    // blank line.
    for (QString &line : qlt::splitTextLines(qlt::fromCp1252(bytes))) {
        line.replace(u'|', u'\r');
        if (line.contains(u'#') || line.trimmed().isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // A line without '=' gives eq = -1, so it is cut at kPisinTeksti, is kept in m_lines and
        // never enters the index.
        line.truncate(eq + 1 + kPisinTeksti);
        m_lines << line;
        if (eq >= 0) {
            const QString key = qlt::ansiLowerCase(QStringView(line).left(eq));
            // Only the first line for a key is indexed, across all loaded files.
            if (!m_index.contains(key))
                m_index.insert(key, m_lines.size() - 1);
        }
    }
    // The read error is raised only after the lines read so far have been stored.
    if (failed)
        throw qlt::IoError(QStringLiteral("Read error in \"%1\". %2").arg(fileName, file.errorString()));
}

bool Tlang::on_avain(const QString &line, const QString &key)
{
    // The line must be long enough to hold the key and the '=' that follows it.
    if (line.size() < key.size() + 1)
        return false;
    return qlt::ansiLowerCase(QStringView(line).left(key.size() + 1)) == qlt::ansiLowerCase(key) + u'=';
}

QString Tlang::arvo(const QString &line) const
{
    // Lines reached through etsi always hold '=', so the value is everything after the first '='.
    // An empty value counts as invalid.
    const QString value = line.mid(line.indexOf(u'=') + 1);
    if (value.isEmpty()) {
        qlt::errorBox(QStringLiteral("key: ") + line + QStringLiteral(" is invalid!"));
        return kInvalid;
    }
    return value;
}

qsizetype Tlang::etsi(const QString &key) const
{
    // Index keys stop at the first '=', so a key that itself holds '=' can only be found by
    // scanning the lines and comparing prefixes with on_avain.
    if (!key.contains(u'=')) {
        const auto it = m_index.constFind(qlt::ansiLowerCase(key));
        return it == m_index.cend() ? -1 : *it;
    }
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (on_avain(m_lines[i], key))
            return i;
    return -1;
}

QString Tlang::hae(const QString &key)
{
    // Counts consecutive requests for the same key when loop checking is on.
    if (silmukka_tarkistus)
        tarkista_silmukka(key);
    const qsizetype i = etsi(key);
    if (i < 0) {
        qlt::errorBox(QStringLiteral("Languagefile is missing key: ") + key);
        return kMissing;
    }
    return arvo(m_lines[i]);
}

std::optional<QString> Tlang::loyda(const QString &key) const
{
    const qsizetype i = etsi(key);
    if (i < 0)
        return std::nullopt;
    const QString &line = m_lines[i];
    const QString value = line.mid(line.indexOf(u'=') + 1);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

QString Tlang::hae_muuttujin(const QString &key)
{
    QString text = hae(key);
    if (text == kMissing || text == kInvalid)
        return text;
    // Each name is applied to the result of the one before, in insertion order, so a value
    // inserted earlier can itself be matched by a later name.
    for (qsizetype i = 0; i < m_names.size(); ++i)
        text = korvaa(text, m_names[i], m_values[i]);
    return text;
}

void Tlang::lisaa_muuttuja(const QString &name, const QString &value)
{
    // A name set again replaces its earlier value, so a caller that forgot to
    // clear the table never shows another caller's value for its own name.
    for (qsizetype i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0) {
            m_values[i] = value;
            return;
        }
    m_names << name;
    m_values << value;
}

void Tlang::tyhjenna_muuttujat()
{
    m_names.clear();
    m_values.clear();
}

void Tlang::tarkista_silmukka(const QString &key)
{
    // The first request for a key sets the count to 0 and the nth identical request in a row sets
    // it to n-1, so the warning shows from the 12th one on, once per call.
    if (key == m_lastKey)
        ++m_repeat;
    else
        m_repeat = 0;
    m_lastKey = key;
    if (m_repeat > 10)
        qlt::ui().showMessage(QStringLiteral("WARNING: loop reguested key id: ") + key + u'\r' + QStringLiteral("Notify developer!"));
}

void Tlang::paivita_ikkunat()
{
    // Copy first: a routine may register or remove windows.
    const auto windows = m_windows;
    for (const auto &[window, retext] : windows)
        if (retext)
            retext();
}

void Tlang::rekisteroi_ikkuna(Ikkuna window, std::function<void()> retext)
{
    // Registering the same window again replaces its earlier routine.
    m_windows[window] = std::move(retext);
}

void Tlang::poista_ikkuna(Ikkuna window)
{
    m_windows.erase(window);
}

// Registered windows in m_windows are left in place.
void Tlang::nollaa()
{
    m_lastKey.clear();
    m_repeat = 0;
    m_lines.clear();
    m_index.clear();
    tyhjenna_muuttujat();
    silmukka_tarkistus = false;
}
