/*
 * Renders a PDF to grey PNG pages with pdftoppm in a temporary folder and reads them back as 8-bit
 * grey images. It then measures the ink on such an image. inkBands scans each row of an area for
 * pixels darker than a threshold and joins consecutive inked rows into bands. inkBounds unions
 * those bands into one rectangle.
 */
#include "support/pdf_pages.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace qlt::test {

std::vector<QImage> pdfPages(const QString &pdf, int dpi, QString *error)
{
    // The folder exists only during this call; each page is loaded into memory before the folder
    // is removed at return.
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                         QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("page"))});
    // A run over 30 seconds, a crash or a non-zero exit all fail, and the text joins QProcess's
    // reason with pdftoppm's stderr.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("pdftoppm (poppler-utils) failed: ") + p.errorString() + u' '
                 + QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    std::vector<QImage> pages;
    // page-1.png, page-2.png ... (the number padded to the width of the last).
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
    for (const QString &f : files)
        pages.push_back(QImage(dir.filePath(f)).convertToFormat(QImage::Format_Grayscale8));
    if (pages.empty())
        *error = QStringLiteral("pdftoppm wrote no page");
    return pages;
}

std::vector<InkBand> inkBands(const QImage &image, const QRect &area, int threshold)
{
    // Other formats are converted so that each pixel is one byte, which row[x] reads directly.
    const QImage grey = image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_Grayscale8);
    // Clipping keeps constScanLine and row[x] inside the image; an area wholly outside gives no
    // bands.
    const QRect r = area.intersected(grey.rect());
    std::vector<InkBand> bands;
    // Whether the previous row held ink, so that this row extends the last band instead of
    // starting one.
    bool open = false;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar *row = grey.constScanLine(y);
        int left = -1, right = -1;
        for (int x = r.left(); x <= r.right(); ++x) {
            // Strictly darker: with threshold 128, a pixel of 127 is ink and 128 is not.
            if (row[x] < threshold) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        if (left < 0) {
            open = false;
            continue;
        }
        if (!open) {
            bands.push_back({y, y, left, right});
            open = true;
        } else {
            // Rows 10 to 12 inked over columns 5-8, 3-6 and 7-9 give top 10, bottom 12, left 3,
            // right 9.
            InkBand &b = bands.back();
            b.bottom = y;
            b.left = std::min(b.left, left);
            b.right = std::max(b.right, right);
        }
    }
    return bands;
}

QRect inkBounds(const QImage &image, const QRect &area, int threshold)
{
    // A default QRect is null, and uniting with a null rectangle yields the other one, so an area
    // without ink returns a null rectangle.
    QRect bounds;
    for (const InkBand &b : inkBands(image, area, threshold))
        bounds |= QRect(QPoint(b.left, b.top), QPoint(b.right, b.bottom));
    return bounds;
}

} // namespace qlt::test
