// Settings files come from outside the program: parsing, reading, writing
// and the settings read itself must never crash, and keep their rules.
#include "core/asetukset_form_code.h"
#include "core/ini_file.h"
#include "tools/fuzz/fuzz_support.h"
#include "platform/printer.h"
#include "platform/program_home.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

// Reports a present printer at 600 by 600 DPI but refuses setup and gives no page sink, so the
// settings read can query a printer with none attached.
class NoPrinter final : public qlt::Printer {
public:
    bool present() override { return true; }
    QString currentName() override { return QStringLiteral("fuzz"); }
    std::optional<qlt::PrinterDpi> currentPrinterDpi() override { return qlt::PrinterDpi{600, 600}; }
    bool setup(QWidget *, const QString &) override { return false; }
    std::unique_ptr<qlt::PageSink> pageSink() override { return nullptr; }
};

// Both effects do nothing, so reading settings neither loads a language nor refreshes any window.
class QuietEffects final : public AsetusVaikutukset {
public:
    void lataa_kieli(const QString &) override {}
    void paivita_ikkunat() override {}
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Setup {
    QTemporaryDir home;
    QTemporaryDir config;
    qlt::fuzz::SilentUi ui;
    NoPrinter printer;
    QuietEffects effects;

    Setup()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        qlt::setProgramHome(home.path());
        qlt::setUi(&ui);
        qlt::setPrinter(&printer);
        QDir().mkpath(home.filePath("data/lang"));
        QFile f(home.filePath("data/lang/English.lang"));
        if (f.open(QIODevice::WriteOnly))
            f.write("LanguageName=English\r\n");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // Parsing and writing out is stable after one round.
    TIniFile ini;
    ini.parse(bytes);
    // Writing out, parsing that and writing again must give the same bytes, so one round settles
    // the format.
    const QByteArray once = ini.toBytes();
    TIniFile again;
    again.parse(once);
    check(again.toBytes() == once);

    // A value written reads back as the profile rules normalise it, whatever
    // the section and key it goes to.
    const qsizetype cut = bytes.indexOf('\n');
    const QString text = QString::fromLatin1(bytes.left(cut < 0 ? 64 : cut).left(64));
    for (const QString &section : {QStringLiteral("Näkymä"), text.left(8).trimmed()}) {
        // Sections that are empty or hold ']' or a line break are skipped, as they cannot be
        // written as one header line.
        if (section.isEmpty() || section.contains(u']') || section.contains(u'\r') || section.contains(u'\n'))
            continue;
        ini.WriteString(section, QStringLiteral("key"), text);
        QString expected = text;
        expected.replace(u'\r', u' ').replace(u'\n', u' ');
        // Writing under "key" and reading "KEY" expects key lookup to ignore case; CR and LF turn
        // into spaces before normaliseValue, so "a\rb" is expected as normaliseValue("a b").
        check(ini.ReadString(section, QStringLiteral("KEY"), QStringLiteral("<none>")) == TIniFile::normaliseValue(expected));
        // The number is dropped; any text only has to be read as an integer without crashing.
        ini.ReadInteger(section, QStringLiteral("key"), 0);
    }

    // The settings read over these bytes keeps the store within its ranges.
    {
        // The input becomes the program's preferences file, truncated each run.
        QFile f(setup.home.filePath("data/preferences.ini"));
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(bytes);
    }
    Tasetukset_store store;
    store.aseta_vaikutukset(&setup.effects);
    try {
        // The read must not throw anything, whatever the bytes.
        store.lue_ini(Tasetukset_store::Kirjoitusvirhe::Varoita);
    } catch (...) {
        check(false);
    }
    // Labels per page stay within 5 to 15, and the text form must match the number.
    check(store.UpDown1() >= 5 && store.UpDown1() <= 15);
    check(store.Tarroja() == QString::number(store.UpDown1()));
    check(store.nakyma_mode() >= -1 && store.nakyma_mode() <= 3);
    check(store.asetukset.SaveSortBy >= 0 && store.asetukset.SaveSortBy <= 14);
    // Each pair of opposite options must come out with exactly one of the two set.
    check(store.minuutteina() != store.tunteina());
    check(store.avaa_kannet_heti() != store.avaa_kannet_tarvittaessa());
    check(store.print_16bit() != store.print_24bit());
    check(store.DPI_X_EDIT() != QLatin1String("0") && store.DPI_Y_EDIT() != QLatin1String("0"));
    check(store.language().compare(QLatin1String("English"), Qt::CaseInsensitive) == 0); // the only language file there
    return 0;
}
