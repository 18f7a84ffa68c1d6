#include "main/palvelut.h"

#include "core/regftyp.h"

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
