// qltdump FILE: reads a collection file as the program opens it and prints its
// cards as JSON on stdout; every message box goes to stderr.
#include "kortti_json.h"

#include "core/tiedostonkasittely.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qltdump FILE\n");
        return 2;
    }
    const QString tiedosto = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    Tyokoti koti;
    if (!koti.kunnossa()) {
        std::fprintf(stderr, "cannot make a temporary program folder\n");
        return 1;
    }
    try {
        tyhjenna_lista();
        lue_tiedosto(tiedosto, false, false, korttilista);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    QJsonArray kortit;
    for (qsizetype i = 1; i < korttilista.count(); ++i)
        kortit.append(kortti_jsoniksi(korttilista[i]));
    QJsonObject juuri;
    juuri.insert(QStringLiteral("version"), korttilista.tiedoston_versio);
    juuri.insert(QStringLiteral("cards"), kortit);
    std::fputs(QJsonDocument(juuri).toJson(QJsonDocument::Indented).constData(), stdout);
    return Tyokoti::virheita() ? 1 : 0;
}
