// qltcovers IN.json: draws a cover picture for every card of IN.json that
// names one in "kansikuva" (relative to the folder of IN.json), as a JPEG:
// a colour field chosen from the title, a few shapes, the title and the year.
#include "platform/stored_path.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

namespace {

// Draws a 300×420 cover whose colours and shapes all come from bytes of the SHA-1 of the title, so
// one title always gives the same picture.
QImage kansi(const QString &nimi, const QString &vuosi)
{
    const QByteArray h = QCryptographicHash::hash(nimi.toUtf8(), QCryptographicHash::Sha1);
    // Reads hash byte i as 0..255, wrapping past the 20 bytes of SHA-1; the circles ask for
    // indices up to 22, e.g. tavu(22) reads byte 2.
    auto tavu = [&](int i) { return int(static_cast<unsigned char>(h[i % h.size()])); };
    QImage kuva(300, 420, QImage::Format_RGB32);
    QPainter p(&kuva);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, kuva.height());
    // Hue maps byte 0 onto 0..359 (e.g. 128 * 360 / 256 = 180), saturation stays in 120..219 and
    // value in 90..169.
    const QColor ylä = QColor::fromHsv(tavu(0) * 360 / 256, 120 + tavu(1) % 100, 90 + tavu(2) % 80);
    // The bottom hue is turned 40 to 99 degrees from the top, wrapped at 360, and is darker, with
    // value 30..69.
    const QColor ala = QColor::fromHsv((tavu(0) * 360 / 256 + 40 + tavu(3) % 60) % 360, 160, 30 + tavu(4) % 40);
    g.setColorAt(0, ylä);
    g.setColorAt(1, ala);
    p.fillRect(kuva.rect(), g);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        // Six translucent circles (alpha 70) with radius 30..119 and centres at x 0..298 and y
        // 40..279, e.g. byte 255 gives x = 255 * 300 / 256 = 298.
        QColor c = QColor::fromHsv((tavu(5 + i) * 360 / 256), 90, 230, 70);
        p.setBrush(c);
        const int r = 30 + tavu(11 + i) % 90;
        p.drawEllipse(QPoint(tavu(17 + i) * 300 / 256, 40 + tavu(i + 2) * 240 / 256), r, r);
    }
    // A half-dark band over the bottom 120 rows keeps the white title and year readable on any
    // background colour.
    p.fillRect(QRect(0, 300, 300, 120), QColor(0, 0, 0, 150));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(12, 306, 276, 80), Qt::AlignCenter | Qt::TextWordWrap, nimi);
    f.setPixelSize(18);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(12, 384, 276, 28), Qt::AlignCenter, vuosi);
    return kuva;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QGuiApplication is made so the tool runs without a display; a platform already
    // named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qltcovers IN.json\n");
        return 2;
    }
    const QFileInfo sisaan(QString::fromLocal8Bit(argv[1]));
    QFile f(sisaan.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    int kpl = 0;
    for (const QJsonValue &v : doc.object().value(QStringLiteral("cards")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString polku = o.value(QStringLiteral("kansikuva")).toString();
        if (polku.isEmpty())
            continue;
        // A path that resolveStoredPath refuses ends the whole run with status 1, as does any
        // failed write; covers already written stay on disk.
        const auto kohde = qlt::resolveStoredPath(sisaan.absolutePath(), polku);
        if (!kohde) {
            std::fprintf(stderr, "refusing cover path %s\n", polku.toUtf8().constData());
            return 1;
        }
        QDir().mkpath(QFileInfo(*kohde).absolutePath());
        QImageWriter w(*kohde, "jpg");
        w.setQuality(82);
        // A card with no "nimi" or "vuosi" gets empty text in that place.
        if (!w.write(kansi(o.value(QStringLiteral("nimi")).toString(), o.value(QStringLiteral("vuosi")).toString()))) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(*kohde), qPrintable(w.errorString()));
            return 1;
        }
        ++kpl;
    }
    std::printf("%d covers\n", kpl);
    return 0;
}
