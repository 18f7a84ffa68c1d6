/*
 * Reads a skin's skin.ini and converts its stored colours. Builds and checks skin file paths,
 * lists the skins offering a feature, and brightens or dims images byte by byte through joka_tavu.
 */
#include "main/ulkoasu.h"

#include "platform/program_home.h"
#include "platform/stored_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Applies f to the blue, green and red bytes of every pixel.
template <class F>
void joka_tavu(QImage &image, F f)
{
    if (image.isNull())
        return;
    // Converting to 24-bit makes every pixel exactly three bytes; BGR888 is kept because each byte
    // gets the same rule. Only width × 3 bytes of a row are touched, not its padding.
    if (image.format() != QImage::Format_RGB888 && image.format() != QImage::Format_BGR888)
        image = image.convertToFormat(QImage::Format_RGB888);
    const int bytes = image.width() * 3;
    for (int y = 0; y < image.height(); ++y) {
        uchar *row = image.scanLine(y);
        for (int i = 0; i < bytes; ++i)
            row[i] = uchar(f(int(row[i])));
    }
}

} // namespace

bool TSkinIni::lataa(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened leaves an empty ini, so every later read returns its
        // default.
        m_ini = TIniFile();
        return false;
    }
    m_ini.parse(file.readAll());
    return true;
}

QString TSkinIni::lue(const QString &section, const QString &key, const QString &oletus) const
{
    return m_ini.ReadString(section, key, oletus);
}

int TSkinIni::lue_luku(const QString &section, const QString &key, int oletus) const
{
    return m_ini.ReadInteger(section, key, oletus);
}

bool TSkinIni::lue_totuus(const QString &section, const QString &key, bool oletus) const
{
    return m_ini.ReadBool(section, key, oletus);
}

QColor TSkinIni::lue_vari(const QString &section, const QString &key, quint32 oletus) const
{
    return tcolor_vari(quint32(lue_luku(section, key, int(oletus))));
}

quint32 tcolor(const QColor &c)
{
    // Red is the low byte: QColor(0x12, 0x34, 0x56) gives 0x563412.
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

QColor tcolor_vari(quint32 v)
{
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

bool on_pelkka_nimi(QStringView name)
{
    if (name.trimmed().isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    return true;
}

QString skin_polku(const QString &skin, const QString &file)
{
    if (!on_pelkka_nimi(skin) || !on_pelkka_nimi(file))
        return {};
    const auto path = qlt::resolveStoredPath(qlt::programHome(), QString(QStringLiteral("skins\\") + skin + u'\\' + file));
    return path.value_or(QString());
}

QStringList tarjotut_skinit(const QString &mita)
{
    QStringList names;
    const QDir skins(qlt::homePath(QStringLiteral("skins")));
    for (const QString &dir : skins.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString ini = skin_polku(dir, QStringLiteral("skin.ini"));
        TSkinIni skin;
        // A skin whose ini is missing or unreadable, or lacks the entry, counts as "NO".
        if (!ini.isEmpty() && skin.lataa(ini) && skin.lue(QStringLiteral("Provides"), mita, QStringLiteral("NO")) == u"YES")
            names << dir;
    }
    return names;
}

void kirkasta_bitmap(QImage &image, int amount)
{
    // Zero bytes stay zero, and bytes that would reach 255 stay as they are: with 40, 200 becomes
    // 240 while 220 stays 220.
    joka_tavu(image, [amount](int b) { return b != 0 && b + amount < 255 ? b + amount : b; });
}

void himmenna_bitmap(QImage &image, int amount)
{
    // With 40, 100 becomes 60 while 40 and 30 stay.
    joka_tavu(image, [amount](int b) { return b > amount ? b - amount : b; });
}
