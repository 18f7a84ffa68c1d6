#pragma once
// What every fuzz target shares: an interaction seam that answers every box
// with its "no" answer and never shows anything, the check that ends a run,
// and a temporary program home.
#include "platform/interaction.h"
#include "platform/program_home.h"

#include <QDir>
#include <QString>
#include <QByteArray>
#include <QTemporaryDir>
#include <cstdlib>
#include <zlib.h>

namespace qlt::fuzz {

class SilentUi final : public Interaction {
public:
    int messageDlg(const QString &, MsgType, Buttons buttons) override { return buttons == Buttons::Ok ? mrOk : mrNo; }
    void showMessage(const QString &) override {}
    std::optional<QString> openFileName(const FileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> saveFileName(const FileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override { return std::nullopt; }
    int execModal(QDialog &) override { return mrCancel; }
    void beep() override {}
};

// A property that does not hold ends the run.
inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The first call installs the silent seam and makes a temporary folder, with
// its data/temp folder, the program home. Returns the home.
inline QString koti()
{
    static SilentUi ui;
    static QTemporaryDir dir;
    static const bool valmis = [] {
        setUi(&ui);
        QDir().mkpath(dir.path() + QStringLiteral("/data/temp"));
        setProgramHome(dir.path());
        return true;
    }();
    (void)valmis;
    return dir.path();
}

// Nearly every mutation of an archive breaks its trailer CRC, which would stop
// each input at the first check; the CRC is made right unless the last byte
// asks otherwise.
inline QByteArray withGoodCrc(QByteArray bytes)
{
    if (bytes.size() < 36 || (bytes.back() & 0x80))
        return bytes;
    const uLong crc = crc32_z(0, reinterpret_cast<const Bytef *>(bytes.constData()), z_size_t(bytes.size() - 36));
    char *t = bytes.data() + bytes.size() - 36;
    for (int i = 0; i < 4; ++i)
        t[i] = char((crc >> (8 * i)) & 0xFF);
    return bytes;
}

} // namespace qlt::fuzz
