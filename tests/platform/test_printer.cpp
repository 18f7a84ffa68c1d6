#include "platform/printer.h"

#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(PrintFonts, FallbackTable)
{
    const struct {
        const char *requested;
        const char *family;
    } cases[] = {
        {"Courier New", "Liberation Mono"},
        {"courier new", "Liberation Mono"},
        {"New Courier", "Liberation Mono"},
        {"Times new roman", "Liberation Serif"},
        {"TIMES NEW ROMAN", "Liberation Serif"},
        {"Arial", "DejaVu Sans"},
        {"Courier", "DejaVu Sans"},
        {"", "DejaVu Sans"},
    };
    // Matching ignores case, and New Courier maps like Courier New while plain Courier does not;
    // every other name, the empty one included, falls to DejaVu Sans.
    for (const auto &c : cases)
        EXPECT_EQ(qlt::fallbackFontFamily(QString::fromLatin1(c.requested)), QString::fromLatin1(c.family))
            << c.requested;
}

TEST(PrintFonts, KnownFamiliesAreKeptAndStandInsAreInstalled)
{
    // An installed family keeps its name, given in its installed spelling.
    EXPECT_EQ(qlt::printFontFamily(QStringLiteral("dejavu sans mono")), QStringLiteral("DejaVu Sans Mono"));
    // The stand-ins must really be there, or the text would fall to whatever fontconfig picks.
    for (const char *requested : {"Courier New", "Times New Roman", "Some Windows Font"}) {
        const QFont font(qlt::printFontFamily(QString::fromLatin1(requested)));
        EXPECT_EQ(QFontInfo(font).family(), qlt::printFontFamily(QString::fromLatin1(requested))) << requested;
    }
}

int pdfPages(const QByteArray &pdf)
{
    int pages = 0;
    // A /Type /Page hit is a page unless the next character makes it /Type /Pages, the page tree
    // node; searching from at + 1 finds the next hit.
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1)) {
        if (pdf.mid(at, 12) != "/Type /Pages")
            ++pages;
    }
    return pages;
}

TEST(PdfPageSink, WritesOnePdfPagePerPageAtItsResolution)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    {
        // The sink is destroyed at the end of this block, before the file is read back.
        auto sink = qlt::pdfPageSink(path, 600);
        EXPECT_EQ(sink->dpi().x, 600);
        EXPECT_EQ(sink->dpi().y, 600);
        ASSERT_TRUE(sink->begin(QStringLiteral("Title"), qlt::PageOrientation::Portrait));
        // A4 at 600 dpi less the margins still holds this point.
        EXPECT_GT(sink->painter().device()->width(), 4000);
        sink->painter().drawText(30, 190, QStringLiteral("first"));
        ASSERT_TRUE(sink->newPage());
        sink->painter().drawText(30, 190, QStringLiteral("second"));
        // Both pages reach the file only once end() succeeds.
        ASSERT_TRUE(sink->end());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdfPages(pdf), 2);
}

TEST(PdfPageSink, LandscapePagesAreWide)
{
    QTemporaryDir dir;
    auto sink = qlt::pdfPageSink(dir.filePath(QStringLiteral("wide.pdf")), 300);
    ASSERT_TRUE(sink->begin(QStringLiteral("Labels"), qlt::PageOrientation::Landscape));
    // Landscape turns the device wider than tall.
    EXPECT_GT(sink->painter().device()->width(), sink->painter().device()->height());
    EXPECT_TRUE(sink->end());
}

TEST(SystemPrinter, WithoutPrintersNothingIsAskedOrShown)
{
    qlt::Printer &system = qlt::printer();
    // Skipped rather than failed where a printer exists, since the checks below hold only without
    // one.
    if (system.present())
        GTEST_SKIP() << "this machine has a printer";
    EXPECT_TRUE(system.currentName().isEmpty());
    EXPECT_FALSE(system.currentPrinterDpi().has_value());
    // With no printer, setup returns false even with a null parent.
    EXPECT_FALSE(system.setup(nullptr, QStringLiteral("Printer settings")));
}

} // namespace
