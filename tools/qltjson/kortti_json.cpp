/*
 * Converts cards to and from JSON objects and sets up the work home for the headless tools. The
 * kTekstit table pairs each JSON key with a QString member of TKortti, so both directions walk the
 * same list and a field added there is written and read alike; arrays and flags follow it one by
 * one. Tyokoti installs a seam that prints every box to stderr and records errors in a file-wide
 * flag that virheita reports, makes a temporary program home current, and loads English texts from
 * QUILLOTHEQUE_HOME or the build folder.
 */
#include "kortti_json.h"

#include "core/lang_code.h"
#include "platform/interaction.h"
#include "platform/program_home.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <cstdio>

namespace {

struct Tekstikentta {
    const char *nimi;
    // Member pointer, applied to any card with .* in both directions.
    QString TKortti::*kentta;
};

const Tekstikentta kTekstit[] = {
    {"nimi", &TKortti::nimi},
    {"alkup_nimi", &TKortti::alkup_nimi},
    {"luokitus", &TKortti::luokitus},
    {"maa", &TKortti::maa},
    {"kasetilla", &TKortti::kasetilla},
    {"aani", &TKortti::aani},
    {"paanayttelijat", &TKortti::paanayttelijat},
    {"ohjaaja", &TKortti::ohjaaja},
    {"juoni", &TKortti::juoni},
    {"kommentit", &TKortti::kommentit},
    {"kuvasuhde", &TKortti::kuvasuhde},
    {"sijainti", &TKortti::sijainti},
    {"lainassa", &TKortti::lainassa},
    {"formaatti", &TKortti::formaatti},
    {"kesto", &TKortti::kesto},
    {"nauhan_pituus", &TKortti::nauhan_pituus},
    {"vuosi", &TKortti::vuosi},
    {"varit", &TKortti::varit},
    {"arvosana", &TKortti::arvosana},
    {"imdb_arvosana", &TKortti::imdb_arvosana},
    {"imdb_koodi", &TKortti::imdb_koodi},
    {"kansikuva", &TKortti::kansikuva},
    {"extra_info", &TKortti::extra_info},
    {"region", &TKortti::region},
    {"dvd_tyyppi", &TKortti::dvd_tyyppi},
    {"kansi_url", &TKortti::kansi_url},
};

template <class A>
QJsonArray taulukko(const A &a)
{
    QJsonArray out;
    for (const auto &x : a)
        out.append(x);
    return out;
}

template <class A>
void lue_taulukko(const QJsonValue &v, A &a)
{
    // Fills a[i] only for indices both arrays have and only from non-empty strings, so a short,
    // long or missing JSON array or a blank entry leaves the card's default in place.
    const QJsonArray t = v.toArray();
    for (size_t i = 0; i < a.size() && i < size_t(t.size()); ++i)
        if (const QString s = t[qsizetype(i)].toString(); !s.isEmpty())
            a[i] = s;
}

// Set by any error box or plain message and never cleared, so virheita reports whether one was
// shown at any time in the process.
bool g_virheita = false;

class StderrUi final : public qlt::Interaction {
public:
    int messageDlg(const QString &text, qlt::MsgType type, qlt::Buttons buttons) override
    {
        tulosta(text);
        if (type == qlt::MsgType::Error)
            g_virheita = true;
        // Answers as a user who declines: Ok gives mrOk, OkCancel gives mrCancel, and any other
        // button set gives mrNo.
        switch (buttons) {
        case qlt::Buttons::Ok:
            return qlt::mrOk;
        case qlt::Buttons::OkCancel:
            return qlt::mrCancel;
        default:
            return qlt::mrNo;
        }
    }
    void showMessage(const QString &text) override
    {
        tulosta(text);
        // A plain message counts as an error here, whatever it says.
        g_virheita = true;
    }
    std::optional<QString> openFileName(const qlt::FileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> saveFileName(const qlt::FileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override { return std::nullopt; }
    int execModal(QDialog &) override { return qlt::mrCancel; }
    void beep() override {}

private:
    static void tulosta(QString text)
    {
        // CR LF is replaced first so that it becomes one space, not two; e.g. "a\r\nb" prints as
        // "a b".
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    }
};

StderrUi g_ui;

} // namespace

QJsonObject kortti_jsoniksi(const TKortti &k)
{
    QJsonObject o;
    for (const auto &t : kTekstit)
        o.insert(QLatin1String(t.nimi), k.*t.kentta);
    o.insert(QStringLiteral("lisatieto_nimi"), taulukko(k.lisatieto_nimi));
    o.insert(QStringLiteral("lisatieto"), taulukko(k.lisatieto));
    o.insert(QStringLiteral("muistionakyma"), k.muistionakyma);
    o.insert(QStringLiteral("extrat"), taulukko(k.extrat));
    o.insert(QStringLiteral("rivimaara"), k.rivimaara);
    o.insert(QStringLiteral("hae_kansi"), k.hae_kansi);
    o.insert(QStringLiteral("lainahistoria"), QJsonArray::fromStringList(k.lainahistoria));
    return o;
}

std::unique_ptr<TKortti> kortti_jsonista(const QJsonObject &o)
{
    auto k = std::make_unique<TKortti>();
    for (const auto &t : kTekstit)
        if (o.contains(QLatin1String(t.nimi)))
            (*k).*t.kentta = o.value(QLatin1String(t.nimi)).toString();
    lue_taulukko(o.value(QStringLiteral("lisatieto_nimi")), k->lisatieto_nimi);
    lue_taulukko(o.value(QStringLiteral("lisatieto")), k->lisatieto);
    // A missing or non-integer value gives 0, and a missing hae_kansi below gives true.
    k->muistionakyma = o.value(QStringLiteral("muistionakyma")).toInt(0);
    const QJsonArray extrat = o.value(QStringLiteral("extrat")).toArray();
    // JSON entries past the card's array are ignored, a shorter array leaves the rest at their
    // defaults, and a non-bool entry reads as false.
    for (size_t i = 0; i < k->extrat.size() && i < size_t(extrat.size()); ++i)
        k->extrat[i] = extrat[qsizetype(i)].toBool();
    k->hae_kansi = o.value(QStringLiteral("hae_kansi")).toBool(true);
    for (const QJsonValue &v : o.value(QStringLiteral("lainahistoria")).toArray())
        k->lainahistoria << v.toString();
    return k;
}

Tyokoti::Tyokoti()
{
    // The seam is installed even if the folder could not be made, so messages still reach stderr;
    // callers check kunnossa.
    qlt::setUi(&g_ui);
    if (!m_dir.isValid())
        return;
    QDir().mkpath(m_dir.path() + QStringLiteral("/data/temp"));
    qlt::setProgramHome(m_dir.path());
    // Made current so relative paths resolve inside the temporary home.
    QDir::setCurrent(m_dir.path());
    // The texts of the program folder the tools were built with, unless another is named.
    QString kieliKoti = qEnvironmentVariable("QUILLOTHEQUE_HOME");
    if (kieliKoti.isEmpty())
        kieliKoti = QStringLiteral(QLT_STAGE_DIR);
    // Texts that cannot be loaded only give a warning and the tool goes on.
    try {
        kieli.lataa(kieliKoti + QStringLiteral("/data/lang/English.lang"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "warning: no language texts: %s\n", e.what());
    }
}

Tyokoti::~Tyokoti()
{
    // Leaves no seam installed once the work home is gone.
    qlt::setUi(nullptr);
}

bool Tyokoti::virheita()
{
    return g_virheita;
}
