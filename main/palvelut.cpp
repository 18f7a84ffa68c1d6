#include "main/palvelut.h"

#include "core/database_code.h"
#include "core/regftyp.h"
#include "core/tiedostonkasittely.h"

#include <QCoreApplication>

TOhjelman_palvelut &palvelut()
{
    static TOhjelman_palvelut p;
    return p;
}

void TOhjelman_palvelut::rekisteroi_qlt()
{
    const QString ohjelma = QCoreApplication::applicationFilePath();
    RegisterFileType(QStringLiteral(".qlt"), QStringLiteral("qltfile"), QStringLiteral("Quillotheque"),
                     ohjelma + QStringLiteral(",0"), ohjelma);
}

void TOhjelman_palvelut::poista_qlt()
{
    UnregisterFileType(QStringLiteral(".qlt"), QStringLiteral("qltfile"));
}

void TOhjelman_palvelut::lue_qlt(const QString &fileName)
{
    ::lue_tiedosto(fileName, false, false, korttilista);
}

void TOhjelman_palvelut::tallenna_qlt(const QString &fileName, bool update)
{
    ::tallenna_tiedosto(fileName, korttilista, update);
}
