// qltpack IN.json OUT.qlt: writes the cards of a JSON file (as qltdump prints
// them) to a new collection file, with the cover files their "kansikuva"
// names, taken relative to the folder of IN.json.
#include "kortti_json.h"

#include "core/tiedostonkasittely.h"
#include "platform/stored_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <filesystem>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: qltpack IN.json OUT.qlt\n");
        return 2;
    }
    const QFileInfo sisaan(QString::fromLocal8Bit(argv[1]));
    const QString ulos = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    QFile f(sisaan.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QJsonParseError virhe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &virhe);
    if (doc.isNull()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], virhe.errorString().toUtf8().constData());
        return 1;
    }

    Tyokoti koti;
    if (!koti.kunnossa()) {
        std::fprintf(stderr, "cannot make a temporary program folder\n");
        return 1;
    }
    tyhjenna_lista();
    for (const QJsonValue &v : doc.object().value(QStringLiteral("cards")).toArray()) {
        TKortti &k = korttilista.add(kortti_jsonista(v.toObject()));
        if (k.kansikuva.isEmpty())
            continue;
        const auto lahde = qlt::resolveStoredPath(sisaan.absolutePath(), k.kansikuva);
        const auto kohde = qlt::resolveStoredPath(koti.polku(), k.kansikuva);
        if (!lahde || !kohde || !QFileInfo(*lahde).isFile()) {
            std::fprintf(stderr, "card %lld: no cover file %s\n", static_cast<long long>(korttilista.count() - 1),
                         k.kansikuva.toUtf8().constData());
            return 1;
        }
        QDir().mkpath(QFileInfo(*kohde).absolutePath());
        // The work folder is thrown away after packing, so its copies are not
        // synced to disk one by one as QFile::copy does.
        std::error_code virhe_kopiossa;
        std::filesystem::copy_file(QFile::encodeName(*lahde).toStdString(), QFile::encodeName(*kohde).toStdString(),
                                   std::filesystem::copy_options::overwrite_existing, virhe_kopiossa);
        if (virhe_kopiossa) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(*lahde));
            return 1;
        }
    }
    korttilista.muutettu = true;
    try {
        tallenna_tiedosto(ulos, korttilista, false);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (korttilista.muutettu || Tyokoti::virheita() || !QFileInfo(ulos).isFile())
        return 1;
    return 0;
}
