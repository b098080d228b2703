#pragma once

#include <QWidget>

class QLabel;

// A transient message: a white-on-dark pill shown over the main window (or a
// given widget), held for a while, faded out and then deleted. GUI thread only;
// other threads reach the main window's showTip through a queued signal.
class Toast : public QWidget
{
    Q_OBJECT
public:
    explicit Toast(QWidget *parent = nullptr);

    // Shows text in a new popup, held ms milliseconds (500 when ms < 1) before
    // its one-second fade-out; parent is the Qt parent and the widget the popup
    // is centred over. Without a parent the popup is centred over the shown
    // main window, else the active window, else the primary screen.
    static void showTip(const QString &text, int ms = 500, QWidget *parent = nullptr);

    // Where a popup of the given size goes over a reference rectangle:
    // centred horizontally, its top at 60 % of the reference's height.
    static QPoint popupPosition(const QRect &reference, const QSize &popupSize);

    // Where a popup goes when other tips cover the places given (taken): the preferred place
    // when it is free, else the first free place below it (stacked, a small gap apart) while
    // that stays inside the reference, else the first free place above it.
    static QPoint freePlace(const QRect &reference, const QPoint &preferred, const QSize &popupSize,
                            const QList<QRect> &taken);

    // Where a popup at tip goes so that it covers no part of a dialog at dialog: unchanged when
    // apart, else just below the dialog when the reference has room for it there, else just
    // above it, else (no room on either side) beside the dialog's widest free side of the reference.
    static QPoint clearOf(const QRect &tip, const QRect &dialog, const QRect &reference);

    // The hold time actually used for a requested one.
    static int holdTime(int ms);

    QLabel *label() const { return textLabel; }
    // The hold time this popup was shown with (0 before showTip).
    int holdMilliseconds() const { return holdMs; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // A modal dialog shown while the popup is up (the running-mode chooser at start-up, a
    // question): the popup moves out of its way, so that it never hides the dialog's buttons.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startFadeOut();
    void moveClearOfDialogs();

    QLabel *textLabel = nullptr;
    int holdMs = 0;
};
