#pragma once
// Printed PDF files as a person sees them: pages rendered to pictures by
// pdftoppm (poppler-utils), and the ink on them measured.
#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

namespace qlt::test {

// The pages of a PDF file as 8-bit grey pictures at the given resolution;
// empty with a reason in *error when the file cannot be rendered.
std::vector<QImage> pdfPages(const QString &pdf, int dpi, QString *error);

// A run of pixel rows, top to bottom inclusive, that hold ink, with the
// left-most and right-most inked column over those rows.
struct InkBand {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    int height() const { return bottom - top + 1; }
};

// The bands of rows inside the area that hold a pixel darker than the
// threshold, separated by rows without any.
std::vector<InkBand> inkBands(const QImage &image, const QRect &area, int threshold = 128);

// The smallest rectangle of the area that holds every pixel darker than the threshold.
QRect inkBounds(const QImage &image, const QRect &area, int threshold = 128);

} // namespace qlt::test
