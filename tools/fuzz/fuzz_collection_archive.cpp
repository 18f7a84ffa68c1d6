// Whole collection archives come from outside the program. Opening one,
// merging it, loading it as the shared database and checking it as an update,
// each with every cover extracted, must change no file of the program folder
// but the extracted covers in data/temp, and those stay plain files within a
// bound of the archive's size.
#include "core/asetukset_form_code.h"
#include "core/database_code.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "platform/interaction.h"
#include "tools/fuzz/fuzz_support.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>
#include <map>

namespace {

using Picture = std::map<QString, QByteArray>;

const char *const kKansikansiot[] = {"data/temp", "data/kannet", "gfx/kannet"};

// A file the reader may have added: a plain file in a cover folder.
bool uusi_kansi(const QString &rel, const Picture &alku)
{
    if (alku.count(rel))
        return false;
    for (const char *kansio : kKansikansiot)
        if (rel.startsWith(QLatin1String(kansio) + u'/') && !rel.mid(int(qstrlen(kansio)) + 1).contains(u'/'))
            return true;
    return false;
}

// Every file of the program folder with its bytes, new covers left out.
Picture picture(const QString &koti, const Picture &alku)
{
    Picture out;
    const QDir base(koti);
    QDirIterator it(koti, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = base.relativeFilePath(it.next());
        if (uusi_kansi(rel, alku))
            continue;
        QFile f(it.filePath());
        out[rel] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    return out;
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// The new covers are plain files, their count and bytes bounded by the
// archive's size; they are removed for the next input.
void checkCovers(const QString &koti, const Picture &alku, qint64 archiveSize)
{
    qint64 files = 0;
    qint64 bytes = 0;
    const QDir base(koti);
    for (const char *kansio : kKansikansiot) {
        QDirIterator it(base.filePath(QString::fromLatin1(kansio)),
                        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
            const QFileInfo fi(it.next());
            if (alku.count(base.relativeFilePath(fi.filePath())))
                continue;
            qlt::fuzz::check(fi.isFile() && !fi.isSymLink());
            ++files;
            bytes += fi.size();
            QFile::remove(fi.filePath());
        }
    }
    qlt::fuzz::check(files <= 1000 + archiveSize / 64);
    qlt::fuzz::check(bytes <= (qint64(64) << 20) + 32 * archiveSize);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString koti = qlt::fuzz::koti();
    static QTemporaryDir ulkona;
    static const Picture alku = [&] {
        // The user's own files, which a hostile archive names or plants beside.
        write(koti + QStringLiteral("/default.qlt"), "the user's collection");
        write(koti + QStringLiteral("/data/preferences.ini"), "[Asetukset]\r\n");
        write(koti + QStringLiteral("/quillotheque"), "program");
        write(koti + QStringLiteral("/labels/side/side.lbl"), "label");
        write(koti + QStringLiteral("/skins/default/no_cover.gif"), "GIF89a");
        write(koti + QStringLiteral("/data/kannet/12345678.jpg"), "a pasted cover");
        asetukset_form().avaa_kannet_heti.set(true);
        asetukset_form().notify_enabled.set(false);
        // The texts of the boxes, so that only the reader's own boxes are counted.
        kieli.lataa(QStringLiteral(QLT_SOURCE_DIR "/data/home/data/lang/English.lang"));
        return picture(koti, {});
    }();

    const QString arkisto = ulkona.filePath(QStringLiteral("vieras.qlt"));
    const QByteArray bytes = qlt::fuzz::withGoodCrc(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    write(arkisto, bytes);

    auto tarkista = [&] {
        if (picture(koti, alku) != alku) {
            std::fprintf(stderr, "the program folder changed\n");
            std::abort();
        }
        checkCovers(koti, alku, bytes.size());
        qlt::fuzz::check(!QFileInfo::exists(koti + QStringLiteral("/../outside.txt")));
    };

    // A read asks or tells a few things at most, never one box a card: the
    // header's notices, then one box of what it left out.
    auto lue = [&](bool yhdista, bool sisainen, TOmaList &lista) {
        const quint64 ennen = qlt::windowsOpened();
        lue_tiedosto(arkisto, yhdista, sisainen, lista);
        qlt::fuzz::check(qlt::windowsOpened() - ennen <= 4);
    };

    tyhjenna_lista();
    lue(false, false, korttilista);
    const quint64 ennen = qlt::windowsOpened();
    pura_kaikki_kannet(false);
    qlt::fuzz::check(qlt::windowsOpened() - ennen <= 1);
    tarkista();

    tyhjenna_lista();
    korttilista.add(std::make_unique<TKortti>()).nimi = QStringLiteral("Oma");
    lue(true, false, korttilista);
    tarkista();

    tietokanta.clear();
    tietokanta.add(luo_nollakortti());
    lue(false, true, tietokanta);
    TOmaList kokeilu;
    lue_kokoelma_hiljaa(arkisto, kokeilu);
    tarkista();
    tietokanta.clear();
    return 0;
}
