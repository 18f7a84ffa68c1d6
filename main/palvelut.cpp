/*
 * Default routines behind the function members of TOhjelman_palvelut, each forwarding to a global
 * routine, plus the single shared instance that palvelut() builds on first use.
 */
#include "main/palvelut.h"

#include "core/regftyp.h"
#include "core/tiedostonkasittely.h"

#include <QCoreApplication>

TOhjelman_palvelut &palvelut()
{
    static TOhjelman_palvelut p;
    return p;
}

void TOhjelman_palvelut::lue_kokoelma(const QString &fileName)
{
    ::lue_tiedosto(fileName, false, false, korttilista);
}

void TOhjelman_palvelut::tallenna_kokoelma(const QString &fileName, bool update)
{
    ::tallenna_tiedosto(fileName, korttilista, update);
}

void TOhjelman_palvelut::poista_kannet()
{
    ::poista_tilapaiset_kannet();
}

void TOhjelman_palvelut::pura_kannet()
{
    ::pura_kaikki_kannet(true);
}

void TOhjelman_palvelut::rekisteroi_qlt()
{
    const QString ohjelma = QCoreApplication::applicationFilePath();
    // Registers .qlt for this executable, with icon index 0 of the program file and the program
    // itself as the opener.
    RegisterFileType(QStringLiteral(".qlt"), QStringLiteral("qltfile"), QStringLiteral("Quillotheque"),
                     ohjelma + QStringLiteral(",0"), ohjelma);
}

void TOhjelman_palvelut::poista_qlt()
{
    UnregisterFileType(QStringLiteral(".qlt"), QStringLiteral("qltfile"));
}
