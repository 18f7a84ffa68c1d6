#pragma once
// The program's bitmap button: an image instead of a caption, lit while the
// mouse is over it (optionally by a cross-fade that a worker thread computes),
// darkened and shifted while pressed, dimmed while disabled. Tab reaches it;
// while focused it carries a focus mark, Space presses it and Enter clicks it.
#include <QImage>
#include <QSet>
#include <QString>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QIODevice;

// Computes the in-between frames of a cross-fade off the GUI thread. Each
// finished frame is handed to the sink on the worker thread; the sink passes
// it on to the GUI thread. The thread itself never touches a widget, and its
// owner always joins it, so nothing it uses goes away while it runs.
class TFadeThread {
public:
    using Sink = std::function<void(int step, const QImage &frame)>;

    TFadeThread(const QImage &from, const QImage &to, int startStep, int pauseMs, Sink sink);
    // Tells the thread to stop and waits for its end.
    ~TFadeThread();
    TFadeThread(const TFadeThread &) = delete;
    TFadeThread &operator=(const TFadeThread &) = delete;

    void Start();
    // Asks the loop to end after the frame it is working on; cuts the pause short.
    void Terminate();
    // Waits until the thread has ended.
    void WaitFor();
    // True once the last frame has been handed over or the loop was told to end.
    bool Finished() const { return m_finished.load(); }

    int StartStep() const { return m_startStep; }
    int PauseMs() const { return m_pauseMs; }

    // The step the loop begins with: below 1 gives 1, above 10 gives 9.
    static int FirstStep(int startStep);
    // Frame i of ten: every colour byte is (from * (100 - 10i) + to * 10i) div 100,
    // over the from image's size. A to image of another size is scaled to it.
    static QImage Frame(const QImage &from, const QImage &to, int step);

private:
    void Execute();

    const QImage m_from;
    const QImage m_to;
    const int m_startStep;
    const int m_pauseMs;
    const Sink m_sink;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_terminated = false;
    std::atomic<bool> m_finished{false};
};

class TVelaButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int FadeInPauseMs = 20;
    static constexpr int FadeOutPauseMs = 45;

    explicit TVelaButton(QWidget *parent = nullptr);
    ~TVelaButton() override;

    // The normal image; writing stops a running fade, copies the image and
    // lets the button's size follow it.
    const QImage &Bitmap() const { return m_bitmap; }
    void setBitmap(const QImage &image);
    // An optional ready-made lit image; when empty the lit look is computed.
    const QImage &HilightBitmap() const { return m_hilightBitmap; }
    void setHilightBitmap(const QImage &image);
    bool HilightOnMouseOver() const { return m_hilightOnMouseOver; }
    void setHilightOnMouseOver(bool on) { m_hilightOnMouseOver = on; }
    // Added to every colour byte for the lit look, taken off for the disabled
    // look; 0 switches the lit look off.
    int HilightAmount() const { return m_hilightAmount; }
    void setHilightAmount(int amount) { m_hilightAmount = amount; }
    bool UseFading() const { return m_useFading; }
    void setUseFading(bool on) { m_useFading = on; }

    // Loads the normal image and notes its light map "<base>_lm.bmp" and
    // pressed image "<base>2.bmp" when they exist. Throws qlt::IoError.
    void LoadFromFile(const QString &path);
    QString LightMapPath() const { return m_lightMapPath; }
    QString PressedImagePath() const { return m_pressedImagePath; }

    // Places the button; while auto-size is on and there is an image, the
    // size is the image's whatever is asked.
    void SetBounds(int left, int top, int width, int height);
    void setLeft(int left) { SetBounds(left, y(), width(), height()); }
    void setTop(int top) { SetBounds(x(), top, width(), height()); }
    void setWidth(int w) { SetBounds(x(), y(), w, height()); }
    void setHeight(int h) { SetBounds(x(), y(), width(), h); }
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);

    // The window the button sits in; lit looks and fades happen only while it is active.
    QWidget *OwnerForm() const;

    // The looks. Each leaves its result in WorkImage().
    bool MakeHilightImage();
    void MakeDisabledImage();
    void DrawPressed();
    void FadeToHilight();
    void FadeToNormal();
    // Chooses and shows the look for the current state.
    void Paint();

    // The normal image as a complete BMP file, and back.
    void WriteBitmapData(QIODevice &stream) const;
    void ReadBitmapData(QIODevice &stream);

    // 0 normal, 2 pressed.
    int State() const { return m_state; }
    bool MouseInside() const { return m_mouseInside; }
    // True while a fade thread of this button exists.
    bool Fading() const { return m_fade != nullptr; }
    // The last step, 0..10, a fade of this button has shown.
    int FadeStep() const { return m_fadeStep; }
    const TFadeThread *FadeThread() const { return m_fade.get(); }
    const QImage &WorkImage() const { return m_work; }
    // What the button shows now.
    const QImage &ShownImage() const { return m_shown; }
    // Stops a running fade and waits for its end; its undelivered frames are dropped.
    void StopFade();

    // The byte rules of the looks, as pure functions. A map, when given, is an
    // 8-bit image of the same size whose pixel values replace the amount.
    static QImage LitLook(const QImage &image, int amount, const QImage &map = {});
    static QImage DisabledLook(const QImage &image, int amount, const QImage &map = {});
    static QImage PressedLook(const QImage &image);

signals:
    void clicked();
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void mouseMove(Qt::KeyboardModifiers modifiers, QPoint pos);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    // Shows the frames the fade thread has handed over.
    void drainFrames();

private:
    enum class MapUse { Lit, Disabled };
    QImage usableLightMap(MapUse use);
    bool formActive() const;
    // The lit picture a fade goes to or comes from, in the button's size.
    QImage fadeLitImage() const;
    // The look without the mouse: normal, or the disabled look.
    QImage restingLook();
    void showLook(const QImage &image);
    void startFade(const QImage &from, const QImage &to, int pauseMs, int startStep);
    void bitmapChanged();

    QImage m_bitmap;
    QImage m_hilightBitmap;
    bool m_hilightOnMouseOver = false;
    int m_hilightAmount = 0;
    bool m_useFading = true;

    bool m_autoSize = true;
    QImage m_work;
    bool m_workIsLit = false;
    bool m_mouseInside = false;
    QString m_lightMapPath;
    QString m_pressedImagePath;
    std::unique_ptr<TFadeThread> m_fade;
    // Each fade has its own serial, so frames of a stopped fade are dropped.
    quint64 m_fadeSerial = 0;
    struct FadeFrame {
        quint64 serial;
        int step;
        QImage image;
    };
    std::mutex m_mailLock;
    std::vector<FadeFrame> m_mail;
    int m_state = 0;
    int m_fadeStep = 0;
    bool m_clickArmed = false;
    // Space went down on the button; its release clicks.
    bool m_spaceArmed = false;

    QImage m_shown;
    // Light maps found wrong, by path and file version, so each is reported once.
    QSet<QString> m_reportedMaps;
};
