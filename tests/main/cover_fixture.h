#pragma once
// The main window in its cover view over cards whose covers are real picture
// files in the test's program folder, with a skin that has the empty-cover picture.
#include "card_editor_fixture.h"
#include "skin_fixture.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace qlt::test {

// A JPEG of one colour at data/temp/<name>; returns its stored path.
inline QString kansi(const QString &name, QSize size = {60, 90}, QColor colour = QColor(200, 50, 50))
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    QDir().mkpath(homeFile("data/temp"));
    EXPECT_TRUE(image.save(homeFile("data/temp/" + name), "JPG"));
    return QStringLiteral("data\\temp\\") + name;
}

class CoverTest : public CardEditorTest {
protected:
    void SetUp() override
    {
        CardEditorTest::SetUp();
        QDir(homeFile("data/temp")).removeRecursively();
        QDir(homeFile("data/kannet")).removeRecursively();
        tee_skin("t_cover");
        QFile::copy(QStringLiteral(QLT_SOURCE_DIR "/data/home/skins/default/no_cover.gif"),
                    homeFile("skins/t_cover/no_cover.gif"));
        asetukset_form().skin_dir.set("t_cover");
        asetukset_form().button_dir.set("t_cover");
        asetukset_form().avaa_kannet_heti.set(false);
        asetukset_form().smoothen_cover.set(true);
        form->lataa_ulkoasu();
        form->findChild<QAction *>("automode")->setChecked(false);
        form->valitse_nakyma(3);
        form->aseta_nakyma(false);
        scripted().reset();
    }

    // Waits until the pending cover display and its decoding are over.
    [[nodiscard]] ::testing::AssertionResult odota_kansi()
    {
        if (!QTest::qWaitFor([&] { return !form->kansikuva_ajastin->isActive() && !form->kansi_kesken(); }, 60000))
            return ::testing::AssertionFailure() << "the cover was never shown";
        QApplication::processEvents();
        return ::testing::AssertionSuccess();
    }

    bool tyhja_kansi() const { return form->cover_image->cursor().shape() == Qt::ArrowCursor; }
};

} // namespace qlt::test
